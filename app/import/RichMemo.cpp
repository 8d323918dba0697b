// The hidden memo's paragraphs, and their RTF through a document of their own.
#include "app/import/RichMemo.h"

#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StandaloneMVData.h"
#include "formats/rtf/RTFWriter.h"
#include "platform/Exception.h"
#include "platform/FailureReason.h"
#include "platform/CodePage.h"

namespace mvx::app {

// FParagraphs holds at least one paragraph at all times, because InsertText and the header's
// alignment and page break methods call back() unchecked. SelAttributes are left alone, so a
// caller that wants default typing resets them itself.
void TRichMemo::Clear() {
  FParagraphs.assign(1, TParagraph{});
}

void TRichMemo::InsertText(std::string_view Text) {
  while (!Text.empty()) {
    const size_t Break = Text.find('\n');
    const std::string_view Piece = Text.substr(0, Break);
    if (!Piece.empty()) {
      std::vector<TRun>& Runs = FParagraphs.back().Runs;
      // Text typed in an unchanged look joins the last run: "a" then "b" gives one run "ab".
      if (!Runs.empty() && Runs.back().Attributes == SelAttributes)
        Runs.back().Text += Piece;
      else
        Runs.push_back(TRun{SelAttributes, std::string(Piece)});
    }
    // npos + 1 wraps to 0, so without this exit the loop would remove nothing and never end.
    if (Break == std::string_view::npos)
      break;
    // The alignment carries over but PageBreak starts false, so one page break does not spread to
    // the following paragraphs.
    FParagraphs.push_back(TParagraph{FParagraphs.back().Alignment, {}});
    Text.remove_prefix(Break + 1);
  }
}

std::vector<std::string> TRichMemo::Lines() const {
  std::vector<std::string> Result;
  for (const TParagraph& Paragraph : FParagraphs) {
    std::string Line;
    for (const TRun& Run : Paragraph.Runs)
      Line += Run.Text;
    Result.push_back(std::move(Line));
  }
  return Result;
}

void TRichMemo::SetLines(const std::vector<std::string>& Lines) {
  Clear();
  for (size_t I = 0; I < Lines.size(); ++I) {
    // Breaks go between lines, so two lines give two paragraphs and an empty list leaves the
    // single empty one.
    if (I > 0)
      InsertText("\n");
    InsertText(Lines[I]);
  }
}

bool TRichMemo::SaveRTF(const std::string& FileName) const {
  try {
    TMVStyle Sheet;
    // Both lists start empty so that style numbers can be computed: a look's index in Looks is its
    // text style number.
    Sheet.TextStyles().Clear();
    Sheet.ParaStyles().Clear();
    // One text style per look and one paragraph style per alignment, all Unicode.
    std::vector<TAttributes> Looks;
    auto TextStyle = [&](const TAttributes& Look) {
      for (size_t I = 0; I < Looks.size(); ++I)
        if (Looks[I] == Look)
          return int32_t(I);
      Looks.push_back(Look);
      TFontInfo& Font = *Sheet.TextStyles().Add();
      Font.SetFontName(Look.FontName);
      Font.SetSize(Look.Size > 0 ? Look.Size : 10);
      Font.SetColor(Look.Color);
      TFontStyles Styles;
      if (Look.Bold)
        Styles.Include(fsBold);
      if (Look.Italic)
        Styles.Include(fsItalic);
      if (Look.Underline)
        Styles.Include(fsUnderline);
      Font.SetStyle(Styles);
      Font.SetUnicode(true);
      return int32_t(Looks.size() - 1);
    };
    TextStyle(SelAttributes);
    // The order must match TAlignment, whose value is used below as the paragraph style number:
    // taCenter is 2, the third style added.
    static const TMVAlignment Alignments[] = {mvaLeft, mvaRight, mvaCenter};
    for (TMVAlignment Alignment : Alignments)
      Sheet.ParaStyles().Add()->SetAlignment(Alignment);
    TMVStandaloneData Document(&Sheet);
    for (const TParagraph& Paragraph : FParagraphs) {
      const int32_t ParaNo = int32_t(Paragraph.Alignment);
      const int32_t FirstItem = Document.GetItemCount();
      // A paragraph without runs still needs an item, or blank lines would vanish from the RTF.
      if (Paragraph.Runs.empty()) {
        Document.AddTextW(u"", TextStyle(SelAttributes), ParaNo, int32_t(0));
      } else {
        bool First = true;
        for (const TRun& Run : Paragraph.Runs) {
          // Only the first run carries the paragraph style; -1 keeps later runs in the same
          // paragraph. Three runs in a centred paragraph get 2, -1, -1.
          Document.AddTextW(Utf8ToWide(Run.Text), TextStyle(Run.Attributes), First ? ParaNo : -1,
                            int32_t(0));
          First = false;
        }
      }
      if (Paragraph.PageBreak && FirstItem > 0)
        Document.SetPageBreakAt(FirstItem, true);
    }
    return mvx::SaveRTFToFile(Document, FileName, false, TMVRTFWriteSettings{});
  } catch (const Exception& Error) {
    mvx::RecordFailureReason(Error.Message());
  } catch (const std::exception& Error) {
    mvx::RecordFailureReason(Error.what());
  }
  return false;
}

}  // namespace mvx::app
