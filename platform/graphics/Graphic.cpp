/*
 * Loads and saves pictures by file name through the virtual stream methods.
 */
#include "platform/graphics/Graphic.h"

#include "platform/Stream.h"

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(File);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TAtomicFileStream File(FileName);
  SaveToStream(File);
  // Not reached when SaveToStream throws.
  File.Commit();
}
