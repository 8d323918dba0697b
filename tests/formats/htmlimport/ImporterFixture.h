// An importer aimed at a headless viewer, and a dump of what it built: one line per paragraph,
// the items' texts in order with marks for markers, pictures, lines, tables and checkpoints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/MVStyle.h"
#include "formats/html/import/MvHtmlImporter.h"
#include "tests/support/HeadlessViewer.h"

class TCustomMVData;
class TFontInfo;
class TMVTableItemInfo;

namespace mvx::test {

struct TImporterFixture {
  TImporterFixture();
  // Imports Html and answers Dump of the viewer's document.
  std::string Import(std::string_view Html);

  TCustomMVData& Doc() const;
  TMVStyle& Sheet() { return Viewer.Sheet; }
  // Item ItemNo of Doc and its text style (a text item) or paragraph style.
  const TFontInfo& TextStyleOf(const TCustomMVData& Data, int32_t ItemNo) const;
  const TParaInfo& ParaStyleOf(const TCustomMVData& Data, int32_t ItemNo) const;
  // The first item of Data whose text is Text; -1 when none.
  static int32_t FindText(const TCustomMVData& Data, std::string_view Text);
  // The first table of Data; null when none.
  static TMVTableItemInfo* FirstTable(const TCustomMVData& Data);

  THeadlessViewer Viewer;
  TMvHtmlImporter Importer;
};

// Paragraphs on lines ("\n" between them); items of a paragraph follow each other, a line break
// inside one is "/". Text items give their text as UTF-8, list markers "[*level:number]",
// pictures "[img]" (a hyperlink picture "[img->tag]"), lines "[hr]", tables "[table RxC]",
// and a checkpoint "{name}" before its item.
std::string Dump(const TCustomMVData& Data);
// The text of item ItemNo as UTF-8.
std::string ItemText(const TCustomMVData& Data, int32_t ItemNo);

}  // namespace mvx::test
