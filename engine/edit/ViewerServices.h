// The start-up of the document views: what the viewer asks of the libraries above the layout
// (the editing library's linear character positions for its window-text and selection messages,
// its live-spelling thread) and the animated pictures, installed once for the process. A program that shows views calls it
// before it makes the first one.
#pragma once

namespace mvx {

// Installs the viewer's linear-text and live-spelling services and the picture animators; repeated calls do
// nothing more.
void InstallViewerServices();

}  // namespace mvx
