// Pictures of a chart: BMP and JPEG bytes of its pixels, and Windows metafiles recorded from
// its drawing.
#pragma once

#include <QImage>

#include <string>

class QWidget;

namespace mvx::app {

// A 24-bit BMP file of Picture, made by TBitmap.
std::string PictureToBMP(const QImage& Picture);
// A JPEG of Picture at Quality (1..100), made by TJPEGImage from a 24-bit bitmap.
std::string PictureToJPEG(const QImage& Picture, int Quality);
// The widget's drawing recorded into a metafile of its size: EMF bytes, or a placeable WMF
// when Wmf is set.
std::string ChartToMetafile(QWidget& View, bool Wmf);

}  // namespace mvx::app
