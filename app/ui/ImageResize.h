// TfResize: the picture resize dialog. The user chooses a new pixel size and a resampling
// filter, with the original and a preview of the result side by side; the caller resamples its
// own picture with the choice.
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pictures/Resample.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace mvx::app {

// Results of more pixels than this are refused: sizes up to 32767 x 32767 would need gigabytes.
inline constexpr int64_t MaxResizePixels = 100'000'000;

// A zoomable picture view over a chessboard: "Auto Fit" scales the picture into the view, else
// the zoom (per cent) applies and the wheel changes it. Drawn without smoothing.
class TResizeView : public QWidget {
  Q_OBJECT

public:
  explicit TResizeView(QWidget* Parent = nullptr);

  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& Picture);
  bool AutoFit() const { return FAutoFit; }
  void SetAutoFit(bool Value);
  // The zoom in per cent; in "Auto Fit" the zoom the fitting gives.
  double Zoom() const;
  void SetZoom(double Percent);
  // Mouse zooming (the wheel) is allowed.
  bool MouseZoom() const { return FMouseZoom; }
  void SetMouseZoom(bool Value);

  // The zoom changed by the wheel; the mouse moved over the view.
  std::function<void()> OnZoomChanged;
  std::function<void()> OnMouseMoved;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  QImage FPicture;
  bool FAutoFit = true;
  bool FMouseZoom = false;
  double FZoom = 100.0;
};

// The dialog is made once and reused; each showing starts from the caller's picture, its size
// and the filter "None". Width and height boxes take 1..32767 (their buttons step by 10);
// while "Maintain aspect ratio" is checked each box follows the other, rounding halves to even.
class TfResize : public QDialog {
  Q_OBJECT

public:
  explicit TfResize(QWidget* Parent = nullptr);

  // Runs the dialog over Picture: on OK with a width and a height above 0 and at most
  // MaxResizePixels pixels, Picture is resampled with the chosen filter and true is answered.
  // Sizes that are 0 or no number change nothing; a size over the limit is refused with a
  // message. BarColor colours the group boxes.
  bool Execute(QImage& Picture, const QColor& BarColor = QColor(230, 230, 230));
  // Runs the prepared dialog in place of its modal loop (tests set it); answers the result.
  std::function<int(TfResize& Dialog)> RunModal;

  // The boxes read as whole numbers, 0 when they are none.
  int32_t ChosenWidth() const;
  int32_t ChosenHeight() const;
  TResampleFilter ChosenFilter() const;

  // The steps the controls run.
  void ResetBtnClick();
  void PreviewClick();

  // The controls, named as on the form.
  TResizeView *ImageEnView1 = nullptr, *ImageEnView2 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QToolButton *UpDown1Up = nullptr, *UpDown1Down = nullptr, *UpDown2Up = nullptr,
              *UpDown2Down = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton *ResetBtn = nullptr, *PeviewButton = nullptr, *Button1 = nullptr, *Button2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* SpeedButtonLockPreview = nullptr;
  QRadioButton *ViewZoom = nullptr, *ViewAutoFit = nullptr;

private:
  void FormActivate();
  void Edit1Change();
  void Edit2Change();
  void Step(QLineEdit* Box, int Delta);
  void SpinReleased();
  void ViewRadioGroupClick();
  void ShowZoomCaption(const TResizeView& View);
  // Shows the refusal of a size over the limit; true when the size may be made.
  bool SizeAllowed(int32_t Width, int32_t Height);
  void ReportNoMemory();

  QImage FSource;  // the caller's picture
  int32_t FOriginalWidth = 0, FOriginalHeight = 0;
  bool FUpdating = false;  // a box is being set by the other: it does not answer back
  QColor FBarColor;
  std::vector<QGroupBox*> FGroups;
};

}  // namespace mvx::app
