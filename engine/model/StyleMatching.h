// Matching weights: scores for how close two integers or two colours are, summed by the
// similarity operations of styles to find the existing style closest to one read from a file.
#pragma once

#include <cstdint>

#include "platform/Types.h"

// The score of B against the reference value A: W for equal values, falling linearly with
// |A - B| relative to |A| (0 at a difference of |A|, negative beyond). Not symmetric.
int32_t GetIntMatchWeight(int32_t A, int32_t B, int32_t W);
// The score of two colours: minus the channel differences scaled by W1, plus W2 when both are
// light or both dark. clNone against clNone scores W2 + 3 * W1; against a real colour, 0.
int32_t GetColorMatchWeight(TColor C1, TColor C2, int32_t W1, int32_t W2);
