// The settings of the viewer that shows a document, kept as attributes of the "document" element
// of the engine's XML document format: background, scroll bars, margins and text widths, the
// checkpoint event, the reading direction, and the tab navigation of a viewer or the options
// of an editor.
#pragma once

class TCustomMarrowView;
class TXMLTag;

namespace mvx {

// Writes the viewer's own settings, those written before the document's option switches and
// those written after them. A background picture goes into "backimg.bmp" beside the file with
// SaveImgToFiles (a fixed name that replaces an existing file).
void MVXMLSaveViewSettings(TXMLTag& Element, TCustomMarrowView& View, bool SaveImgToFiles);
void MVXMLSaveViewKindSettings(TXMLTag& Element, const TCustomMarrowView& View);
// Reads any of them into View; a colour that does not convert or a picture file that cannot be
// read raises the platform's error.
void MVXMLLoadViewSettings(const TXMLTag& Element, TCustomMarrowView& View);

}  // namespace mvx
