// Laying the document out for a printer of another resolution than the screen's (printing,
// the print preview, the page breaks) leaves the editor's own layout as it was: a table keeps
// its size on the screen.
#include <gtest/gtest.h>

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "app/preview/NUp.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/tables/TableItem.h"
#include "platform/printing/Printer.h"
#include "tests/app/window/PrinterWindow.h"
#include "tests/app/window/WindowFixture.h"

namespace mvx::test {
namespace {

// A line of text, a 2 x 2 table, a line of text.
const char* TableRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before the table.\\par"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
                       "\\trowd\\trgaph60\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row"
                       "After.\\par}";

TEST(PrintLayout, TheEditorKeepsItsTableAfterAPrinterLayout) {
  struct TCase {
    const char* Name;
    std::function<void(TPrinterWindow&)> Run;
  };
  const std::vector<TCase> Cases = {
      {"view page breaks", [](TPrinterWindow& W) { W->ViewPageBreaks1Click(); }},
      {"printing",
       [](TPrinterWindow& W) {
         W->RunPrintDialog = [](QWidget&) { return int(QDialog::Accepted); };
         ASSERT_TRUE(W->btnPrintClick());
       }},
      {"print preview",
       [](TPrinterWindow& W) {
         W->RunNUpWindow = [](mvx::app::TNUp&) { return 0; };
         W->NUpPrintClick();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A letter page at 600 pixels an inch.
    TMVFakePrinter Printer(600, 600, 5100, 6600, 150, 150);
    TPrinterWindow W(Printer);
    TMVMemoryStream In;
    In.WriteString(TableRtf);
    In.SetPosition(0);
    ASSERT_TRUE(W.Editor().LoadRTFFromStream(In));
    W.Editor().Format();
    TCustomMVData& Data = W.Editor().EditData();
    TMVTableItemInfo* Table = nullptr;
    for (int32_t I = 0; I < Data.GetItemCount(); ++I)
      if (auto* Item = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I)))
        Table = Item;
    ASSERT_NE(Table, nullptr);
    const int32_t Height = Table->GetItemHeight(nullptr);
    const int32_t Width = Table->GetItemWidth(nullptr);
    Case.Run(W);
    EXPECT_EQ(Table->GetItemHeight(nullptr), Height);
    EXPECT_EQ(Table->GetItemWidth(nullptr), Width);
  }
}

}  // namespace
}  // namespace mvx::test
