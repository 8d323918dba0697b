// The kinds that the document's event requests name (what a hyperlink is read from, which long
// operation reports progress, which part of an RTF or HTML export asks for extra text), and the
// style-index maps a native-format read keeps at the root for the documents nested in it. The
// requests themselves are operations of TCustomMVData (DocumentEvents.cpp): every document
// passes them to its absolute root, whose control fires its events.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/model/MVList.h"

// Where a hyperlink being read comes from.
enum TMVLoadFormat { mvlfText, mvlfHTML, mvlfRTF, mvlfMVF, mvlfURL, mvlfOther };

// Long operations and their stages, as OnProgress reports them.
enum TMVLongOperation { mvloLoading, mvloConverting };
enum TMVProgressStage { mvpstgStarting, mvpstgRunning, mvpstgEnding };

// The parts of an HTML page and of an RTF document for which the application may give extra
// text.
enum TMVHTMLSaveArea { mv_thms_Head, mv_thms_BodyAttribute, mv_thms_Body, mv_thms_End };
enum TMVRTFSaveArea { mv_rtfs_TextStyle, mv_rtfs_ParaStyle, mv_rtfs_CellProps, mv_rtfs_RowProps, mv_rtfs_Doc };

// The three style-index maps (text, paragraph and list styles) of a native-format read, kept in
// these places of the root document while the read runs so that the documents read inside it
// map into the same styles. Whoever holds the places owns the maps.
struct TMVFReadMaps {
  std::unique_ptr<TMVIntegerList> TextStyles;
  std::unique_ptr<TMVIntegerList> ParaStyles;
  std::unique_ptr<TMVIntegerList> ListStyles;

  void Free() {
    TextStyles.reset();
    ParaStyles.reset();
    ListStyles.reset();
  }
  bool Empty() const { return !TextStyles && !ParaStyles && !ListStyles; }
};
