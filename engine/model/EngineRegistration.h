// One start-up call that makes the item factory and the picture classes know every item and
// picture kind of the engine. The program and the test suites call it once before reading.
#pragma once

namespace mvx {
// List markers, labels and sequences, notes and note references, and the metafile picture.
// Calling it again changes nothing.
void RegisterEngineItemClasses();
}  // namespace mvx
