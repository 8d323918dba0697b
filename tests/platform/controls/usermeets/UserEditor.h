// (Private to this suite.) The editor as a user meets it: documents written by LibreOffice and
// by pandoc (headings, a bullet list, a table, a picture), read into an editor through the
// engine's one start-up call and the viewer's RTF loading, shown in a real widget and driven
// with the mouse and keys through the window, as Qt delivers a user's input.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/edit/EditMVData.h"
#include "engine/edit/FragmentInsertion.h"
#include "engine/edit/MarrowViewEdit.h"
#include "engine/model/MVMemoryStream.h"
#include "engine/model/MVStyle.h"
#include "formats/Startup.h"
#include "formats/rtf/RTFImport.h"
#include "platform/controls/QtHost.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

// The same document twice: the text every test finds in both.
//   "Heading one" (a heading), "First paragraph with several words in it.", the bullets
//   "Bullet alpha" and "Bullet beta", "Text after the list.", a table whose first cell holds
//   "Merged top" (LibreOffice: spanning both columns) or "Left", "Picture ", a 40 x 30 picture,
//   " here.", "Heading two" and "Last paragraph.".
inline void WritePicture(const std::string& Path) {
  QImage Picture(40, 30, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  Picture.save(QString::fromStdString(Path), "PNG");
}

// LibreOffice's RTF of an HTML page; empty when soffice is missing or made nothing.
inline std::string LibreOfficeDocument() {
  if (FindTool("soffice").empty())
    return {};
  TempDir Dir;
  WritePicture(Dir.File("pic.png"));
  WriteFileBytes(
      Dir.File("doc.html"),
      "<html><body>\n<h1>Heading one</h1>\n<p>First paragraph with several words in it.</p>\n"
      "<ul><li>Bullet alpha</li><li>Bullet beta</li></ul>\n<p>Text after the list.</p>\n"
      "<table border=\"1\"><tr><td colspan=\"2\">Merged top</td></tr>"
      "<tr><td>Left</td><td>Right</td></tr></table>\n"
      "<p>Picture <img src=\"pic.png\" width=\"40\" height=\"30\"> here.</p>\n"
      "<h2>Heading two</h2>\n<p>Last paragraph.</p>\n</body></html>\n");
  // soffice keeps its profile in HOME, which must be writable.
  RunTool({"env", "HOME=" + Dir.Path(), "soffice", "--headless", "--infilter=HTML (StarWriter)",
           "--convert-to", "rtf", "--outdir", Dir.Path(), Dir.File("doc.html")},
          {}, 300);
  return std::filesystem::exists(Dir.File("doc.rtf")) ? ReadFileBytes(Dir.File("doc.rtf"))
                                                      : std::string();
}

// pandoc's RTF of the same text in Markdown; empty when pandoc is missing or failed.
inline std::string PandocDocument() {
  if (FindTool("pandoc").empty())
    return {};
  TempDir Dir;
  WritePicture(Dir.File("pic.png"));
  WriteFileBytes(Dir.File("doc.md"),
                 "# Heading one\n\nFirst paragraph with several words in it.\n\n"
                 "- Bullet alpha\n- Bullet beta\n\nText after the list.\n\n"
                 "| Left | Right |\n|------|-------|\n| one  | two   |\n\n"
                 "Picture ![](pic.png) here.\n\n## Heading two\n\nLast paragraph.\n");
  const ToolResult Run = RunTool({"pandoc", "-s", "-t", "rtf", "--resource-path", Dir.Path(),
                                  Dir.File("doc.md"), "-o", Dir.File("doc.rtf")});
  return Run.ExitCode == 0 ? ReadFileBytes(Dir.File("doc.rtf")) : std::string();
}

// An editor of Width x Height on a style sheet of its own that the RTF fills, shown, active
// and focused, its caret not blinking (every picture taken shows it).
class TUserEditor {
public:
  TUserEditor(const std::string& Rtf, int32_t Width = 560, int32_t Height = 320) {
    mvx::RegisterEngineAndFormats();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    Editor.SetStyle(&Sheet);
    Editor.SetBounds(0, 0, Width, Height);
    Host = std::make_unique<TQtControlHost>(Editor);
    Host->Widget().resize(Width, Height);
    // Keep what the file says: its styles and its Unicode text.
    if (auto* Settings = dynamic_cast<TMVRTFImportSettings*>(Editor.RTFReadProperties())) {
      Settings->SetUnicodeMode(mvruMixed);
      Settings->SetTextStyleMode(mvrsAddIfNeeded);
      Settings->SetParaStyleMode(mvrsAddIfNeeded);
    }
    TMVMemoryStream In;
    In.WriteString(Rtf);
    In.SetPosition(0);
    Loaded = Editor.LoadRTFFromStream(In);
    Host->Widget().show();
    Host->Widget().activateWindow();
    QTest::qWaitForWindowActive(&Host->Widget());
    Host->Viewport().setFocus();
    Editor.Format();
    QApplication::processEvents();
  }
  ~TUserEditor() { Host.reset(); }
  TUserEditor(const TUserEditor&) = delete;
  TUserEditor& operator=(const TUserEditor&) = delete;

  TMVEditMVData& Data() { return Editor.EditData(); }
  QWidget& Viewport() const { return Host->Viewport(); }
  QWindow& Window() const { return *Host->Widget().windowHandle(); }
  QPoint InWindow(QPoint P) const { return Viewport().mapTo(&Host->Widget(), P); }

  // The first item of the document whose text holds Text; -1 when none does.
  int32_t FindItem(const std::string& Text) {
    for (int32_t I = 0; I < Data().GetItemCount(); ++I)
      if (Data().GetItemStyleNo(I) >= 0 && Data().GetItemTextRaw(I).find(Text) != std::string::npos)
        return I;
    return -1;
  }
  // The first item of a kind (a table, a picture).
  int32_t FindItemOfStyle(int32_t StyleNo) {
    for (int32_t I = 0; I < Data().GetItemCount(); ++I)
      if (Data().GetItemStyleNo(I) == StyleNo)
        return I;
    return -1;
  }

  // The view point of the boundary before character Offs of item ItemNo, where the editor draws
  // its caret there (a pixel to the right, half-way down the caret), learnt by putting the
  // caret there (the view scrolls to it); the caret then goes back to the document's start and
  // the selection is gone, so points are asked for before the mouse acts.
  QPoint PointOf(int32_t ItemNo, int32_t Offs) {
    mvx::PlaceCaret(Data(), TMVItemPos{ItemNo, Offs});
    Data().UpdateCaret(true, true, false);
    const TRect Caret = Editor.CaretRect();
    const int32_t VPos = Editor.VPos();
    mvx::PlaceCaret(Data(), TMVItemPos{0, Data().GetItemStyleNo(0) >= 0 ? 1 : 0});
    Data().UpdateCaret(false, true, false);
    EXPECT_EQ(Editor.VPos(), VPos);
    return QPoint(Caret.Left + 1, (Caret.Top + Caret.Bottom) / 2);
  }

  // The screen's pointer goes there first, as a user's does.
  void Click(QPoint At, Qt::KeyboardModifiers Keys = {}) {
    QCursor::setPos(Viewport().mapToGlobal(At));
    QTest::mouseClick(&Window(), Qt::LeftButton, Keys, InWindow(At));
    QApplication::processEvents();
  }
  void DoubleClick(QPoint At) {
    QCursor::setPos(Viewport().mapToGlobal(At));
    QTest::mouseDClick(&Window(), Qt::LeftButton, {}, InWindow(At));
    QApplication::processEvents();
  }
  static void Key(Qt::Key Which, Qt::KeyboardModifiers Keys = {}) {
    QTest::keyClick(QApplication::focusWidget(), Which, Keys);
    QApplication::processEvents();
  }
  static void Type(const char* Text) {
    QTest::keyClicks(QApplication::focusWidget(), Text);
    QApplication::processEvents();
  }

  QImage Grab() {
    QApplication::processEvents();
    return Viewport().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Where the view with the caret differs from the view without it.
  QRect DrawnCaret() {
    const QImage Shown = Grab();
    Editor.HideCaret();
    const QImage Hidden = Grab();
    Editor.ShowCaret();
    QRect Differing;
    for (int32_t Y = 0; Y < Shown.height(); ++Y)
      for (int32_t X = 0; X < Shown.width(); ++X)
        if (Shown.pixel(X, Y) != Hidden.pixel(X, Y))
          Differing |= QRect(X, Y, 1, 1);
    return Differing;
  }

  TMVStyle Sheet;
  TMarrowViewEdit Editor;
  std::unique_ptr<TQtControlHost> Host;
  bool Loaded = false;
};

}  // namespace mvx::test
