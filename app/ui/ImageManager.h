// TImageManager: the image manager of the main window's side panel. The user opens a picture,
// views it with zoom, flips, turns, inverts, applies effects and colour adjustments, resizes,
// crops a dragged selection, copies, pastes and saves it; the hint of the view tells the file
// type, the size in pixels, the resolution and the size in inches.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/pictures/ImageEffects.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace mvx::app {

// The picture view: a chessboard behind the picture, drawn at the zoom (per cent) or fitted
// into the view; the left mouse button drags a selection in picture pixels.
class TImageView : public QWidget {
  Q_OBJECT

public:
  explicit TImageView(QWidget* Parent = nullptr);

  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& Picture);
  bool AutoFit() const { return FAutoFit; }
  void SetAutoFit(bool Value);
  // The zoom in per cent; while fitting, the zoom the fitting gives.
  double Zoom() const;
  void SetZoom(double Percent);
  // The selection in picture pixels (empty when there is none).
  QRect Selection() const { return FSelection; }
  void SetSelection(const QRect& Value);
  // The picture pixel under a point of the view, and back.
  QPointF ToPicture(const QPointF& Point) const;
  QPointF FromPicture(const QPointF& Point) const;

  // After a drag ends.
  std::function<void()> OnSelectionChanged;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  QPoint ClampedPixel(const QPointF& ViewPoint) const;

  QImage FPicture;
  bool FAutoFit = false;
  double FZoom = 100.0;
  QRect FSelection;
  bool FDragging = false;
  QPoint FAnchor;
};

class TImageManager : public QWidget {
  Q_OBJECT

public:
  explicit TImageManager(QWidget* Parent = nullptr);

  // Loads FileName into a new picture; on success it replaces the view's picture, FileName is
  // remembered and true is answered. A failure keeps the picture and says which file failed and
  // why.
  bool LoadFile(const std::string& FileName);
  // Saves the picture under FileName, the format by the extension; Os2 writes an OS/2 bitmap.
  // A failure says which file and why; the old file stays.
  bool SaveFile(const std::string& FileName, bool Os2 = false);

  const QImage& Picture() const { return ImageEnView1->Picture(); }
  // Sets the picture (for paste and the callers' own pictures): type "", resolution 96.
  void SetPicture(const QImage& Picture, const QString& FileType = {}, int Dpi = 0);
  const std::string& ImageFileName() const { return FImageFileName; }
  // The hint of the view: four lines joined by "\n\r".
  QString ImageInfo() const;
  // The folder the open and save dialogs start in (the document folder).
  std::function<std::string()> DocumentFolder;

  // The command handlers, named after the controls.
  void bsSkinSpeedButton5Click();   // Open
  void bsSkinSpeedButton6Click();   // Save
  void bsSkinSpeedButton7Click();   // Flip vertical
  void bsSkinSpeedButton8Click();   // Flip horizontal
  void bsSkinSpeedButton9Click();   // Rotate 90 degrees (anticlockwise)
  void bsSkinSpeedButton10Click();  // Invert
  void bsSkinSpeedButton11Click();  // Effects
  void bsSkinSpeedButton12Click();  // Adjust color
  void bsSkinSpeedButton13Click();  // Resize
  void bsSkinSpeedButton14Click();  // Copy
  void bsSkinSpeedButton15Click();  // Paste
  void bsSkinSpeedButton18Click();  // Erase
  void TrackBar5Change();
  void cb4Click();
  void bsSkinStdLabel8Click();
  void Crop1Click();
  void SelectNone1Click();
  void UpdateImageInfo();

  // Hooks in place of the dialogs (tests and the main window set them). AskOpenName and
  // AskSaveName answer a file name, or "" for a cancel; AskSaveName's Os2 is set when the OS/2
  // bitmap filter was chosen. RunEffects and RunAdjust answer a preview dialog's result.
  std::function<std::string()> AskOpenName;
  std::function<std::string(const std::string& Proposed, bool& Os2)> AskSaveName;
  std::function<int(QDialog& Dialog)> RunModal;
  // Resizes the picture through the resize dialog; true when it changed.
  std::function<bool(QImage& Picture)> ResizePicture;
  // "Erase" empties the view, then calls this (the main window toggles its panel).
  std::function<void()> OnErase;

  // The controls, named as on the form.
  QToolButton *bsSkinSpeedButton5 = nullptr, *bsSkinSpeedButton6 = nullptr,
              *bsSkinSpeedButton7 = nullptr, *bsSkinSpeedButton8 = nullptr,
              *bsSkinSpeedButton9 = nullptr, *bsSkinSpeedButton10 = nullptr,
              *bsSkinSpeedButton11 = nullptr, *bsSkinSpeedButton12 = nullptr,
              *bsSkinSpeedButton13 = nullptr, *bsSkinSpeedButton14 = nullptr,
              *bsSkinSpeedButton15 = nullptr, *bsSkinSpeedButton18 = nullptr;
  QSlider* TrackBar5 = nullptr;
  QCheckBox* cb4 = nullptr;
  QLabel *bsSkinStdLabel6 = nullptr, *bsSkinStdLabel7 = nullptr, *bsSkinStdLabel8 = nullptr;
  TImageView* ImageEnView1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *Crop1 = nullptr, *SelectNone1 = nullptr;

private:
  std::string Folder() const;
  void Report(const QString& Text);
  // Replaces the picture after an operation and refreshes the hint.
  void Replace(const QImage& Picture);

  std::string FImageFileName;
  QString FFileType;
  int FDpi = 96;
};

// The "Effects" preview dialog: an effect from a list, the picture and the result side by side.
class TEffectsDialog : public QDialog {
  Q_OBJECT

public:
  TEffectsDialog(const QImage& Picture, QWidget* Parent = nullptr);
  QComboBox* EffectBox = nullptr;
  TImageEffect Effect() const;
  QImage Result() const;

private:
  void Preview();
  QImage FPicture;
  QLabel* FPreview = nullptr;
};

// The "Adjust color" preview dialog: five sliders and the result.
class TAdjustDialog : public QDialog {
  Q_OBJECT

public:
  TAdjustDialog(const QImage& Picture, QWidget* Parent = nullptr);
  // Brightness, contrast, saturation (-100..100), hue (-180..180), gamma in tenths (1..50).
  QSlider *Brightness = nullptr, *Contrast = nullptr, *Saturation = nullptr, *Hue = nullptr,
          *Gamma = nullptr;
  TColorAdjustment Adjustment() const;
  QImage Result() const;

private:
  void Preview();
  QImage FPicture;
  QLabel* FPreview = nullptr;
};

}  // namespace mvx::app
