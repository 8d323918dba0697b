// Pictures ("img" and the picture loader), hyperlinks and checkpoints ("a").
//
// A page names its pictures; it does not choose which files the program reads. A picture comes
// from the page's folder or below (its path resolved with symbolic links, so a link cannot lead
// out), or from a data: URL of a picture type; never from the network.
#include "formats/html/import/HtmlImport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/layout/MarrowView.h"
#include "engine/model/CustomMVData.h"
#include "engine/model/DocumentEvents.h"
#include "engine/model/ItemRegistry.h"
#include "engine/model/MVStyle.h"
#include "engine/tables/TableItem.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextPrimitives.h"
#include "platform/CodePage.h"
#include "platform/Stream.h"
#include "platform/graphics/Canvas.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/GraphicFactory.h"
#include "platform/pictures/Picture.h"

using namespace mvx::htmlimport;

namespace {

// Decoded data: URLs and picture files larger than this are not read.
constexpr size_t MaxDataPictureBytes = 16u * 1024 * 1024;
constexpr uintmax_t MaxPictureFileBytes = 256u * 1024 * 1024;

// The result is a view into Text, so the caller's string must outlive it; text of nothing but
// white space gives an empty view.
std::string_view Trimmed(std::string_view Text) {
  const size_t First = Text.find_first_not_of(" \t\r\n");
  if (First == std::string_view::npos)
    return {};
  const size_t Last = Text.find_last_not_of(" \t\r\n");
  return Text.substr(First, Last - First + 1);
}

bool StartsNoCase(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() && SameAscii(Text.substr(0, Prefix.size()), Prefix);
}

std::string WithoutLineBreaks(std::string Text) {
  std::erase_if(Text, [](char Ch) { return Ch == '\r' || Ch == '\n'; });
  return Text;
}

// The picture classes a data: URL may hold, by their signature.
std::string DataPictureClass(std::string_view Bytes) {
  // substr clamps to the length of Bytes, so data shorter than a signature compares unequal
  // instead of reading past the end.
  const auto Starts = [&Bytes](std::string_view Signature) {
    return Bytes.substr(0, Signature.size()) == Signature;
  };
  if (Starts("\x89PNG\r\n\x1A\n"))
    return "TPNGObject";
  if (Starts("\xFF\xD8\xFF"))
    return "TJPEGImage";
  if (Starts("GIF87a") || Starts("GIF89a"))
    return "TGIFImage";
  if (Starts("BM"))
    return "TBitmap";
  return "";
}

// Standard base64 (white space skipped, padding optional); false on any other character or when
// the result would exceed Limit bytes.
bool DecodeBase64(std::string_view Text, size_t Limit, std::string& Bytes) {
  Bytes.clear();
  // Bits collects six bits per character and Count says how many of its low bits are still
  // unwritten. For "TWFu", 'T' is 19 and 'W' is 22: Bits becomes 19 * 64 + 22 = 1238 and Count 12,
  // so 1238 >> 4 = 77 ('M') goes out and four bits wait for 'F'. Older bits shifted out at the top
  // have been written already.
  uint32_t Bits = 0;
  int Count = 0;
  bool Padding = false;
  for (char Ch : Text) {
    int Value;
    if (Ch >= 'A' && Ch <= 'Z')
      Value = Ch - 'A';
    else if (Ch >= 'a' && Ch <= 'z')
      Value = Ch - 'a' + 26;
    else if (Ch >= '0' && Ch <= '9')
      Value = Ch - '0' + 52;
    else if (Ch == '+')
      Value = 62;
    else if (Ch == '/')
      Value = 63;
    else if (Ch == '=') {
      // Once a '=' is seen, only more '=' or white space may follow; the Padding test below
      // rejects any further digit.
      Padding = true;
      continue;
    } else if (Ch == ' ' || Ch == '\t' || Ch == '\r' || Ch == '\n')
      continue;
    else
      return false;
    if (Padding)
      return false;
    Bits = (Bits << 6) | uint32_t(Value);
    Count += 6;
    if (Count >= 8) {
      Count -= 8;
      if (Bytes.size() >= Limit)
        return false;
      Bytes.push_back(char((Bits >> Count) & 0xFF));
    }
  }
  // Leftover bits, fewer than eight, are dropped without a check, so "QQ" and "QQ==" both give the
  // single byte 65.
  return true;
}

// Every way to fail ends in nullptr: no class name, no graphic made, an empty picture, or one of
// the two exceptions caught here. LoadPictureFile and LoadHTMLDataPicture hand that result
// straight on.
std::unique_ptr<TGraphic> GraphicFromBytes(const std::string& ClassName, const std::string& Bytes) {
  if (ClassName.empty())
    return nullptr;
  try {
    std::unique_ptr<TGraphic> Graphic = CreateGraphic(ClassName);
    if (!Graphic)
      return nullptr;
    TMemoryStream Stream;
    Stream.Write(Bytes.data(), int64_t(Bytes.size()));
    // Writing left the position at the end of the stream; without the rewind the graphic would
    // find nothing to read.
    Stream.SetPosition(0);
    Graphic->LoadFromStream(Stream);
    if (Graphic->Empty())
      return nullptr;
    return Graphic;
  } catch (const Exception&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Returns nullptr when the file can't be read. The filesystem calls take an error_code, so a
// missing or unreadable path is reported there rather than thrown.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& Path) {
  std::error_code Error;
  const std::filesystem::path File(Path);
  if (!std::filesystem::is_regular_file(File, Error))
    return nullptr;
  const uintmax_t Size = std::filesystem::file_size(File, Error);
  // The size is checked before the buffer is allocated, so a huge file costs no memory.
  if (Error || Size > MaxPictureFileBytes)
    return nullptr;
  std::ifstream In(File, std::ios::binary);
  if (!In)
    return nullptr;
  std::string Bytes(size_t(Size), '\0');
  // A file that has become shorter since file_size was called fails here, as fewer than Size bytes
  // arrive.
  if (!In.read(Bytes.data(), std::streamsize(Size)))
    return nullptr;
  // The content decides the class and the extension is only a fallback, so a picture saved under
  // the wrong extension is still loaded by what it holds.
  std::string ClassName = mvx::GraphicClassForContent(Bytes.data(), int64_t(Bytes.size()));
  if (ClassName.empty())
    ClassName = mvx::GraphicClassForExtension(File.extension().string());
  return GraphicFromBytes(ClassName, Bytes);
}

}  // namespace

namespace mvx {

// Returns the resolved path of a file strictly below PageFolder, or "" when Src names anything
// else. It doesn't ask whether the file exists: LoadPictureFile does that.
std::string HTMLPicturePath(const std::string& PageFolder, const std::string& Src) {
  std::string_view Source = Trimmed(Src);
  // The folder must be a folder of this machine: a base path from a web address allows nothing.
  if (Source.empty() || PageFolder.empty() || PageFolder.find("://") != std::string::npos)
    return "";
  if (StartsNoCase(Source, "file://"))
    Source.remove_prefix(7);
  else if (Source.substr(0, 2) == "//" || Source.substr(0, 2) == "\\\\")
    return "";  // a host of the network
  else {
    // Any other scheme (http:, https:, ftp:, data:, javascript: ...) is not a file.
    const size_t Colon = Source.find(':');
    if (Colon != std::string_view::npos && Source.find_first_of("/\\?#") > Colon)
      return "";
  }
  // A query or fragment is not part of the file's name.
  Source = Source.substr(0, Source.find_first_of("?#"));
  // Decoding comes after the query is cut, so an escaped "#" stays in the name: "a%23b.png?x=1"
  // gives "a#b.png". It comes before the separator and zero byte tests, so "%5C" and "%00" are
  // caught by them too.
  std::string Name = PercentDecoded(Source);
  std::replace(Name.begin(), Name.end(), '\\', '/');
  if (Name.empty() || Name.find('\0') != std::string::npos)
    return "";
  std::error_code Error;
  // Both paths are made canonical, which resolves ".." and symbolic links, because the comparison
  // below works on names alone.
  const std::filesystem::path Root =
      std::filesystem::weakly_canonical(std::filesystem::absolute(PageFolder, Error), Error);
  if (Error || Root.empty())
    return "";
  const std::filesystem::path Wanted(Name);
  const std::filesystem::path Candidate =
      std::filesystem::weakly_canonical(Wanted.is_absolute() ? Wanted : Root / Wanted, Error);
  if (Error)
    return "";
  // Inside: Root's every component starts Candidate, and Candidate is longer.
  auto R = Root.begin();
  // Whole components are compared, not characters: for the root "/docs/page", the file
  // "/docs/page2/a.png" would pass a text prefix test but differs here at the third component.
  auto C = Candidate.begin();
  for (; R != Root.end(); ++R, ++C) {
    if (R->empty() && std::next(R) == Root.end())
      break;  // the trailing separator of a folder
    if (C == Candidate.end() || *R != *C)
      return "";
  }
  // Candidate ran out together with Root, so it is the folder itself and not a file in it.
  if (C == Candidate.end())
    return "";
  return Candidate.string();
}

// Accepts only base64 data whose bytes carry a known signature and whose class is registered. The
// media type written in the URL is not consulted.
std::unique_ptr<TGraphic> LoadHTMLDataPicture(std::string_view Src) {
  Src = Trimmed(Src);
  if (!StartsNoCase(Src, "data:"))
    return nullptr;
  const size_t Comma = Src.find(',');
  if (Comma == std::string_view::npos)
    return nullptr;
  // 5 is the length of "data:"; the header is what stands between it and the first comma, and
  // ";base64" may be anywhere in it.
  const std::string_view Header = Src.substr(5, Comma - 5);
  bool Base64 = false;
  for (size_t I = 0; I + 7 <= Header.size(); ++I)
    if (SameAscii(Header.substr(I, 7), ";base64"))
      Base64 = true;
  if (!Base64)
    return nullptr;
  const std::string_view Payload = Src.substr(Comma + 1);
  // Four characters make three bytes: longer text cannot fit however much of it is blank.
  if (Payload.size() / 4 * 3 > MaxDataPictureBytes * 2)
    return nullptr;
  std::string Bytes;
  if (!DecodeBase64(Payload, MaxDataPictureBytes, Bytes))
    return nullptr;
  const std::string ClassName = DataPictureClass(Bytes);
  if (ClassName.empty() || !mvx::IsGraphicClassRegistered(ClassName))
    return nullptr;
  return GraphicFromBytes(ClassName, Bytes);
}

}  // namespace mvx

// --- The picture loader and the bitmap copy ------------------------------------------------------

std::unique_ptr<TGraphic> TMvHtmlImporter::LoadHTMLPicture(const std::string& Src, int32_t Width,
                                                           int32_t Height) {
  // Sources are asked in a fixed order, and the first picture wins: the event handler, the view's
  // document, the importer's own loading from data: URLs or the page's folder, and last the
  // style's picture for invalid images. Width and Height reach only the first two.
  if (Src.empty())
    return nullptr;
  std::unique_ptr<TGraphic> Img;
  if (OnImageRequired2) {
    OnImageRequired2(*this, Src, Width, Height, Img);
    if (Img)
      return Img;
  }
  const std::string Source(Trimmed(Src));
  if (MarrowView != nullptr) {
    bool Invalid = false;
    Img = MarrowView->MVData().ImportPicture(MakeLinkPath(Source), Width, Height, Invalid);
    if (Img && !Invalid)
      return Img;
    // A picture that came back flagged as invalid is dropped, so that the importer's own loading
    // gets its turn.
    Img.reset();
  }
  if (StartsNoCase(Source, "data:"))
    Img = mvx::LoadHTMLDataPicture(Source);
  else if (const std::string Path = mvx::HTMLPicturePath(BasePath, Source); !Path.empty())
    Img = LoadPictureFile(Path);
  if (Img)
    return Img;
  if (MarrowView != nullptr && MarrowView->Style() != nullptr) {
    TPicture* Invalid = MarrowView->Style()->InvalidPicture();
    // The style keeps its picture; the caller receives a clone that it owns.
    if (Invalid != nullptr && Invalid->Graphic() != nullptr)
      return Invalid->Graphic()->Clone();
  }
  return nullptr;
}

// Returns a new bitmap that the caller owns. Assign is tried first; a graphic whose conversion
// throws is drawn onto a fresh bitmap of its own size instead.
std::unique_ptr<TBitmap> TMvHtmlImporter::GraphicToBitmap(const TGraphic* Graphic) {
  if (Graphic == nullptr)
    return nullptr;
  auto Bitmap = std::make_unique<TBitmap>();
  try {
    Bitmap->Assign(Graphic);
    return Bitmap;
  } catch (const Exception&) {
  }
  Bitmap = std::make_unique<TBitmap>(Graphic->Width(), Graphic->Height());
  Bitmap->Canvas().Draw(0, 0, const_cast<TGraphic&>(*Graphic));
  return Bitmap;
}

// Passes 0 for both sizes, the value TagImg also passes when an attribute holds no plain number.
std::unique_ptr<TGraphic> TMvHtmlImporter::TRun::LoadPicture(const std::string& Src) {
  return Owner.LoadHTMLPicture(Src, 0, 0);
}

// --- Links
// -----------------------------------------------------------------------------------------

std::string TMvHtmlImporter::TRun::LinkTarget() const {
  // Line breaks go before the base path is applied, so MakeLinkPath sees the target in one piece.
  std::string Target = WithoutLineBreaks(PendingLink);
  if (Owner.Options.Contains(mvhtmloBasePathLinks))
    Target = Owner.MakeLinkPath(Target);
  return Target;
}

// With automatic hyperlinks and string tags the tag is the target; otherwise the document's
// hyperlink reading decides style, tag and text.
void TMvHtmlImporter::TRun::ReadHyperlink(const std::string& Target, int32_t& StyleNo, TMVTag& Tag,
                                          std::string& Name) {
  // This branch leaves Name as it came and changes only the picture style; a text style stays as
  // it is.
  if (Owner.Options.Contains(mvhtmloAutoHyperlinks) && View.Options().Contains(mvoTagsArePChars)) {
    if (StyleNo == mvsPicture)
      StyleNo = mvsHotPicture;
    Tag = Target;
    return;
  }
  Data()->ReadHyperlink(Target, "", mvlfHTML, StyleNo, Tag, Name);
}

void TMvHtmlImporter::TRun::TagA(std::string_view) {
  Flush();
  const auto& A = Parser->Attributes;
  const std::string Href = mvx::GetHTMLAttr(A, "href");
  if (!Href.empty()) {
    // Links don't nest: an inner "a" with a target is ignored, and the first closing tag ends the
    // outer link.
    if (LinkPending)
      return;
    PendingLink = Href;
    LinkPending = true;
    // The depth is taken before the push, so it is the index of the entry that holds the style
    // from before the link. With two entries open, LinkDepth is 2 and TagEndA restores from entry
    // 2.
    LinkDepth = Top().TextStyles.size();
    Top().TextStyles.push_back({CurrentStyle, Font});
    // Our CSS writer gives a link the class of its text style ("a.mvtsN"): the link takes that
    // style as a span would; other links the link colour and style.
    const int32_t StyleNo = ClassTextStyle(mvx::GetHTMLAttr(A, "class"));
    if (StyleNo >= 0) {
      LoadWorkingFont(StyleNo);
    } else {
      Font.Color = LinkColor;
      Font.Style.Bits = uint8_t(Font.Style.Bits | Owner.DefaultLinkStyle.Bits);
    }
    PushTextStyle();
    return;
  }
  std::string Name = WithoutLineBreaks(mvx::GetHTMLAttr(A, "name"));
  if (Name.empty() || Data() == nullptr)
    return;
  // 65001 is the code page number of UTF-8: the name is converted to the style sheet's default
  // code page before it is stored.
  if (UTF8)
    Name = mvx::WideToAnsi(Sheet().DefCodePage(), mvx::AnsiToWide(65001, Name));
  Data()->AddCheckpoint(Name, false, int32_t(0));
}

void TMvHtmlImporter::TRun::TagEndA(std::string_view) {
  if (!LinkPending)
    return;
  // The flush must run while the link state still stands; clearing it first would change the state
  // under which the waiting text is written.
  Flush();
  LinkPending = false;
  PendingLink.clear();
  TContainer& C = Top();
  // Cutting the stack back to LinkDepth also drops styles opened inside the link and left
  // unclosed. If the stack is already shorter, the saved entry is gone and the base style is used.
  if (LinkDepth < C.TextStyles.size()) {
    CurrentStyle = C.TextStyles[LinkDepth].StyleNo;
    Font = C.TextStyles[LinkDepth].Font;
    C.TextStyles.resize(LinkDepth);
  } else {
    CurrentStyle = BaseStyle;
    LoadWorkingFont(BaseStyle);
  }
}

// --- Pictures ----------------------------------------------------------------------------------

namespace {

// A plain number, else 0.
int32_t PlainNumber(const std::string& Text) {
  int32_t Value = 0;
  return ReadInteger(Text, Value) ? Value : 0;
}

// The shown size: the attribute without "px", else the picture's own.
int32_t ShownSize(std::string Text, int32_t Own) {
  // Finds the first "px" in either case, so "120px" becomes "120". A value that can't be read, or
  // is zero or negative, gives way to the picture's own size.
  const size_t Px = [&Text] {
    for (size_t I = 0; I + 2 <= Text.size(); ++I)
      if (SameAscii(std::string_view(Text).substr(I, 2), "px"))
        return I;
    return std::string::npos;
  }();
  if (Px != std::string::npos)
    Text.erase(Px, 2);
  int32_t Value = Own;
  if (!ReadInteger(Trimmed(Text), Value))
    Value = Own;
  return Value > 0 ? Value : Own;
}

}  // namespace

void TMvHtmlImporter::TRun::TagImg(std::string_view) {
  Flush();
  const auto& A = Parser->Attributes;
  const std::string Src = mvx::GetHTMLAttr(A, "src");
  const std::string WidthText = mvx::GetHTMLAttr(A, "width");
  const std::string HeightText = mvx::GetHTMLAttr(A, "height");
  std::unique_ptr<TGraphic> Picture =
      Owner.LoadHTMLPicture(Src, PlainNumber(WidthText), PlainNumber(HeightText));
  if (!Picture || Data() == nullptr)
    return;
  // The sizes must be read here, since Picture is moved into the item further down.
  const int32_t Width = ShownSize(WidthText, Picture->Width());
  const int32_t Height = ShownSize(HeightText, Picture->Height());
  const std::string FileName =
      Owner.Options.Contains(mvhtmloBasePathLinks) ? Owner.MakeLinkPath(Src) : Src;
  std::string Name = Owner.Options.Contains(mvhtmloImgSrcToImageName) ? FileName : "";
  int32_t StyleNo = mvsPicture;
  TMVTag Tag = int32_t(0);
  // The link is read before the item is created because it may change StyleNo, and StyleNo chooses
  // the item's class.
  if (LinkPending)
    ReadHyperlink(LinkTarget(), StyleNo, Tag, Name);
  std::unique_ptr<TCustomMVItemInfo> Item = CreateMVItemByStyleNo(StyleNo, Data());
  // If the style chosen for the link doesn't make a graphic item, the picture is dropped and
  // nothing is added.
  auto* Graphic = dynamic_cast<TMVGraphicItemInfo*>(Item.get());
  if (Graphic == nullptr)
    return;
  Graphic->Tag = Tag;
  Graphic->Graphic = std::move(Picture);
  Graphic->ParaNo = NextParaNo();
  TCustomMVData& Target = *Data();
  Target.AddItem(Name, std::move(Item));
  // AddItem took over the item, so its properties are set through its index, that of the last
  // item.
  const int32_t ItemNo = Target.GetItemCount() - 1;
  if (Width > 0)
    Target.SetItemExtraIntProperty(ItemNo, mvepImageWidth, Width);
  if (Height > 0)
    Target.SetItemExtraIntProperty(ItemNo, mvepImageHeight, Height);
  Target.SetItemExtraIntProperty(ItemNo, mvepSpacing, 0);
  Target.SetItemExtraStrProperty(ItemNo, mvespAlt, mvx::GetHTMLAttr(A, "alt"));
  Target.SetItemExtraStrProperty(ItemNo, mvespImageFileName, FileName);
}

namespace mvx::htmlimport {

std::string PercentDecoded(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    // A "%" without two hex digits after it is copied as it stands. "%20" gives 2 * 16 + 0 = 32, a
    // space. The text is read once, so "%2541" becomes "%41" and is not decoded again.
    if (Text[I] == '%' && I + 2 < Text.size() && std::isxdigit(uint8_t(Text[I + 1])) &&
        std::isxdigit(uint8_t(Text[I + 2]))) {
      Result.push_back(char(::HexDigitValue(Text[I + 1]) * 16 + ::HexDigitValue(Text[I + 2])));
      I += 2;
      continue;
    }
    Result.push_back(Text[I]);
  }
  return Result;
}

}  // namespace mvx::htmlimport
