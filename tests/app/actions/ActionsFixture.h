// (Private to this suite.) The action pack over a real editor on the fixed-metrics test font,
// shown on the offscreen platform, with message boxes answered and recorded, and the document
// written out as a short description that the case tables compare.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/ActionsResource.h"
#include "app/ui/MessageBox.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ItemInfo.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/tables/TableItem.h"
#include "formats/Startup.h"
#include "platform/graphics/Font.h"
#include "tests/support/EditorFixture.h"

namespace mvx::test {

// The document: paragraphs separated by "|", pieces of a paragraph by "/" (text of one look is
// one piece, however many items hold it); a text piece as its text with its style's differences
// from style 0 in brackets first ("[B]" bold, "[I]" italic, "[U]" underline,
// "[s10]" another size, "[^25]" a shift, "[link]" a hyperlink); a paragraph not aligned left
// starts with "<C>", "<R>" or "<J>"; other items as "<line>", "<picture>", "<bullet>",
// a number's marker as its text ("<1.>"), "<table RxC>".
inline std::string Describe(TCustomMarrowViewEdit& Editor) {
  TCustomMVData& Data = Editor.EditData();
  TMVStyle& Sheet = *Editor.Style();
  const TFontInfo& Plain = *Sheet.TextStyles().Items(0);
  std::string Out;
  std::string LastAttrs = "<none>";  // the look of the text item before, in the paragraph
  for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
    const int32_t Style = Data.GetItemStyleNo(I);
    std::string Attrs;
    if (Style >= 0) {
      const TFontInfo& Font = *Sheet.TextStyles().Items(Style);
      if (Font.Style().Contains(fsBold)) Attrs += "B";
      if (Font.Style().Contains(fsItalic)) Attrs += "I";
      if (Font.Style().Contains(fsUnderline)) Attrs += "U";
      if (Font.Size() != Plain.Size()) Attrs += "s" + std::to_string(Font.Size());
      if (Font.VShift() != 0) Attrs += "^" + std::to_string(Font.VShift());
      if (Font.Jump()) Attrs += "link";
    }
    if (Data.StartsParagraphAt(I)) {
      if (I > 0)
        Out += "|";
      switch (Sheet.ParaStyles().Items(Data.GetItemParaNo(I))->Alignment()) {
        case mvaCenter: Out += "<C>"; break;
        case mvaRight: Out += "<R>"; break;
        case mvaJustify: Out += "<J>"; break;
        default: break;
      }
    } else if (Style < 0 || Attrs != LastAttrs)
      Out += "/";
    if (Style >= 0) {
      if (!Attrs.empty() && (Attrs != LastAttrs || Data.StartsParagraphAt(I)))
        Out += "[" + Attrs + "]";
      Out += Data.GetItemTextRaw(I);
      LastAttrs = Attrs;
      continue;
    }
    LastAttrs = "<none>";
    switch (Style) {
      case mvsBreak: Out += "<line>"; break;
      case mvsPicture: Out += "<picture>"; break;
      case mvsListMarker: {
        int32_t ListNo = -1, Level = 0, StartFrom = 0;
        bool Reset = false;
        Editor.GetListMarkerInfo(I, ListNo, Level, StartFrom, Reset);
        if (Sheet.ListStyles().GetItem(ListNo)->HasNumbering())
          Out += "<" + dynamic_cast<TMVMarkerItemInfo*>(Data.GetItem(I))->DisplayText + ">";
        else
          Out += "<bullet>";
        break;
      }
      case mvsTable: {
        auto* Table = dynamic_cast<TMVTableItemInfo*>(Data.GetItem(I));
        Out += "<table " + std::to_string(Table->GetRowCount()) + "x" + std::to_string(Table->GetColCount()) + ">";
        break;
      }
      default: Out += "<" + std::to_string(Style) + ">"; break;
    }
  }
  return Out;
}

// Runs Answer on the next modal dialog once it shows (then the dialog's own loop goes on).
inline void WhenDialogShows(std::function<void(QWidget& Dialog)> Answer) {
  auto* Poll = new QTimer;
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, [Poll, Answer = std::move(Answer)] {
    QWidget* Dialog = QApplication::activeModalWidget();
    if (Dialog == nullptr)
      return;
    Poll->stop();
    Poll->deleteLater();
    Answer(*Dialog);
  });
  Poll->start();
}

class ActionsFixture {
public:
  ActionsFixture() : F(480, 300) {
    mvx::RegisterEngineAndFormats();
    Actions.SetEditor(&F.Editor);
    Actions.SetDialogParent(&F.Widget());
    Actions.OnDocumentFileChange = [this](TMarrowViewEdit&, bool IsNew, int Format, const std::string& Name) {
      Changes.push_back({IsNew, Format, Name});
    };
    mvx::app::SetMessageBoxAnswer([this](const QString& Text, const QString& Title) {
      Boxes.push_back({Title.toStdString(), Text.toStdString()});
      return int(QMessageBox::Ok);
    });
  }
  ~ActionsFixture() { mvx::app::SetMessageBoxAnswer(nullptr); }

  void Load(const std::vector<std::string>& Paragraphs) {
    F.SetParagraphs(Paragraphs);
    F.Show();
    F.Editor.SetModified(false);
    Actions.UpdateStates();
  }
  // The selection (or, with Length 0, the caret) as a user's caret move leaves it: the current
  // styles follow.
  void Select(int32_t ItemNo, int32_t Offs, int32_t Length) {
    F.Select(ItemNo, Offs, Length);
    F.Editor.EditData().UpdateCaret(false, false, false);
  }
  // The action triggered as the main window does: its state is up to date first.
  void Trigger(QAction* Action) {
    Actions.UpdateStates();
    Action->trigger();
    QApplication::processEvents();
  }

  struct TChange {
    bool IsNew;
    int Format;
    std::string FileName;
  };
  TEditorFixture F;
  mvx::app::TmvActionsResource Actions;
  std::vector<std::pair<std::string, std::string>> Boxes;  // title, text
  std::vector<TChange> Changes;
};

}  // namespace mvx::test
