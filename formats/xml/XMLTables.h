// Tables in the engine's XML document format: a "table" element among the items with the
// table's properties as attributes, one "row" per row and one "cell" per column slot whose
// children are the cell's items. Tables in cells nest the same way, at most MaxXMLTableDepth
// deep.
#pragma once

#include <cstdint>

class TCustomMVData;
class TXMLTag;
struct TMVXMLItemReader;
struct TMVXMLItemWriter;

namespace mvx {

// Fills Tag (already carrying the common attributes) from table item ItemNo of Data. Raises
// EXMLError for a table nested deeper than MaxXMLTableDepth.
void MVXMLSaveTable(TCustomMVData& Data, int32_t ItemNo, TXMLTag& Tag, TMVXMLItemWriter& Writer);
// Reads a "table" element and adds the table at Index (moved on). A table without usable "rows"
// and "cols" adds nothing; one nested deeper than MaxXMLTableDepth raises EXMLError.
void MVXMLLoadTable(TCustomMVData& Data, const TXMLTag& Tag, TMVXMLItemReader& Reader, int32_t& Index);

}  // namespace mvx
