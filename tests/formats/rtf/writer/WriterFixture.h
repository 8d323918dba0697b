// Shared by the RTF writer suites: a document on the fixed-metrics test font with helpers that
// add styled runs, list paragraphs, tables, notes and pictures; writing it; and the outside
// readers (LibreOffice headless, pandoc) that judge what was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tables/TableItem.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/graphics/Font.h"
#include "tests/support/LayoutFixture.h"

namespace mvx::rtftest {

// A document that keeps its RTF options, starting with the viewer's default set.
class TRTFOptionsData : public TMVFixedAreaFormattedData {
public:
  using TMVFixedAreaFormattedData::TMVFixedAreaFormattedData;
  TMVRTFOptions GetRTFOptions() const override { return Options; }
  void SetRTFOptions(TMVRTFOptions Value) override { Options = Value; }
  TMVRTFOptions Options{mvrtfDuplicateUnicode, mvrtfSaveEMFAsWMF, mvrtfSaveJpegAsJpeg};
};

class TWriterDocument : public mvx::test::TFixedFontDocument<TRTFOptionsData> {
public:
  TWriterDocument();

  // A text style (a copy of style 0) with Styles; its number.
  int32_t TextStyle(TFontStyles Styles);
  // A hyperlink text style; its number.
  int32_t LinkStyle();
  // Text in a new paragraph (ParaNo 0 unless given) or, with ParaNo -1, on the line before.
  void Para(const std::string& Text, int32_t StyleNo = 0, int32_t ParaNo = 0);
  void Run(const std::string& Text, int32_t StyleNo) { Para(Text, StyleNo, -1); }
  // A hyperlink run to Target on the line before.
  void Link(const std::string& Text, const std::string& Target);
  // A list style of one level; its number.
  int32_t List(TMVListType Type, const std::string& FormatString);
  // A paragraph that starts with a marker of list ListNo at Level.
  void ListPara(const std::string& Text, int32_t ListNo, int32_t Level = 0);
  // A Rows x Cols table in a paragraph of its own; cell texts "r<row>c<col>".
  TMVTableItemInfo& Table(int32_t Rows, int32_t Cols);
  // A bulleted list of Bulleted and a numbered list of Numbered ("%0:s."), one paragraph an item.
  void BulletedAndNumbered(std::initializer_list<const char*> Bulleted, std::initializer_list<const char*> Numbered);
  // A 3 x 3 table: cell (0, 0) across two columns, (1, 2) down two rows, and in cell (2, 0) a
  // table of one row whose two cells hold InnerLeft and InnerRight.
  TMVTableItemInfo& MergedAndNestedTable(const std::string& InnerLeft, const std::string& InnerRight);
  // A footnote holding NoteText after the last item.
  void Footnote(const std::string& NoteText);

  // The RTF of the whole document; Ok is false when the writer failed.
  std::string Rtf(bool* Ok = nullptr);
  TMVRTFWriteSettings Settings;
};

// Text of a table cell (one paragraph).
void SetCellText(TMVTableItemInfo& Table, int32_t Row, int32_t Col, const std::string& Text);

// RTF converted by LibreOffice headless to Format ("txt", "fodt"); empty with a reason in Error
// when the conversion made nothing.
std::string ConvertWithLibreOffice(const std::string& Rtf, const std::string& Format, std::string& Error);
// pandoc's native listing of the RTF (empty with a reason in Error on failure).
std::string PandocNative(const std::string& Rtf, std::string& Error);
// Number of non-overlapping occurrences of What in Text.
int32_t CountOf(const std::string& Text, const std::string& What);

}  // namespace mvx::rtftest
