// Shared by the viewer suites: a style sheet in the fixed-metrics test font (7 pixels a
// character, 12 a line) with a hyperlink style, and the document painted directly.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/MarrowView.h"
#include "engine/model/MVStyle.h"
#include "platform/controls/HeadlessHost.h"
#include "tests/support/HeadlessViewer.h"

namespace mvx::viewertest {

inline constexpr int32_t LineHeight = 12;
inline constexpr int32_t JumpStyle = 1;

// Every text style in the test font, black; style 1 a hyperlink.
void PrepareSheet(TMVStyle& Sheet);
// Count paragraphs of words, enough to need wrapping at a few hundred pixels.
void AddParagraphs(TCustomMarrowView& View, int32_t Count);
// The view's document painted directly at its scroll position, client Width x Height.
QImage PaintDirectly(TCustomMarrowView& View, int32_t Width, int32_t Height);
// A viewer on the prepared sheet, 300 x 200 pixels, in a headless window.
struct TViewerOnSheet : mvx::test::THeadlessViewer {
  TViewerOnSheet() : THeadlessViewer(PrepareSheet) {}
};
// The program's start-up of the views: the editing library's linear positions for the
// window-text messages.
void InstallLinearText();

}  // namespace mvx::viewertest
