/*
 * Builds what non-text items put into RTF, HTML and plain text: pictures, image-list images,
 * horizontal lines and tab fillers. The RTF picture writers choose a form from the graphic's class
 * and the options, render it to bytes in memory, and pass those bytes to one routine that drops a
 * header of known length and writes the rest as binary or hexadecimal. The HTML functions return
 * strings built from shared escaping and attribute helpers. The tag builders need an image
 * location, so the image has to be saved before its tag is asked for. Nothing is kept here between
 * calls; the list of images already saved belongs to the caller.
 */
#include "engine/model/ItemOutput.h"

#include "engine/model/ControlItem.h"
#include "engine/model/ListStyles.h"  // mvx::BytesToHex
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Stream.h"
#include "platform/graphics/Graphic.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "platform/pictures/ImageList.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/JPEGImage.h"
#include "platform/pictures/PNGObject.h"

namespace {

void Write(TStream& Stream, std::string_view Text) { Stream.WriteBuffer(Text.data(), int64_t(Text.size())); }

// Renders the whole picture in memory first, because the RTF side has to know the byte count
// before it writes the data and may have to leave out leading header bytes. The string is a byte
// buffer here and may hold zeros.
std::string SavedBytes(TGraphic& Graphic) {
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

// A metafile's natural width in pixels comes from its 0.01 mm size when it will be written as
// a plain metafile; everything else uses its pixel size.
int32_t NaturalSize(TGraphic& Graphic, bool Horizontal, const TMVRTFOptions& Options, double TwipsPerPixel) {
  // For a metafile of 2540 units (25.4 mm) at 15 twips per pixel the result is 2540 * 72 / (15 *
  // 127) = 96 pixels. An enhanced metafile that stays enhanced, one without a millimetre size, or
  // a TwipsPerPixel of zero or less falls through to the pixel size; the last test also prevents a
  // division by zero.
  if (auto* Meta = dynamic_cast<TMetafile*>(&Graphic)) {
    const int32_t MM = Horizontal ? Meta->MMWidth() : Meta->MMHeight();
    if (MM > 0 && (!Meta->Enhanced() || Options.Contains(mvrtfSaveEMFAsWMF)) && TwipsPerPixel > 0)
      return int32_t(Round(MM * 72.0 / (TwipsPerPixel * 127.0)));
  }
  return Horizontal ? Graphic.Width() : Graphic.Height();
}

// A scale of 100 is what RTF readers assume, so only other scales are written.
void WriteScaling(TStream& Stream, TGraphic& Graphic, int32_t ShownWidth, int32_t ShownHeight,
                  const TMVRTFOptions& Options, double TwipsPerPixel) {
  // The two axes are scaled independently. A picture naturally 100 pixels wide and shown at 150
  // gets \picscalex150. An axis whose shown size or graphic size is not positive gets no scale,
  // and a natural size of 0 counts as 100 rather than being divided by.
  if (ShownWidth > 0 && Graphic.Width() > 0) {
    const int32_t N = NaturalSize(Graphic, true, Options, TwipsPerPixel);
    const int32_t Scale = N > 0 ? int32_t(Round(ShownWidth * 100.0 / N)) : 100;
    if (Scale != 100)
      Write(Stream, Format("\\picscalex%d", {Scale}));
  }
  if (ShownHeight > 0 && Graphic.Height() > 0) {
    const int32_t N = NaturalSize(Graphic, false, Options, TwipsPerPixel);
    const int32_t Scale = N > 0 ? int32_t(Round(ShownHeight * 100.0 / N)) : 100;
    if (Scale != 100)
      Write(Stream, Format("\\picscaley%d", {Scale}));
  }
}

// "\picwgoal%d\pichgoal%d": the natural size in twips, the size the scaling is a percentage of.
// Readers that find no goal size take one of their own from the picture data (its resolution,
// or a fixed number of pixels to the inch), so that the scaling alone would show the picture at
// another size than the one the document gives it.
std::string GoalSize(TGraphic& Graphic, const TMVRTFOptions& Options, double TwipsPerPixel) {
  // 15 twips per pixel corresponds to 96 pixels per inch, so 100 pixels become 1500 twips.
  // NaturalSize still receives the caller's own value, so with zero a metafile is measured in
  // pixels.
  const double Twips = TwipsPerPixel > 0 ? TwipsPerPixel : 15;
  return Format("\\picwgoal%d\\pichgoal%d",
                {int32_t(Round(NaturalSize(Graphic, true, Options, TwipsPerPixel) * Twips)),
                 int32_t(Round(NaturalSize(Graphic, false, Options, TwipsPerPixel) * Twips))});
}

// Rule a: a device-independent bitmap, the file header (14 bytes) left out.
void WriteDIB(TStream& Stream, TBitmap& Bitmap, const TMVRTFOptions& Options, double TwipsPerPixel) {
  const int32_t RowBytes = Bitmap.Height() >= 2 ? Bitmap.RowSize() : Bitmap.Width();
  // The space that ends the format closes the last control word. Without it the first hexadecimal
  // digits would be read as part of the goal height's number.
  Write(Stream, Format("\\dibitmap0\\wbmwidthbytes%d\\picw%d\\pich%d%s ",
                       {RowBytes, Bitmap.Width(), Bitmap.Height(), GoalSize(Bitmap, Options, TwipsPerPixel)}));
  WriteRTFPictureData(Stream, SavedBytes(Bitmap), 14, Options);
}

void WriteWholeBlip(TStream& Stream, const char* Blip, TGraphic& Graphic, int32_t W, int32_t H,
                    const std::string& Goal, const TMVRTFOptions& Options) {
  // W and H are written as given, in the unit that belongs to the blip: callers pass 0.01 mm for
  // enhanced metafiles and pixels for PNG and JPEG. Skip is 0 because the data is a complete
  // picture file, header included.
  Write(Stream, Format("\\%s\\picw%d\\pich%d%s ", {Blip, W, H, Goal}));
  WriteRTFPictureData(Stream, SavedBytes(Graphic), 0, Options);
}

void AppendAttr(std::string& Attrs, const std::string& Attr) {
  // Joins attributes with single spaces and adds none at the ends, so callers supply the outer
  // spaces themselves.
  if (Attr.empty())
    return;
  if (!Attrs.empty())
    Attrs += ' ';
  Attrs += Attr;
}

}  // namespace

namespace mvx {

std::string EscapeRTFText(std::string_view Text) {
  std::string Result;
  // The unsigned type matters: bytes above 127 would be negative in a signed char, and would not
  // come out as two hexadecimal digits. Byte 0xE9 becomes \'e9, and a line feed becomes \'0a
  // instead of a raw line break. Escaping works byte by byte and knows nothing of multi-byte
  // characters.
  for (unsigned char C : Text) {
    if (C == '\\' || C == '{' || C == '}') {
      Result += '\\';
      Result += char(C);
    } else if (C < 32 || C > 127)
      Result += Format("\\'%.2x", {uint32_t(C)});
    else
      Result += char(C);
  }
  return Result;
}

std::string EscapeHTMLText(std::string_view Text) {
  std::string Result;
  // One pass over the input, so the "&" of an entity just produced is not escaped again. Input
  // that is already escaped is escaped a second time: "&lt;" becomes "&amp;lt;". Apostrophes are
  // left alone, so the result suits attributes in double quotes, not in single ones.
  for (char C : Text) {
    switch (C) {
      case '&': Result += "&amp;"; break;
      case '<': Result += "&lt;"; break;
      case '>': Result += "&gt;"; break;
      case '"': Result += "&quot;"; break;
      default: Result += C;
    }
  }
  return Result;
}

std::string EscapeHTMLAttr(std::string_view Text) { return EscapeHTMLText(Text); }

std::string MakeHTMLIntValue(int32_t Value, const TMVSaveOptions& Options) {
  return Options.Contains(mvsoXHTML) ? "\"" + std::to_string(Value) + "\"" : std::to_string(Value);
}

std::string MakeHTMLBoolAttr(const std::string& Name, const TMVSaveOptions& Options) {
  // XML has no attributes without a value, so XHTML repeats the name as the value.
  return Options.Contains(mvsoXHTML) ? Name + "=\"" + Name + "\"" : Name;
}

std::string GetXHTMLTagEnd(const TMVSaveOptions& Options) { return Options.Contains(mvsoXHTML) ? " /" : ""; }

std::string ColorToHTMLColor(TColor Color) {
  // The colour holds red in its lowest byte, so 0x0000FF gives "#ff0000". The top byte is dropped
  // and any value yields some colour, which is why clNone has to be tested before calling, as
  // GetBreakHTML does.
  const uint32_t C = uint32_t(Color);
  return Format("#%.2x%.2x%.2x", {C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF});
}

std::string MakeExportHint(std::string_view Hint) { return "title=\"" + EscapeHTMLAttr(Hint) + "\""; }

}  // namespace mvx

// --- RTF -------------------------------------------------------------------------------------
void WriteRTFPictureData(TStream& Stream, const std::string& Bytes, size_t Skip, const TMVRTFOptions& Options) {
  // The number after \bin must equal the count of raw bytes that follow; the single space after it
  // is a delimiter and is not counted. With 100 bytes and a Skip of 22, \bin78 is written. The
  // size test also keeps the unsigned subtraction from wrapping, and data no longer than Skip
  // writes nothing.
  if (Options.Contains(mvrtfSavePicturesBinary)) {
    if (Bytes.size() > Skip) {
      Write(Stream, Format("{\\bin%d ", {int64_t(Bytes.size() - Skip)}));
      Write(Stream, std::string_view(Bytes).substr(Skip));
      Write(Stream, "}");
    }
    return;
  }
  if (Bytes.size() > Skip)
    Write(Stream, mvx::BytesToHex(std::string_view(Bytes).substr(Skip)));
}

void WriteRTFPicture(TStream& Stream, TGraphic* Graphic, int32_t ShownWidth, int32_t ShownHeight, bool SkipScaling,
                     const TMVRTFOptions& Options, double TwipsPerPixel) {
  if (!Graphic)
    return;
  Write(Stream, "{\\pict");
  if (!SkipScaling)
    WriteScaling(Stream, *Graphic, ShownWidth, ShownHeight, Options, TwipsPerPixel);
  // Taken from the original graphic before any conversion, so the goal size and the scaling above
  // rest on the same natural size even when the body is written as a PNG or a redrawn metafile.
  const std::string Goal = GoalSize(*Graphic, Options, TwipsPerPixel);
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic)) {
    if (Options.Contains(mvrtfPNGInsteadOfBitmap)) {
      TPNGObject Png;
      Png.Assign(Bitmap);
      WriteWholeBlip(Stream, "pngblip", Png, Png.Width(), Png.Height(), Goal, Options);
    } else
      WriteDIB(Stream, *Bitmap, Options, TwipsPerPixel);
  } else if (auto* Meta = dynamic_cast<TMetafile*>(Graphic); Meta && Meta->Enhanced() &&
                                                             !Options.Contains(mvrtfSaveEMFAsWMF)) {
    // The extents are in 0.01 mm here, not pixels. Meta stays in scope in the branches that
    // follow, where it is null for a graphic that is not a metafile.
    WriteWholeBlip(Stream, "emfblip", *Meta, Meta->MMWidth(), Meta->MMHeight(), Goal, Options);
  } else if (Meta) {
    // A plain metafile, or an enhanced one written as a plain copy: the placeable header (22
    // bytes) is left out.
    TMetafile Copy;
    // Works on a copy, so that switching to the plain format does not alter the document's own
    // picture.
    Copy.Assign(Meta);
    Copy.SetEnhanced(false);
    // The number after \wmetafile is the mapping mode. Mode 8 is anisotropic and takes its extents
    // in 0.01 mm, while the mode 1 used for drawn pictures below counts pixels; the mode and the
    // unit of \picw and \pich have to change together.
    Write(Stream, Format("\\wmetafile8\\picw%d\\pich%d%s ", {Copy.MMWidth(), Copy.MMHeight(), Goal}));
    WriteRTFPictureData(Stream, SavedBytes(Copy), 22, Options);
  } else if (dynamic_cast<TJPEGImage*>(Graphic) && Options.Contains(mvrtfSaveJpegAsJpeg)) {
    WriteWholeBlip(Stream, "jpegblip", *Graphic, Graphic->Width(), Graphic->Height(), Goal, Options);
  } else if (dynamic_cast<TPNGObject*>(Graphic)) {
    WriteWholeBlip(Stream, "pngblip", *Graphic, Graphic->Width(), Graphic->Height(), Goal, Options);
  } else {
    // Anything else (an icon, a GIF, a JPEG kept as pixels) is drawn through a metafile canvas
    // onto a metafile of its size, written enhanced or as a plain metafile.
    TMetafile Drawn;
    // A graphic that reports no size still gets a metafile of at least 1 x 1 to be drawn on.
    Drawn.SetWidth(std::max(Graphic->Width(), 1));
    Drawn.SetHeight(std::max(Graphic->Height(), 1));
    {
      // The inner block destroys the canvas before Drawn is converted and saved, since a metafile
      // canvas hands over its recording when it is finished.
      TMetafileCanvas Canvas(Drawn);
      Canvas.Draw(0, 0, *Graphic);
    }
    if (Options.Contains(mvrtfSaveEMFDefault)) {
      Drawn.SetEnhanced(true);
      WriteWholeBlip(Stream, "emfblip", Drawn, Drawn.MMWidth(), Drawn.MMHeight(), Goal, Options);
    } else {
      Drawn.SetEnhanced(false);
      Write(Stream, Format("\\wmetafile1\\picw%d\\pich%d%s ", {Drawn.Width(), Drawn.Height(), Goal}));
      WriteRTFPictureData(Stream, SavedBytes(Drawn), 22, Options);
    }
  }
  Write(Stream, "}");
}

void WriteRTFImageListPicture(TStream& Stream, const TCustomImageList* Images, int32_t Index,
                              const TMVRTFOptions& Options) {
  if (!Images || Index < 0 || Index >= Images->Count())
    return;
  // This writer always writes hexadecimal.
  TMVRTFOptions Hex = Options;
  // Changed on a copy, so the caller's options stay as they were. Both forms below have to be
  // given Hex, not Options, or the data could come out binary.
  Hex.Exclude(mvrtfSavePicturesBinary);
  Write(Stream, "{\\pict");
  if (Options.Contains(mvrtfSaveBitmapDefault)) {
    TBitmap Bitmap;
    Images->GetBitmap(Index, Bitmap);
    WriteDIB(Stream, Bitmap, Hex, 15);
  } else {
    TMetafile Meta;
    Meta.SetEnhanced(false);
    Meta.SetWidth(Images->Width());
    Meta.SetHeight(Images->Height());
    {
      TMetafileCanvas Canvas(Meta);
      Images->Draw(Canvas, 0, 0, Index, true);
      Canvas.Close();
    }
    Write(Stream, Format("\\wmetafile1\\picw%d\\pich%d%s ", {Meta.Width(), Meta.Height(), GoalSize(Meta, Hex, 15)}));
    WriteRTFPictureData(Stream, SavedBytes(Meta), 22, Hex);
  }
  Write(Stream, "}");
}

std::string GetBreakRTF(const TMVBreakItemInfo& Item, int32_t NestingLevel, int32_t ColorIndex,
                        double TwipsPerPixel) {
  // The prefix keeps the line inside its table cell: level 1 gives \intbl\itap1, level 2 gives
  // \itap2, and level 0 gives nothing.
  std::string Prefix;
  if (NestingLevel == 1)
    Prefix = "\\intbl\\itap1";
  else if (NestingLevel > 1)
    Prefix = Format("\\itap%d", {NestingLevel});
  const int32_t Width = int32_t(Round(Item.LineWidth * TwipsPerPixel));
  // The line is the bottom border of an empty paragraph, whose 3-point font (\fs6 counts half
  // points) keeps it low. \pard resets the table nesting too, so the prefix is repeated after the
  // last one; otherwise the text that follows would leave the cell. A LineWidth of 2 at 15 twips
  // per pixel gives \brdrw30.
  return "\\pard" + Prefix + Format("\\plain\\fs6\\brdrb\\brdrs\\brdrw%d\\brdrcf%d\\par\\pard", {Width, ColorIndex}) +
         Prefix;
}

std::string GetBreakText(const TMVBreakItemInfo& Item, int32_t TextLineWidth) {
  // Across the text's line width; a thin line is drawn with "-", a thicker one with "=".
  return std::string(size_t(std::max<int32_t>(TextLineWidth, 1)), Item.LineWidth < 2 ? '-' : '=');
}

// --- HTML ------------------------------------------------------------------------------------
std::string GetPictureImageTag(const TMVGraphicItemInfo& Item, const std::string& Location,
                               const TMVSaveOptions& Options, bool CSSWriter) {
  if (Location.empty())
    return "";
  const int32_t Width = Item.GetImageWidth(nullptr);
  const int32_t Height = Item.GetImageHeight(nullptr);
  std::string Attrs;
  if (Options.Contains(mvsoNoHypertextImageBorders))
    AppendAttr(Attrs, "border=" + mvx::MakeHTMLIntValue(0, Options));
  // A size set on the item itself is written whatever the options and NoHTMLImageSize say, since
  // the browser could not know it from the image file. Setting one of the two dimensions is enough
  // to write both.
  if (Item.ImageWidth > 0 || Item.ImageHeight > 0 || (Options.Contains(mvsoImageSizes) && !Item.NoHTMLImageSize))
    AppendAttr(Attrs, "width=" + mvx::MakeHTMLIntValue(Width, Options) +
                          " height=" + mvx::MakeHTMLIntValue(Height, Options));
  // With the CSS writer the attribute is written even when the text is empty.
  if (!Item.AltText.empty() || CSSWriter)
    AppendAttr(Attrs, "alt=\"" + mvx::EscapeHTMLAttr(Item.AltText) + "\"");
  if (Item.Spacing > 0)
    AppendAttr(Attrs, "hspace=" + mvx::MakeHTMLIntValue(Item.Spacing, Options) +
                          " vspace=" + mvx::MakeHTMLIntValue(Item.Spacing, Options));
  if (!Item.Hint.empty())
    AppendAttr(Attrs, mvx::MakeExportHint(Item.Hint));
  // VShift is an absolute amount or a percentage of the height: for a height of 40 and a VShift of
  // 25 the shift is 10. It applies to baseline items; the other alignments listed below go into
  // the align attribute.
  if (CSSWriter && Item.VShift != 0 && Height != 0 && Item.VAlign == mvvaBaseline) {
    const int32_t Shift = Item.VShiftAbs ? Item.VShift : MulDiv(Height, Item.VShift, 100);
    AppendAttr(Attrs, Format("style=\"vertical-align : %d\"", {Shift}));
  }
  // The result begins and ends with a space, or is one space, so "src" can follow directly in
  // either case.
  Attrs = Attrs.empty() ? " " : " " + Attrs + " ";
  // Indexed by VAlign, so the order must match the enumeration, with the baseline at 0. The range
  // test below keeps other values out of the table; a new alignment needs both extended.
  static constexpr const char* Aligns[] = {"", "middle", "abstop", "absbottom", "absmiddle"};
  std::string Align;
  if (Item.VAlign > mvvaBaseline && Item.VAlign <= mvvaAbsMiddle) {
    const std::string Value = Aligns[Item.VAlign];
    Align = " align=" + (Options.Contains(mvsoXHTML) ? "\"" + Value + "\"" : Value);
  }
  return "<img" + Align + Attrs + "src=\"" + mvx::EscapeHTMLAttr(Location) + "\"" + mvx::GetXHTMLTagEnd(Options) +
         ">";
}

std::string SaveHTMLBulletImage(const TCustomImageList* Images, int32_t Index, const TGraphic* Picture,
                                TColor BackColor, TMVHTMLBulletInfos& Saved, const TMVHTMLImageSaver& SaveImage) {
  // Sources are compared by address, so image lists and pictures must stay alive as long as Saved
  // is in use. The search comes before the checks, so an image saved earlier is found even without
  // a saver.
  for (const TMVHTMLBulletInfo& Info : Saved)
    if (Info.ImageList == Images && Info.ImageIndex == Index && Info.Picture == Picture && Info.BackColor == BackColor)
      return Info.FileName;
  // The index is checked against the list when there is no Picture; a Picture takes precedence
  // over the image list.
  if (!SaveImage || (!Picture && (!Images || Index < 0 || Index >= Images->Count())))
    return "";
  const int32_t W = Picture ? Picture->Width() : Images->Width();
  const int32_t H = Picture ? Picture->Height() : Images->Height();
  // A 24-bit bitmap has no transparency, so the background is painted first and the image drawn
  // over it. clNone is painted white, but the entry in Saved keeps clNone, so it does not match a
  // later request for clWhite.
  TBitmap Bitmap(std::max(W, 1), std::max(H, 1), pf24bit);
  Bitmap.Canvas().Brush().SetColor(BackColor == clNone ? clWhite : BackColor);
  Bitmap.Canvas().FillRect(TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
  if (Picture)
    Bitmap.Canvas().Draw(0, 0, const_cast<TGraphic&>(*Picture));
  else
    Images->Draw(Bitmap.Canvas(), 0, 0, Index, true);
  const std::string Location = SaveImage(Bitmap);
  // A failed save is not recorded, so the next request for the same image tries again.
  if (Location.empty())
    return "";
  // A picture is recorded with a null image list, and the index is kept as passed. Later calls
  // find the entry when they pass a null list and the same index with that picture.
  Saved.push_back({Location, BackColor, Picture ? nullptr : Images, Index, Picture});
  return Location;
}

std::string GetHTMLImageSizeAttrs(const TMVSaveOptions& Options, int32_t Width, int32_t Height, bool NoSize) {
  // The result begins and ends with a space, or is one space, so another attribute can follow
  // directly: " border=0 width=16 height=16 ".
  std::string Result = Options.Contains(mvsoNoHypertextImageBorders) ? " border=0 " : " ";
  if (Options.Contains(mvsoImageSizes) && !NoSize)
    Result += Format("width=%d height=%d ", {Width, Height});
  return Result;
}

std::string GetBulletImageTag(const TMVBulletItemInfo& Item, const std::string& Location,
                              const TMVSaveOptions& Options, bool CSSWriter) {
  if (Location.empty())
    return "";
  // Without an image list both sizes are 0, and the zero height also suppresses the vertical shift
  // below.
  const int32_t Width = Item.ImageList ? Item.ImageList->Width() : 0;
  const int32_t Height = Item.ImageList ? Item.ImageList->Height() : 0;
  const std::string Sizes = GetHTMLImageSizeAttrs(Options, Width, Height, Item.NoHTMLImageSize);
  std::string Attrs;
  if (CSSWriter && Item.VShift != 0 && Height != 0 && Item.VAlign == mvvaBaseline) {
    const int32_t Shift = Item.VShiftAbs ? Item.VShift : MulDiv(Height, Item.VShift, 100);
    AppendAttr(Attrs, Format("style=\"vertical-align : %d\"", {Shift}));
  }
  if (!Item.AltText.empty() || CSSWriter)
    AppendAttr(Attrs, "alt=\"" + mvx::EscapeHTMLAttr(Item.AltText) + "\"");
  if (!Item.Hint.empty())
    AppendAttr(Attrs, mvx::MakeExportHint(Item.Hint));
  if (Item.Spacing > 0)
    AppendAttr(Attrs, "hspace=" + mvx::MakeHTMLIntValue(Item.Spacing, Options) +
                          " vspace=" + mvx::MakeHTMLIntValue(Item.Spacing, Options));
  // Sizes already ends with a space, so empty Attrs stay empty here, unlike in GetPictureImageTag.
  if (!Attrs.empty())
    Attrs = " " + Attrs + " ";
  // The location is inserted as text, escaped, never used as a pattern.
  return "<img" + Sizes + Attrs + "src=\"" + mvx::EscapeHTMLAttr(Location) + "\"" + mvx::GetXHTMLTagEnd(Options) +
         ">";
}

std::string GetBreakHTML(const TMVBreakItemInfo& Item, const TMVSaveOptions& Options, bool CSSWriter) {
  // Carries its own trailing space, so an item without a hint leaves no gap in the tag.
  const std::string Hint = Item.Hint.empty() ? "" : mvx::MakeExportHint(Item.Hint) + " ";
  const std::string NoShade = mvx::MakeHTMLBoolAttr("noshade", Options);
  const std::string Size = mvx::MakeHTMLIntValue(Item.LineWidth, Options);
  const std::string End = mvx::GetXHTMLTagEnd(Options);
  // A red line of BreakStyle 4 gets style="color : #ff0000; border-style: dashed". With neither a
  // colour nor one of the two border styles, Style stays empty and control falls through to the
  // plain attribute forms below, which do not express the break style.
  if (CSSWriter || Options.Contains(mvsoForceNonTextCSS)) {
    std::string Style;
    if (Item.LineColor != clNone)
      Style = "color : " + mvx::ColorToHTMLColor(Item.LineColor);
    const char* Border = Item.BreakStyle == 3 ? "border-style: dotted" : Item.BreakStyle == 4 ? "border-style: dashed"
                                                                                              : nullptr;
    if (Border)
      Style += (Style.empty() ? "" : "; ") + std::string(Border);
    if (!Style.empty())
      return "<hr " + NoShade + " size=" + Size + " " + Hint + "style=\"" + Style + "\"" + End + ">";
  }
  if (Item.LineColor == clNone)
    return "<hr " + NoShade + " " + Hint + "size=" + Size + End + ">";
  return "<hr " + NoShade + " size=" + Size + " " + Hint + "color=\"" + mvx::ColorToHTMLColor(Item.LineColor) +
         "\"" + End + ">";
}

std::string GetTabHTML(const std::string& Leader, int32_t SpacesInTab) {
  const int32_t N = SpacesInTab > 0 ? SpacesInTab : 8;
  // The default piece pairs an ordinary space with a non-breaking one: browsers collapse runs of
  // ordinary spaces, and this keeps the width while still allowing a line break.
  const std::string Piece = Leader.empty() ? " &nbsp;" : mvx::EscapeHTMLText(Leader);
  // Counts the characters shown, not those written: the default piece shows two, and a leader is
  // measured before escaping, so "<" counts as 1 although "&lt;" is written.
  const int32_t Length = Leader.empty() ? 2 : int32_t(Leader.size());
  std::string Result;
  // The division rounds up, so the filler is never shorter than N but may run over. With N = 8 the
  // default piece is repeated 4 times, and a three-byte leader (8 + 2) / 3 = 3 times, giving 9
  // characters.
  for (int32_t I = 0; I < (N + Length - 1) / Length; ++I)
    Result += Piece;
  return Result;
}
