#include "formats/rtf/RTFFragment.h"

#include <memory>

#include "engine/edit/Paste.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/PictureItem.h"
#include "formats/rtf/RTFReader.h"
#include "platform/CodePage.h"

namespace mvx {

namespace {

// The paragraph flags of the next item for a run at Position.
void PlaceItem(TCustomMVData& Fragment, int32_t Index, TMVRTFPosition Position) {
  TCustomMVItemInfo& Item = *Fragment.GetItem(Index);
  Item.ItemOptions &= uint8_t(~(mvioSameAsPrev | mvioBR));
  if (Index == 0 || Position == rtf_ts_NewPara)
    return;
  Item.ItemOptions |= Position == rtf_ts_NewLine ? mvioBR : mvioSameAsPrev;
}

uint32_t CodePageOfRun(const TMVRTFReader& Reader) {
  const int32_t FontIndex = const_cast<TMVRTFReader&>(Reader).State().CharProps.FontIndex;
  const TMVRTFFontList& Fonts = Reader.FontTable();
  if (FontIndex >= 0 && size_t(FontIndex) < Fonts.size() && Fonts[size_t(FontIndex)].Charset != 1)
    return CodePageOfCharset(Fonts[size_t(FontIndex)].Charset);
  return Reader.CodePage();
}

}  // namespace

bool ReadRTFIntoFragment(TStream& Stream, TCustomMVData& Fragment, const std::string& BasePath) {
  TMVRTFReader Reader;
  Reader.BaseFolder = BasePath;
  auto AddText = [&](const WideString& Text, TMVRTFPosition Position) {
    Fragment.AddTextW(Text, 0, 0, int32_t(0));
    PlaceItem(Fragment, Fragment.GetItemCount() - 1, Position);
  };
  Reader.OnNewText = [&](TMVRTFReader& Sender, const AnsiString& Text, TMVRTFPosition Position) {
    AddText(AnsiToWide(CodePageOfRun(Sender), Text), Position);
  };
  Reader.OnNewUnicodeText = [&](TMVRTFReader&, const WideString& Text, TMVRTFPosition Position) {
    AddText(Text, Position);
  };
  Reader.OnNewPicture = [&](TMVRTFReader&, TMVRTFPicture*, std::unique_ptr<TGraphic>& Graphic,
                            TMVRTFPosition Position, const std::string&, bool& Inserted) {
    if (!Graphic || Graphic->Empty())
      return;
    Fragment.AddItem(std::string(), std::make_unique<TMVGraphicItemInfo>(&Fragment, std::move(Graphic), mvvaBaseline));
    PlaceItem(Fragment, Fragment.GetItemCount() - 1, Position);
    Inserted = true;
  };
  return Reader.ReadFromStream(Stream) == rtf_ec_OK;
}

void InstallRTFFragmentReader() { SetRTFFragmentReader(ReadRTFIntoFragment); }

}  // namespace mvx
