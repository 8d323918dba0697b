/*
 * Converts a style collection to child elements and attributes of an XML tag, and reads them back.
 * Saving leaves out most values that equal a fixed default, so loading applies the attributes it
 * finds on top of freshly added style objects. Each kind of style has a save and a load routine,
 * and both directions share tables of attribute names. Loading first fills temporary collections,
 * which then replace the styles in use or are merged with them. The merge gives maps from the
 * file's style numbers to those in use, and the text map must be ready before paragraphs and lists
 * are merged.
 */
#include "formats/xml/XMLStyles.h"

#include <memory>

#include "engine/model/MVList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/NativeRecords.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLValues.h"
#include "platform/Color.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Picture.h"

namespace mvx {

namespace {

// Options of one run: where pictures go and whether names are written.
struct TStyleWriting {
  // When false, no "name" attribute is written. When true, a style still carrying the stock name,
  // such as "Font Style", is written without one as well.
  bool SaveStyleNames;
  bool SaveImgToFiles;
  // Put directly in front of picture file names; it comes from the tree of the element being saved
  // and is empty when that element has no tree.
  std::string Folder;
  // Taken from the style's default code page and stamped on each child tag made while saving.
  uint32_t CodePage;
};

// The new tag belongs to Parent's child list, and the reference is for filling it in. Both code
// pages are set here, so callers can add names and text without handling encoding themselves.
TXMLTag& AddChild(TXMLTag& Parent, const char* Name, uint32_t CodePage) {
  TXMLTag* Tag = Parent.Children.Add(Name, &Parent, Parent.Tree);
  Tag->NameCodePage = CodePage;
  Tag->TextCodePage = CodePage;
  return *Tag;
}

std::string FolderOf(const TXMLTag& Tag) { return Tag.Tree != nullptr ? Tag.Tree->BaseFilePath : std::string(); }

// An omitted attribute leaves the loader with whatever a newly added style object holds. The
// Default passed here must therefore equal that initial value, or the setting changes on a save
// and reload.
void AddIntUnless(TXMLTag& Tag, const char* Name, int32_t Value, int32_t Default) {
  if (Value != Default) XMLAddInt(Tag, Name, Value);
}
void AddColorUnless(TXMLTag& Tag, const char* Name, TColor Value, TColor Default) {
  if (Value != Default) XMLAddColor(Tag, Name, Value);
}
// For switches whose default is off: a missing attribute stands for false, so only true is ever
// written.
void AddOnIfSet(TXMLTag& Tag, const char* Name, bool Value) {
  if (Value) XMLAddSwitch(Tag, Name, true);
}
// The counterpart for switches whose default is on: a missing attribute stands for true, so only
// false is written.
void AddOffIfClear(TXMLTag& Tag, const char* Name, bool Value) {
  if (!Value) XMLAddSwitch(Tag, Name, false);
}

// Everything except left-to-right comes out as "rtl", so callers must first rule out
// mvbdUnspecified, which they do by writing no attribute for it.
const char* BiDiText(TMVBiDiMode Mode) { return Mode == mvbdLeftToRight ? "ltr" : "rtl"; }

// Expects text already in lower case. An unknown word returns false and leaves Mode alone, so
// callers can seed Mode with the current value and ignore the result. "none" is accepted here
// although saving expresses that state by omitting the attribute.
bool ReadBiDi(const std::string& Lower, TMVBiDiMode& Mode) {
  if (Lower == "ltr") Mode = mvbdLeftToRight;
  else if (Lower == "rtl") Mode = mvbdRightToLeft;
  else if (Lower == "none") Mode = mvbdUnspecified;
  else return false;
  return true;
}

// A set member switched by "1"/"0".
template <class TSetType, class TEnum>
void ReadSetSwitch(const std::string& Value, TSetType& Set, TEnum Member) {
  // Starts from the present membership, so a value that XMLReadSwitch does not take leaves the set
  // as it was instead of clearing the member.
  bool On = Set.Contains(Member);
  XMLReadSwitch(Value, On);
  if (On)
    Set.Include(Member);
  else
    Set.Exclude(Member);
}

// Does for TFontStyles what ReadSetSwitch does for the other sets, with the same rule that the
// current state is the starting point.
void ReadFontStyleSwitch(const std::string& Value, TFontStyles& Styles, TFontStyle Member) {
  bool On = Styles.Contains(Member);
  XMLReadSwitch(Value, On);
  if (On)
    Styles.Include(Member);
  else
    Styles.Exclude(Member);
}

// --- Text styles ---------------------------------------------------------------------------

constexpr struct {
  // Must be in lower case, because loading compares it with an attribute name that has been
  // lower-cased. Saving and loading both walk this table, so one new row serves both directions.
  const char* Name;
  TMVProtectOption Option;
} ProtectionAttrs[] = {
    {"stylechangeprotect", mvprStyleProtect},     {"texteditingprotect", mvprModifyProtect},
    {"textdeleteprotect", mvprDeleteProtect},     {"textconcateprotect", mvprConcateProtect},
    {"styleautoswitchprotect", mvprDoNotAutoSwitch}, {"parastartprotect", mvprParaStartProtect},
    {"sticking", mvprSticking},                   {"sticktotop", mvprStickToTop},
    {"sticktobottom", mvprStickToBottom},
};

// Serves text styles under these names and list markers with "font" put in front, so "bold" is
// also read and written as "fontbold". A new row therefore affects both.
constexpr struct {
  const char* Name;
  TFontStyle Style;
} FontStyleAttrs[] = {{"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline}, {"strikeout", fsStrikeOut}};

// Writes only what differs from the defaults given here. A plain 10-point Arial style in the
// window text colour, with nothing else set, yields a "font" tag without attributes.
void SaveTextStyle(TXMLTag& Tag, const TFontInfo& Font, const TStyleWriting& W) {
  AddColorUnless(Tag, "backcolor", Font.BackColor(), clNone);
  AddIntUnless(Tag, "charscale", Font.CharScale(), 100);
  AddIntUnless(Tag, "charspacing", Font.CharSpacing(), 0);
  std::string Charset;
  // Charset 1 is the default and is omitted. A charset for which XMLCharsetText finds no text is
  // omitted too, and then reloads as the default.
  if (Font.Charset() != 1 && XMLCharsetText(Font.Charset(), Charset)) XMLAddText(Tag, "charset", Charset);
  AddColorUnless(Tag, "color", Font.Color(), clWindowText);
  if (Font.FontName() != "Arial") XMLAddText(Tag, "fontname", Font.FontName());
  AddOnIfSet(Tag, "jump", Font.Jump());
  // Hover colours matter only for jump styles, so a style that is not a jump loses any hover
  // colours it holds when it is saved.
  if (Font.Jump()) {
    AddColorUnless(Tag, "hoverbackcolor", Font.HoverBackColor(), clNone);
    AddColorUnless(Tag, "hovercolor", Font.HoverColor(), clNone);
  }
  // Style numbers are positions in the collection, and -1 means that no following style is set.
  AddIntUnless(Tag, "nextstyleno", Font.NextStyleNo(), -1);
  for (const auto& P : ProtectionAttrs) AddOnIfSet(Tag, P.Name, Font.Protection().Contains(P.Option));
  AddIntUnless(Tag, "size", Font.Size(), 10);
  AddOffIfClear(Tag, "standard", Font.Standard());
  for (const auto& S : FontStyleAttrs) AddOnIfSet(Tag, S.Name, Font.Style().Contains(S.Style));
  AddOnIfSet(Tag, "overline", Font.StyleEx().Contains(mvfsOverline));
  AddOnIfSet(Tag, "allcaps", Font.StyleEx().Contains(mvfsAllCaps));
  if (W.SaveStyleNames && Font.StyleName() != "Font Style") XMLAddText(Tag, "name", Font.StyleName());
  AddOnIfSet(Tag, "unicode", Font.Unicode());
  AddIntUnless(Tag, "vshift", Font.VShift(), 0);
  if (Font.BiDiMode() != mvbdUnspecified) XMLAddText(Tag, "bidimode", BiDiText(Font.BiDiMode()));
  AddOnIfSet(Tag, "rtfcode", Font.Options().Contains(mvteoRTFCode));
  AddOnIfSet(Tag, "htmlcode", Font.Options().Contains(mvteoHTMLCode));
}

// One attribute of a text style; false for a name that is not one.
bool LoadTextStyleAttr(TFontInfo& Font, const std::string& Name, const std::string& Value) {
  // Int and Switch both take the current value as a fallback, so an attribute that cannot be read
  // leaves the property unchanged instead of resetting it.
  auto Int = [&](int32_t Current) { return XMLIntegerOr(Value, Current); };
  auto Switch = [&](bool Current) {
    XMLReadSwitch(Value, Current);
    return Current;
  };
  if (Name == "backcolor") Font.SetBackColor(XMLReadColor(Value));
  else if (Name == "charscale") Font.SetCharScale(Int(Font.CharScale()));
  else if (Name == "charspacing") Font.SetCharSpacing(Int(Font.CharSpacing()));
  else if (Name == "charset") {
    // Seeded with the present charset, so the result of XMLReadCharset needs no check: if it
    // stores nothing, the same charset is set again.
    uint8_t Charset = Font.Charset();
    XMLReadCharset(Value, Charset);
    Font.SetCharset(Charset);
  } else if (Name == "color") Font.SetColor(XMLReadColor(Value));
  else if (Name == "fontname") Font.SetFontName(Value);
  else if (Name == "jump") Font.SetJump(Switch(Font.Jump()));
  else if (Name == "hoverbackcolor") Font.SetHoverBackColor(XMLReadColor(Value));
  else if (Name == "hovercolor") Font.SetHoverColor(XMLReadColor(Value));
  else if (Name == "nextstyleno") Font.SetNextStyleNo(Int(Font.NextStyleNo()));
  else if (Name == "size") Font.SetSize(Int(Font.Size()));
  else if (Name == "standard") Font.SetStandard(Switch(Font.Standard()));
  else if (Name == "name") Font.SetStyleName(Value);
  else if (Name == "unicode") Font.SetUnicode(Switch(Font.Unicode()));
  else if (Name == "vshift") Font.SetVShift(Int(Font.VShift()));
  else if (Name == "bidimode") {
    // The same seeding as for the charset: an unknown direction word puts the old mode back.
    TMVBiDiMode Mode = Font.BiDiMode();
    ReadBiDi(XMLLower(Value), Mode);
    Font.SetBiDiMode(Mode);
  } else
    return false;
  return true;
}

// Handles the attributes that are single members of a set. Each one copies the whole set, switches
// one member and stores the set again, so the other members survive. Returns false for a name it
// does not know.
bool LoadTextStyleSetAttr(TFontInfo& Font, const std::string& Name, const std::string& Value) {
  for (const auto& P : ProtectionAttrs)
    if (Name == P.Name) {
      TMVProtectOptions Protection = Font.Protection();
      ReadSetSwitch(Value, Protection, P.Option);
      Font.SetProtection(Protection);
      return true;
    }
  for (const auto& S : FontStyleAttrs)
    if (Name == S.Name) {
      TFontStyles Styles = Font.Style();
      ReadFontStyleSwitch(Value, Styles, S.Style);
      Font.SetStyle(Styles);
      return true;
    }
  // Both sets are copied before the name is known, and both are stored after a match. Only one has
  // changed by then; the other is written back with its own value.
  TMVFontStyles StyleEx = Font.StyleEx();
  TMVTextOptions Options = Font.Options();
  if (Name == "overline") ReadSetSwitch(Value, StyleEx, mvfsOverline);
  else if (Name == "allcaps") ReadSetSwitch(Value, StyleEx, mvfsAllCaps);
  else if (Name == "rtfcode") ReadSetSwitch(Value, Options, mvteoRTFCode);
  else if (Name == "htmlcode") ReadSetSwitch(Value, Options, mvteoHTMLCode);
  else return false;
  Font.SetStyleEx(StyleEx);
  Font.SetOptions(Options);
  return true;
}

// Attributes are applied in document order, so the last of two with the same name wins. Plain
// properties are tried first and set members second; a name that neither knows is skipped without
// an error, which lets sheets with extra attributes load.
void LoadTextStyle(const TXMLTag& Tag, TFontInfo& Font) {
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    if (!LoadTextStyleAttr(Font, Name, A.Value)) LoadTextStyleSetAttr(Font, Name, A.Value);
  }
}

// --- Paragraph styles ----------------------------------------------------------------------

const char* const BorderStyleNames[] = {"none", "single", "double", "triple", "thickinside", "thickoutside"};

// "wrap" is not in this table because its meaning is the reverse of its option, mvpaoNoWrap;
// saving and loading each treat it separately.
constexpr struct {
  const char* Name;
  TMVParaOption Option;
} ParaOptionAttrs[] = {{"readonly", mvpaoReadOnly},
                       {"styleprotect", mvpaoStyleProtect},
                       {"ignoreenter", mvpaoDoNotWantReturns},
                       {"keeplinestogether", mvpaoKeepLinesTogether},
                       {"keepwithnext", mvpaoKeepWithNext}};

// Prefix tells apart the two rectangles of a paragraph: "back" gives "backleftoffset" and "border"
// gives "borderleftoffset". LoadRectAttr builds the same names, so the suffixes must stay equal in
// both.
void SaveRect(TXMLTag& Tag, const char* Prefix, const TMVRect& R) {
  const std::string P = Prefix;
  AddIntUnless(Tag, (P + "leftoffset").c_str(), R.Left(), 0);
  AddIntUnless(Tag, (P + "rightoffset").c_str(), R.Right(), 0);
  AddIntUnless(Tag, (P + "topoffset").c_str(), R.Top(), 0);
  AddIntUnless(Tag, (P + "bottomoffset").c_str(), R.Bottom(), 0);
}

// Tabs are child elements rather than attributes because a paragraph may have several. The
// position is written even when it is 0, while left alignment and an empty leader are implied by
// their absence.
void SaveTabs(TXMLTag& Tag, const TMVTabInfos& Tabs, const TStyleWriting& W) {
  for (int32_t I = 0; I < Tabs.Count(); ++I) {
    const TMVTabInfo& Tab = *static_cast<const TMVTabInfo*>(Tabs.Items(I));
    TXMLTag& TabTag = AddChild(Tag, "tab", W.CodePage);
    XMLAddInt(TabTag, "position", Tab.Position());
    if (Tab.Align() == mvtaRight) XMLAddText(TabTag, "align", "right");
    if (Tab.Align() == mvtaCenter) XMLAddText(TabTag, "align", "center");
    if (!Tab.Leader().empty()) XMLAddText(TabTag, "leader", Tab.Leader());
  }
}

void SaveParaStyle(TXMLTag& Tag, const TParaInfo& Para, const TStyleWriting& W) {
  // Indexed by the numeric value of the alignment, so the order must follow the enum, and a new
  // enum value needs an entry here before it can be saved.
  static const char* const Aligns[] = {"left", "right", "center", "justify"};
  if (Para.Alignment() != mvaLeft) XMLAddText(Tag, "align", Aligns[Para.Alignment()]);
  if (Para.BiDiMode() != mvbdUnspecified) XMLAddText(Tag, "bidimode", BiDiText(Para.BiDiMode()));
  SaveRect(Tag, "back", Para.Background().BorderOffsets());
  AddColorUnless(Tag, "backcolor", Para.Background().Color(), clNone);
  const TMVBorder& Border = Para.Border();
  SaveRect(Tag, "border", Border.BorderOffsets());
  AddColorUnless(Tag, "bordercolor", Border.Color(), clWindowText);
  AddIntUnless(Tag, "borderintwidth", Border.InternalWidth(), 1);
  // BorderStyleNames is indexed by the enum value in the same way, and LoadBorderAttr turns the
  // index back into a style.
  if (Border.Style() != mvbNone) XMLAddText(Tag, "borderstyle", BorderStyleNames[Border.Style()]);
  AddOffIfClear(Tag, "borderleftvisible", Border.VisibleBorders().Left());
  AddOffIfClear(Tag, "borderrightvisible", Border.VisibleBorders().Right());
  AddOffIfClear(Tag, "bordertopvisible", Border.VisibleBorders().Top());
  AddOffIfClear(Tag, "borderbottomvisible", Border.VisibleBorders().Bottom());
  AddIntUnless(Tag, "borderwidth", Border.Width(), 1);
  AddIntUnless(Tag, "firstindent", Para.FirstIndent(), 0);
  AddIntUnless(Tag, "linespacing", Para.LineSpacing(), 100);
  if (Para.LineSpacingType() == mvlsSpaceBetween) XMLAddText(Tag, "linespacingtype", "spacebetween");
  AddIntUnless(Tag, "leftindent", Para.LeftIndent(), 0);
  AddIntUnless(Tag, "nextparano", Para.NextParaNo(), -1);
  // The option is stored as "no wrap" but written as "wrap", so it appears only when wrapping is
  // off, with the value false.
  if (Para.Options().Contains(mvpaoNoWrap)) XMLAddSwitch(Tag, "wrap", false);
  for (const auto& O : ParaOptionAttrs) AddOnIfSet(Tag, O.Name, Para.Options().Contains(O.Option));
  AddIntUnless(Tag, "rightindent", Para.RightIndent(), 0);
  AddIntUnless(Tag, "spaceafter", Para.SpaceAfter(), 0);
  AddIntUnless(Tag, "spacebefore", Para.SpaceBefore(), 0);
  AddOffIfClear(Tag, "standard", Para.Standard());
  if (W.SaveStyleNames && Para.StyleName() != "Paragraph Style") XMLAddText(Tag, "name", Para.StyleName());
  SaveTabs(Tag, Para.Tabs(), W);
}

// Adds a tab to the paragraph before reading anything, so an element without a position still
// creates one, holding the values a new tab starts with.
void LoadTab(const TXMLTag& Tag, TParaInfo& Para) {
  TMVTabInfo& Tab = *Para.Tabs().Add();
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    if (Name == "position") {
      int32_t Position = 0;
      // Stricter than the other numbers of a style: an unreadable position raises an error and
      // ends the loading, where an indent or a width would keep its current value.
      if (!XMLReadInteger(A.Value, Position))
        throw EConvertError("'" + A.Value + "' is not a valid integer value");
      Tab.SetPosition(Position);
    } else if (Name == "align") {
      // An unknown word matches none of the tests and leaves the alignment of the new tab as it
      // is.
      const std::string V = XMLLower(A.Value);
      if (V == "right") Tab.SetAlign(mvtaRight);
      if (V == "center") Tab.SetAlign(mvtaCenter);
      if (V == "left") Tab.SetAlign(mvtaLeft);
    } else if (Name == "leader") {
      Tab.SetLeader(A.Value);
    }
  }
}

// Changes R in place, so the caller must pass the live rectangle and not a copy. True means that
// the name belonged to this rectangle, even if the value was unreadable and the old offset was
// kept; false lets the caller try other names.
bool LoadRectAttr(TMVRect& R, const std::string& Name, const char* Prefix, const std::string& Value) {
  const std::string P = Prefix;
  if (Name == P + "leftoffset") R.SetLeft(XMLIntegerOr(Value, R.Left()));
  else if (Name == P + "rightoffset") R.SetRight(XMLIntegerOr(Value, R.Right()));
  else if (Name == P + "topoffset") R.SetTop(XMLIntegerOr(Value, R.Top()));
  else if (Name == P + "bottomoffset") R.SetBottom(XMLIntegerOr(Value, R.Bottom()));
  else return false;
  return true;
}

// Returns true once the name is recognised as a border attribute, whatever became of the value.
// False sends LoadParaAttr on to the paragraph options.
bool LoadBorderAttr(TMVBorder& Border, const std::string& Name, const std::string& Value) {
  if (LoadRectAttr(Border.BorderOffsets(), Name, "border", Value)) return true;
  TMVBooleanRect Visible;
  // The four visibility flags are set together, so they are unpacked from a copy, at most one is
  // changed, and all are stored again below. For a colour or a width they go back unchanged.
  Visible.Assign(&Border.VisibleBorders());
  bool L = Visible.Left(), R = Visible.Right(), T = Visible.Top(), B = Visible.Bottom();
  if (Name == "bordercolor") Border.SetColor(XMLReadColor(Value));
  else if (Name == "borderintwidth") Border.SetInternalWidth(XMLIntegerOr(Value, Border.InternalWidth()));
  else if (Name == "borderwidth") Border.SetWidth(XMLIntegerOr(Value, Border.Width()));
  else if (Name == "borderstyle") {
    const std::string V = XMLLower(Value);
    // The bound 6 is the number of entries in BorderStyleNames and must grow with it. The index
    // becomes the enum value, so "double" at index 2 gives TMVBorderStyle(2); an unknown word
    // keeps the old style.
    for (int32_t S = 0; S < 6; ++S)
      if (V == BorderStyleNames[S]) Border.SetStyle(TMVBorderStyle(S));
  } else if (Name == "borderleftvisible") XMLReadSwitch(Value, L);
  else if (Name == "borderrightvisible") XMLReadSwitch(Value, R);
  else if (Name == "bordertopvisible") XMLReadSwitch(Value, T);
  else if (Name == "borderbottomvisible") XMLReadSwitch(Value, B);
  else return false;
  // The arguments run left, top, right, bottom, unlike the declaration order above. With all sides
  // visible, "borderrightvisible" set to "0" ends in SetValues(true, true, false, true).
  Visible.SetValues(L, T, R, B);
  Border.SetVisibleBorders(Visible);
  return true;
}

bool LoadParaOptionAttr(TParaInfo& Para, const std::string& Name, const std::string& Value) {
  TMVParaOptions Options = Para.Options();
  if (Name == "wrap") {
    // Turns the stored "no wrap" option round before reading, and the branches below turn it back:
    // wrap="0" includes mvpaoNoWrap and wrap="1" excludes it.
    bool Wrap = !Options.Contains(mvpaoNoWrap);
    XMLReadSwitch(Value, Wrap);
    if (Wrap)
      Options.Exclude(mvpaoNoWrap);
    else
      Options.Include(mvpaoNoWrap);
  } else {
    bool Found = false;
    for (const auto& O : ParaOptionAttrs)
      if (Name == O.Name) {
        ReadSetSwitch(Value, Options, O.Option);
        Found = true;
      }
    // Leaves before SetOptions, so an unknown name does not touch the paragraph.
    if (!Found) return false;
  }
  Para.SetOptions(Options);
  return true;
}

// Tries the plain properties first, then the background offsets, the border and last the options,
// stopping at the first that accepts the name. The result of the last try is dropped, so unknown
// attributes are ignored.
void LoadParaAttr(TParaInfo& Para, const std::string& Name, const std::string& Value) {
  auto Int = [&](int32_t Current) { return XMLIntegerOr(Value, Current); };
  // Lower-cased for comparing keywords only. Style names are set from Value, which keeps its
  // letter case.
  const std::string V = XMLLower(Value);
  if (Name == "align") {
    if (V == "right") Para.SetAlignment(mvaRight);
    if (V == "center") Para.SetAlignment(mvaCenter);
    if (V == "justify") Para.SetAlignment(mvaJustify);
    if (V == "left") Para.SetAlignment(mvaLeft);
  } else if (Name == "bidimode") {
    TMVBiDiMode Mode = Para.BiDiMode();
    ReadBiDi(V, Mode);
    Para.SetBiDiMode(Mode);
  } else if (Name == "backcolor") {
    Para.Background().SetColor(XMLReadColor(Value));
  } else if (Name == "firstindent") Para.SetFirstIndent(Int(Para.FirstIndent()));
  else if (Name == "linespacing") Para.SetLineSpacing(Int(Para.LineSpacing()));
  else if (Name == "linespacingtype") {
    // Any other word leaves the type alone. "%" is understood here, while saving leaves the
    // attribute out for percent spacing.
    if (V == "spacebetween") Para.SetLineSpacingType(mvlsSpaceBetween);
    if (V == "%") Para.SetLineSpacingType(mvlsPercent);
  } else if (Name == "leftindent") Para.SetLeftIndent(Int(Para.LeftIndent()));
  else if (Name == "nextparano") Para.SetNextParaNo(Int(Para.NextParaNo()));
  else if (Name == "rightindent") Para.SetRightIndent(Int(Para.RightIndent()));
  else if (Name == "spaceafter") Para.SetSpaceAfter(Int(Para.SpaceAfter()));
  else if (Name == "spacebefore") Para.SetSpaceBefore(Int(Para.SpaceBefore()));
  else if (Name == "standard") {
    bool Standard = Para.Standard();
    XMLReadSwitch(Value, Standard);
    Para.SetStandard(Standard);
  } else if (Name == "name") Para.SetStyleName(Value);
  else if (!LoadRectAttr(Para.Background().BorderOffsets(), Name, "back", Value) &&
           !LoadBorderAttr(Para.Border(), Name, Value))
    LoadParaOptionAttr(Para, Name, Value);
}

// Tabs become items of the paragraph's own collection in document order; child elements with other
// names are skipped. Attributes do not depend on the tabs.
void LoadParaStyle(const TXMLTag& Tag, TParaInfo& Para) {
  for (int32_t I = 0; I < Tag.Children.Count(); ++I) {
    const TXMLTag& Child = *Tag.Children.Items(I);
    if (XMLLower(Child.Name) == "tab") LoadTab(Child, Para);
  }
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    LoadParaAttr(Para, XMLLower(A.Name), A.Value);
  }
}

// --- List styles ---------------------------------------------------------------------------

const char* const ListTypeNames[] = {"bullet",     "picture",    "imglist",    "decimal",        "loweralpha",
                                     "upperalpha", "lowerroman", "upperroman", "imglistcounter", "unibullet"};

// Both types take their markers from an image list, so saving and loading must send both down the
// same path; testing for one alone would lose the images of the other.
bool IsImageListType(TMVListType Type) { return Type == mvlstImageList || Type == mvlstImageListCounter; }

// Writes each 16-bit unit with its low byte first, whatever the byte order of the machine, and
// then turns the bytes into hex text. The bullet U+2022 becomes the bytes 0x22, 0x20. HexToWide
// relies on this order.
std::string WideToHex(const std::u16string& Text) {
  std::string Raw;
  for (char16_t C : Text) {
    Raw += char(C & 0xFF);
    Raw += char(C >> 8);
  }
  return MVFStringToHexText(Raw);
}

std::u16string HexToWide(std::string_view Hex) {
  const std::string Raw = MVFHexTextToString(Hex);
  // Two bytes make one character and the division rounds down, so 5 bytes give 2 characters and
  // the last byte is dropped. Empty input gives an empty string.
  std::u16string Wide(Raw.size() / 2, u'\0');
  // The casts to uint8_t matter where char is signed: without them the bytes 0xE9, 0x00 would
  // combine to 0xFFE9 instead of 0x00E9.
  for (size_t I = 0; I < Wide.size(); ++I)
    Wide[I] = char16_t(uint8_t(Raw[2 * I]) | (uint8_t(Raw[2 * I + 1]) << 8));
  return Wide;
}

// Uses the attribute names of a text style with "font" in front, but its own default size of 8
// instead of 10.
void SaveLevelFont(TXMLTag& Tag, TMVListLevel& Level) {
  const TMVMarkerFont& Font = Level.Font();
  std::string Charset;
  if (Font.Charset() != 1 && XMLCharsetText(Font.Charset(), Charset)) XMLAddText(Tag, "fontcharset", Charset);
  AddColorUnless(Tag, "fontcolor", Font.Color(), clWindowText);
  if (Font.Name() != "Arial") XMLAddText(Tag, "fontname", Font.Name());
  AddIntUnless(Tag, "fontsize", Font.Size(), 8);
  for (const auto& S : FontStyleAttrs)
    AddOnIfSet(Tag, (std::string("font") + S.Name).c_str(), Font.Style().Contains(S.Style));
}

// Stores the picture in one of two forms: a file named by "imgsource", or a class name plus
// encoded data. The loader needs both "class" and "img" for the second form, so the two must be
// written together.
void SaveLevelPicture(TXMLTag& Tag, TMVListLevel& Level, const TStyleWriting& W) {
  TGraphic* Graphic = Level.PictureOrNull() != nullptr ? Level.PictureOrNull()->Graphic() : nullptr;
  // A level of picture type may have no picture yet; then the type alone is saved.
  if (Graphic == nullptr || Graphic->Empty()) return;
  if (W.SaveImgToFiles) {
    XMLAddText(Tag, "imgsource", XMLSavePictureFile(*Graphic, W.Folder, "marker", XMLPictureExtension(*Graphic)));
    return;
  }
  XMLAddText(Tag, "class", Graphic->ClassName());
  XMLAddText(Tag, "img", XMLPictureData(*Graphic));
}

void SaveLevelImages(TXMLTag& Tag, const TMVListLevel& Level, const TStyleWriting& W) {
  const TCustomImageList* List = Level.ImageList();
  if (List == nullptr) return;
  // Images before the level's index are not written, which makes the first saved image the one the
  // level shows. With index 2 in a list of 5, images 2, 3 and 4 are saved and come back as 0, 1
  // and 2, matching the index 0 set by LoadLevelImages. A negative index counts as 0.
  for (int32_t I = std::max(Level.ImageIndex(), 0); I < List->Count(); ++I) {
    TBitmap Bitmap;
    // An image that cannot be fetched is left out, and those after it move down by one in the
    // saved order.
    if (!List->GetBitmap(I, Bitmap)) continue;
    TXMLTag& Img = AddChild(Tag, "img", W.CodePage);
    if (W.SaveImgToFiles)
      XMLAddText(Img, "source", XMLSavePictureFile(Bitmap, W.Folder, "markeril", "bmp"));
    else
      Img.Text = XMLPictureData(Bitmap);
  }
}

// The type is written for every level, and it decides which marker data follows: a picture, the
// images of a list, or a font for all remaining types. Data held for another type is not saved.
void SaveListLevel(TXMLTag& Tag, TMVListLevel& Level, const TStyleWriting& W) {
  XMLAddText(Tag, "type", ListTypeNames[Level.ListType()]);
  if (!Level.FormatString().empty()) XMLAddText(Tag, "formatstr", Level.FormatString());
  // The wide format string goes out as hex text of its 16-bit units, so it does not depend on the
  // code page of the tag.
  if (!Level.FormatStringW().empty()) XMLAddText(Tag, "formatstrw", WideToHex(Level.FormatStringW()));
  AddIntUnless(Tag, "leftindent", Level.LeftIndent(), 0);
  AddIntUnless(Tag, "firstindent", Level.FirstIndent(), 10);
  AddIntUnless(Tag, "markerindent", Level.MarkerIndent(), 0);
  if (Level.MarkerAlignment() == mvmaRight) XMLAddText(Tag, "markeralign", "right");
  if (Level.MarkerAlignment() == mvmaCenter) XMLAddText(Tag, "markeralign", "center");
  // Continuous numbering and level reset count as on by default, so they are written only when
  // off; legal style numbering works the other way round.
  AddOffIfClear(Tag, "continuous", Level.Options().Contains(mvloContinuous));
  AddOffIfClear(Tag, "levelreset", Level.Options().Contains(mvloLevelReset));
  AddOnIfSet(Tag, "legalstylenumbering", Level.Options().Contains(mvloLegalStyleNumbering));
  if (Level.ListType() == mvlstPicture) SaveLevelPicture(Tag, Level, W);
  if (Level.ListType() != mvlstPicture && !IsImageListType(Level.ListType())) SaveLevelFont(Tag, Level);
  if (IsImageListType(Level.ListType())) SaveLevelImages(Tag, Level, W);
}

// Returns false for any name that does not begin with "font" or has an unknown remainder. Changes
// go straight into the level's own font through the reference.
bool LoadLevelFontAttr(TMVListLevel& Level, const std::string& Name, const std::string& Value) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (Name.rfind("font", 0) != 0) return false;
  TMVMarkerFont& Font = Level.Font();
  if (Name == "fontcharset") {
    uint8_t Charset = Font.Charset();
    if (XMLReadCharset(Value, Charset)) Font.SetCharset(Charset);
  } else if (Name == "fontcolor") Font.SetColor(XMLReadColor(Value));
  else if (Name == "fontname") Font.SetName(Value);
  else if (Name == "fontsize") Font.SetSize(XMLIntegerOr(Value, Font.Size()));
  else {
    for (const auto& S : FontStyleAttrs)
      if (Name == std::string("font") + S.Name) {
        TFontStyles Styles = Font.Style();
        ReadFontStyleSwitch(Value, Styles, S.Style);
        Font.SetStyle(Styles);
        return true;
      }
    return false;
  }
  return true;
}

// What a "marker" element's picture attributes gathered.
struct TLevelPicture {
  // "class" and "img" may stand in either order, so they are only collected here and decoded by
  // LoadListLevel once all attributes have been read.
  std::string ClassName;
  std::string Data;
  // Set by the presence of an "img" attribute, so an empty value still counts as data.
  bool HasData = false;
};

// Applies one attribute to the level, except that inline picture data is put aside in Picture.
// Names not handled here are offered to LoadLevelFontAttr, whose result is dropped, so unknown
// ones are ignored.
void LoadLevelAttr(TMVListLevel& Level, const std::string& Name, const std::string& Value, const std::string& Folder,
                   TLevelPicture& Picture) {
  const std::string V = XMLLower(Value);
  // A copy that the switches below may change; it is stored at the end for every attribute,
  // changed or not.
  TMVListLevelOptions Options = Level.Options();
  if (Name == "type") {
    // The bound 10 is the number of entries in ListTypeNames, whose order must follow TMVListType,
    // since the index is cast to it. An unknown word keeps the level's type.
    for (int32_t T = 0; T < 10; ++T)
      if (V == ListTypeNames[T]) Level.SetListType(TMVListType(T));
  } else if (Name == "formatstr") Level.SetFormatString(Value);
  else if (Name == "formatstrw") Level.SetFormatStringW(HexToWide(Value));
  else if (Name == "leftindent") Level.SetLeftIndent(XMLIntegerOr(Value, Level.LeftIndent()));
  else if (Name == "firstindent") Level.SetFirstIndent(XMLIntegerOr(Value, Level.FirstIndent()));
  else if (Name == "markerindent") Level.SetMarkerIndent(XMLIntegerOr(Value, Level.MarkerIndent()));
  else if (Name == "markeralign") {
    if (V == "right") Level.SetMarkerAlignment(mvmaRight);
    if (V == "center") Level.SetMarkerAlignment(mvmaCenter);
    if (V == "left") Level.SetMarkerAlignment(mvmaLeft);
  } else if (Name == "continuous") ReadSetSwitch(Value, Options, mvloContinuous);
  else if (Name == "levelreset") ReadSetSwitch(Value, Options, mvloLevelReset);
  else if (Name == "legalstylenumbering") ReadSetSwitch(Value, Options, mvloLegalStyleNumbering);
  else if (Name == "imgsource") {
    // A missing picture file is passed over and the level loads without it. Folder and Value are
    // simply joined, so Folder has to end with its separator.
    if (FileExists(Folder + Value)) {
      Level.Picture().TakeGraphic(XMLLoadPictureFile(Folder + Value));
      // Forgets a class read earlier, so that inline data does not later replace the picture from
      // the file. A "class" attribute placed after "imgsource" sets it again.
      Picture.ClassName.clear();
    }
  } else if (Name == "class") {
    // Only a registered picture class is ever made; any other name ends the loading.
    XMLCreatePicture(Value);
    Picture.ClassName = Value;
  } else if (Name == "img") {
    Picture.Data = Value;
    Picture.HasData = true;
  } else
    LoadLevelFontAttr(Level, Name, Value);
  Level.SetOptions(Options);
}

void LoadLevelImages(const TXMLTag& Tag, TMVListLevel& Level, const std::string& Folder, TMVXMLImageLists* Lists) {
  // Saved images start with the one the level uses, so the index is always 0. It is set before the
  // check of Lists and so applies even when no list can be made.
  Level.SetImageIndex(0);
  if (Lists == nullptr) return;
  TCustomImageList* List = nullptr;
  for (int32_t I = 0; I < Tag.Children.Count(); ++I) {
    const TXMLTag& Img = *Tag.Children.Items(I);
    if (XMLLower(Img.Name) != "img") continue;
    // Text inside the element takes precedence over "source", which is used only when the text is
    // empty.
    std::unique_ptr<TBitmap> Bitmap =
        !Img.Text.empty() ? XMLBitmapFromData(Img.Text) : XMLBitmapFromFile(Folder + Img.AttrOr("source", ""));
    // The list is made on the first "img" child and later images are added to it in document
    // order. With no such child none is made, and the level's image list is not set.
    if (List == nullptr)
      List = &Lists->AddNew(*Bitmap, false);
    else
      List->Add(*Bitmap, nullptr);
  }
  if (List != nullptr) Level.SetImageList(List);
}

void LoadListLevel(const TXMLTag& Tag, TMVListLevel& Level, TMVXMLImageLists* Lists) {
  const std::string Folder = FolderOf(Tag);
  TLevelPicture Picture;
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    LoadLevelAttr(Level, XMLLower(A.Name), A.Value, Folder, Picture);
  }
  // Runs after the attribute loop because it needs both parts. Data without a class, or a class
  // without data, gives no inline picture.
  if (Picture.HasData && !Picture.ClassName.empty()) {
    std::unique_ptr<TGraphic> Graphic = XMLCreatePicture(Picture.ClassName);
    XMLLoadPictureData(*Graphic, Picture.Data);
    Level.Picture().TakeGraphic(std::move(Graphic));
  }
  // Tested only now because "type" may be any of the attributes; before the loop the level would
  // still have its initial type.
  if (IsImageListType(Level.ListType())) LoadLevelImages(Tag, Level, Folder, Lists);
}

// Levels are written as "marker" children in order and carry no number, so their position in the
// file is what identifies them.
void SaveListStyle(TXMLTag& Tag, TMVListInfo& List, const TStyleWriting& W) {
  AddOffIfClear(Tag, "standard", List.Standard());
  if (W.SaveStyleNames && List.StyleName() != "List Style") XMLAddText(Tag, "name", List.StyleName());
  for (int32_t I = 0; I < List.Levels().Count(); ++I)
    SaveListLevel(AddChild(Tag, "marker", W.CodePage), *List.Levels().GetItem(I), W);
}

void LoadListStyle(const TXMLTag& Tag, TMVListInfo& List, TMVXMLImageLists* Lists) {
  for (int32_t I = 0; I < Tag.Attributes.Count(); ++I) {
    const TXMLAttr& A = *Tag.Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    if (Name == "standard") {
      bool Standard = List.Standard();
      XMLReadSwitch(A.Value, Standard);
      List.SetStandard(Standard);
    } else if (Name == "name") {
      List.SetStyleName(A.Value);
    }
  }
  // Adds one level for each "marker" in document order, which restores the numbering of levels
  // that saving relied on. Other children are skipped.
  for (int32_t I = 0; I < Tag.Children.Count(); ++I) {
    const TXMLTag& Child = *Tag.Children.Items(I);
    if (XMLLower(Child.Name) == "marker") LoadListLevel(Child, *List.Levels().Add(), Lists);
  }
}

// --- Joining a loaded sheet ----------------------------------------------------------------

void FillIdentity(TMVIntegerList& Map, int32_t Count) {
  Map.Clear();
  for (int32_t I = 0; I < Count; ++I) Map.Add(I);
}

// The cast is unchecked, so the collection must hold only items derived from TCustomMVInfo. An
// empty Name is compared like any other and finds a style without a name.
int32_t FindByName(const TCollection& Styles, const std::string& Name) {
  const std::string Lower = XMLLower(Name);
  for (int32_t I = 0; I < Styles.Count(); ++I)
    if (XMLLower(static_cast<const TCustomMVInfo*>(Styles.Items(I))->StyleName()) == Lower) return I;
  return -1;
}

}  // namespace

// Styles are written in collection order, since references such as "nextstyleno" are bare indexes
// and stay valid only if each kind of style is read back in the same order.
void MVXMLSaveStyles(TXMLTag& Element, const TMVStyle& Style, bool SaveStyleNames, bool SaveImgToFiles) {
  const TStyleWriting W{SaveStyleNames, SaveImgToFiles, FolderOf(Element), Style.DefCodePage()};
  // Both selection colours are written whatever their value, unlike the style attributes, which
  // are left out at their default.
  XMLAddColor(Element, "inactiveselcolor", Style.InactiveSelColor());
  XMLAddColor(Element, "inactiveseltextcolor", Style.InactiveSelTextColor());
  for (int32_t I = 0; I < Style.TextStyles().Count(); ++I)
    SaveTextStyle(AddChild(Element, "font", W.CodePage), *Style.TextStyles().Items(I), W);
  for (int32_t I = 0; I < Style.ParaStyles().Count(); ++I)
    SaveParaStyle(AddChild(Element, "para", W.CodePage), *Style.ParaStyles().Items(I), W);
  for (int32_t I = 0; I < Style.ListStyles().Count(); ++I)
    SaveListStyle(AddChild(Element, "list", W.CodePage), *Style.ListStyles().GetItem(I), W);
}

// Each map is indexed by a style's number in the file and gives its number in Style. The maps are
// emptied first, then filled as an identity or by the merge, depending on Mode.
void MVXMLLoadStyles(const TXMLTag* Element, TMVStyle& Style, TStyleLoadingMode Mode, TMVIntegerList& ListStyleMap,
                     TMVIntegerList& ParaStyleMap, TMVIntegerList& TextStyleMap, TMVXMLImageLists* Lists) {
  TextStyleMap.Clear();
  ParaStyleMap.Clear();
  ListStyleMap.Clear();
  // With nothing to load, Style stays as it is and the file's numbers are taken to mean the styles
  // already in use, one to one.
  if (Mode == slmIgnore || Element == nullptr) {
    FillIdentity(TextStyleMap, Style.TextStyles().Count());
    FillIdentity(ParaStyleMap, Style.ParaStyles().Count());
    FillIdentity(ListStyleMap, Style.ListStyles().Count());
    return;
  }
  // These two colours belong to Style itself, so they are set directly in the replace, merge and
  // map modes alike.
  for (int32_t I = 0; I < Element->Attributes.Count(); ++I) {
    const TXMLAttr& A = *Element->Attributes.Items(I);
    const std::string Name = XMLLower(A.Name);
    if (Name == "inactiveselcolor") Style.SetInactiveSelColor(XMLReadColor(A.Value));
    if (Name == "inactiveseltextcolor") Style.SetInactiveSelTextColor(XMLReadColor(A.Value));
  }
  // The sheet is read into temporary collections, so an error while reading a style leaves the
  // collections in use untouched. They take their item classes from Style, so that the loaded
  // items are of the same classes as its own.
  TFontInfos Fonts(Style.GetTextStyleClass(), nullptr);
  TParaInfos Paras(Style.GetParaStyleClass(), nullptr);
  TMVListInfos ListStyles(nullptr, Style.GetListStyleClass());
  // A style's number is its position among elements of its own kind, so "font", "para" and "list"
  // elements may be mixed in any order. A "font" after two others is text style 2 even with
  // paragraphs between them.
  for (int32_t I = 0; I < Element->Children.Count(); ++I) {
    const TXMLTag& Child = *Element->Children.Items(I);
    const std::string Name = XMLLower(Child.Name);
    if (Name == "font") LoadTextStyle(Child, *Fonts.Add());
    if (Name == "para") LoadParaStyle(Child, *Paras.Add());
    if (Name == "list") LoadListStyle(Child, *ListStyles.Add(), Lists);
  }
  if (Mode == slmReplace) {
    // Every document needs a text and a paragraph style to fall back on.
    if (Fonts.Count() == 0 || Paras.Count() == 0)
      throw EXMLError("The style sheet has no text or no paragraph style");
    // Reached only after the check above, so a sheet lacking a needed kind never replaces one of
    // the three collections.
    Style.SetTextStyles(Fonts);
    Style.SetParaStyles(Paras);
    Style.SetListStyles(ListStyles);
    // The loaded styles now are the styles in use, so each file number maps to itself.
    FillIdentity(TextStyleMap, Style.TextStyles().Count());
    FillIdentity(ParaStyleMap, Style.ParaStyles().Count());
    FillIdentity(ListStyleMap, Style.ListStyles().Count());
    return;
  }
  // Only slmMerge and slmMap get this far. Merging may add styles that are missing, while mapping
  // asks for the closest existing ones.
  const int32_t MergeMode = Mode == slmMerge ? mvmmReuseOrAdd : mvmmMapToClosest;
  // Text styles must come first: this call fills TextStyleMap, which the two merges below use to
  // translate the text style numbers held by paragraph and list styles.
  Style.TextStyles().MergeWith(Fonts, MergeMode, TextStyleMap, nullptr);
  Style.ParaStyles().MergeWith(Paras, MergeMode, ParaStyleMap, &TextStyleMap);
  Style.ListStyles().MergeWith(ListStyles, MergeMode, ListStyleMap, &TextStyleMap);
}

// The index returned by these three lookups refers to the collection as it is now, so it has to be
// looked up again after a load that replaces or merges styles.
int32_t MVXMLFindTextStyle(const TMVStyle& Style, const std::string& Name) { return FindByName(Style.TextStyles(), Name); }
int32_t MVXMLFindParaStyle(const TMVStyle& Style, const std::string& Name) { return FindByName(Style.ParaStyles(), Name); }
int32_t MVXMLFindListStyle(const TMVStyle& Style, const std::string& Name) { return FindByName(Style.ListStyles(), Name); }

}  // namespace mvx
