// TEMWParser: turns the enhanced metafile recorded on a page's canvas into content lines of
// that page, drawing through the page's canvas-coordinate operations.
//
// FIXME: the records are not converted yet; Execute leaves the page as it is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

class TMetafile;
class TPDFPage;

class TEMWParser {
public:
  // Borrows the page, which outlives the parser.
  explicit TEMWParser(TPDFPage& Page);
  ~TEMWParser();
  TEMWParser(const TEMWParser&) = delete;
  TEMWParser& operator=(const TEMWParser&) = delete;

  // Takes a copy of the metafile's records (saved as EMF).
  void LoadMetafile(TMetafile& Metafile);
  // The recorded bounds' right and bottom edges in canvas units, plus 1:
  // (Round(right x k) + 1, Round(bottom x k) + 1) with k = Resolution / screen pixels per inch.
  // Raises TPDFException "Metafile not loaded" before LoadMetafile.
  void GetMetafileSize(int32_t& Width, int32_t& Height) const;
  // Appends the converted records to the page's content. Raises "Metafile not loaded".
  void Execute();

private:
  TPDFPage& FPage;
  std::string FData;            // the EMF records
  TRect FBounds{0, 0, -1, -1};  // the header's bounds, device units
  double FK = 1;
};
