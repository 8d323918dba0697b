// The one start-up call of a program that uses the engine: every item, picture and table kind
// known to the readers, and the services the formats give the engine installed.
#pragma once

namespace mvx {

// Registers the GIF and PNG picture classes (which HTML export writes in their own format), the
// six form control classes that native documents may hold (TButton, TEdit, TcxCheckBox,
// TComboBox, TMemo, TOleContainer) and the engine's item classes (markers, labels, sequences,
// notes, tables with their native records, printing and cell editing), makes the native reader's
// pictures through the picture factory, and installs the viewer services (linear text, live
// spelling, animations), the RTF reader (load, paste and drop), the RTF writer (save, copy) and
// the HTML writers. The document tool, the test suites and the program call it once before they
// read anything; calling it again changes nothing.
void RegisterEngineAndFormats();

}  // namespace mvx
