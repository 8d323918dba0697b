// The RTF writer's items: each non-text item kind writes its own piece of RTF (pictures, lines,
// image-list bullets, list markers, notes, labels, tabs, tables) and puts the colours and list
// overrides it will need into the shared tables first.
#include "formats/rtf/RTFWriterContext.h"

#include "engine/model/ControlItem.h"
#include "engine/model/ItemOutput.h"
#include "engine/model/Labels.h"
#include "engine/model/ListMarkerDrawing.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/Notes.h"
#include "engine/model/PictureItem.h"
#include "engine/model/TextItem.h"
#include "engine/tables/TableItem.h"

namespace mvx::rtfwriter {

namespace {

// The "\\ls" and "\\ilvl" a text marker has just written: a restarting numbered marker's own
// override (the counter it advanced), else its list's base override. Empty for pictures.
std::string ListReference(const TMVMarkerItemInfo& Marker, const TMVListInfos& Lists, const TSharedTables& Tables) {
  const TMVListLevel* Level = Marker.GetLevelInfo(Lists);
  if (!Level || Level->ListType() == mvlstPicture || Level->ListType() == mvlstImageList ||
      Level->ListType() == mvlstImageListCounter)
    return "";
  const TMVIntegerList& Numbers =
      Marker.Reset && Level->HasNumbering() ? Tables.ListOverrideCounters : Tables.ListOverrideBases;
  const int32_t Override = Marker.ListNo >= 0 && Marker.ListNo < Numbers.Count() ? Numbers.GetItem(Marker.ListNo) : 0;
  return "\\ls" + std::to_string(Override) + "\\ilvl" + std::to_string(Marker.Level);
}

void WriteMarker(TWriteContext& Context, const TMVMarkerItemInfo& Marker) {
  const TMVListInfos& Lists = Context.Style.ListStyles();
  std::string Font;
  if (const TMVListLevel* Level = Marker.GetLevelInfo(Lists); Level && Level->UsesFont())
    Font = FontFormatting(LevelFont(*Level), Context.Style, Context.Tables);
  SaveMarkerRTF(Context.Out, Marker, Lists, Context.Tables.Options, Font, Context.Tables.ListOverrideBases,
                Context.Tables.ListOverrideCounters, Context.Tables.TwipsPerPixel);
  Context.ListReference = ListReference(Marker, Lists, Context.Tables);
}

void WriteNote(TWriteContext& Context, const TCustomMVNoteItemInfo& Note) {
  Note.SaveNoteRTF(Context.Out, [&Context](TStream&, TCustomMVData& Text) {
    WriteNestedDocument(Context.Out, Text, Context.Tables, 0);
  });
}

void WritePicture(TWriteContext& Context, const TMVGraphicItemInfo& Picture) {
  WriteRTFPicture(Context.Out, Picture.GetGraphic(), Picture.GetImageWidth(&Context.Style),
                  Picture.GetImageHeight(&Context.Style), false, Context.Tables.Options, Context.Tables.TwipsPerPixel);
}

void WriteBreak(TWriteContext& Context, const TMVBreakItemInfo& Break) {
  Context.Out.Put(GetBreakRTF(Break, Context.Level, Context.ColorIndex(Break.GetActualColor(&Context.Style)),
                              Context.Tables.TwipsPerPixel));
  // The line is a paragraph of its own that its "\\par\\pard" already ended: the next paragraph
  // starts without another "\\par" (which would add an empty one) and with its formatting.
  Context.SkipNextPar = true;
  Context.CurrentParaNo = -1;
}

}  // namespace

void FillItemTables(TCustomMVData& Document, int32_t ItemNo, TSharedTables& Tables) {
  TCustomMVItemInfo* Item = Document.GetItem(ItemNo);
  if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Item))
    FillTableTables(*Table, Tables);
  else if (auto* Break = dynamic_cast<TMVBreakItemInfo*>(Item))
    Tables.Colors.AddUnique(Break->GetActualColor(Document.GetMVStyle()));
  else if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Item))
    FillMarkerRTFTables(*Marker, StyleSheetOf(Document).ListStyles(), Tables.ListOverrideCounters);
  else if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Item); Note && Note->Document)
    BuildColorTable(*Note->Document, Tables, false);
}

void WriteItem(TWriteContext& Context, int32_t ItemNo) {
  TCustomMVItemInfo* Item = Context.Document.GetItem(ItemNo);
  if (auto* Table = dynamic_cast<TMVTableItemInfo*>(Item))
    WriteTable(Context, *Table);
  else if (auto* Break = dynamic_cast<TMVBreakItemInfo*>(Item))
    WriteBreak(Context, *Break);
  else if (auto* Picture = dynamic_cast<TMVGraphicItemInfo*>(Item))
    WritePicture(Context, *Picture);
  else if (auto* Bullet = dynamic_cast<TMVBulletItemInfo*>(Item))
    WriteRTFImageListPicture(Context.Out, Bullet->ImageList, Bullet->ImageIndex, Context.Tables.Options);
  else if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(Item))
    WriteMarker(Context, *Marker);
  else if (auto* Note = dynamic_cast<TCustomMVNoteItemInfo*>(Item); Note && Note->Document)
    WriteNote(Context, *Note);
  else if (auto* Label = dynamic_cast<TMVLabelItemInfo*>(Item))
    Label->SaveRTF(Context.Out);
  else if (dynamic_cast<TMVTabItemInfo*>(Item))
    Context.Out.Put("\\tab ");
  else if (auto* Control = dynamic_cast<TMVControlItemInfo*>(Item); Control && Control->Control)
    Context.Out.Put(Context.Document.SaveComponentToFile("", *Control->Control, mvsfRTF));  // the application's RTF
}

}  // namespace mvx::rtfwriter
