// The editing control: properties, nesting, the change bracket and undo routing.
#include "engine/edit/MarrowViewEdit.h"
