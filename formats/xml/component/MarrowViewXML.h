// TMarrowViewXML: the non-visual component that saves the document of a viewer or editor as an
// XML file and loads it back, replacing the document or inserting the file's content at the
// caret of an editor.
//
// It owns no format knowledge: it parses and builds XML trees and hands the root element to the
// document routines of formats/xml. What it adds is the choice of root element and encoding,
// the settings it passes on, the "meta" element it keeps between a load and a save, the folder
// of picture files, the insertion as one undoable editing step and its two error messages.
//
// A load or insertion reads the whole file before it changes anything: a file that is refused
// leaves the document, its style sheet, the meta element and BaseFilePath as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/model/ItemInfo.h"
#include "formats/xml/XMLStyles.h"
#include "formats/xml/XMLTree.h"
#include "formats/xml/XMLValues.h"
#include "platform/Color.h"
#include "platform/Exception.h"

class IMVControl;
class TCustomMarrowView;
class TCustomMVData;
class TCustomMVItemInfo;
class TMVEditMVData;
class TMVPrint;
class TStream;
struct TMVXMLLoadOptions;

// "No root element", "Insertion is allowed only in MarrowViewEdit".
MVX_DECLARE_EXCEPTION(EMarrowViewXMLError, Exception);

class TMarrowViewXML;

// Makes the control of a control item from its saved text S (Control left empty: no item).
using TMVXMLComponentLoadControlEvent = std::function<void(
    TMarrowViewXML& Sender, const std::string& S, std::unique_ptr<IMVControl>& Control)>;
// Gives the saved text S of Control.
using TMVXMLComponentSaveControlEvent =
    std::function<void(TMarrowViewXML& Sender, IMVControl& Control, std::string& S)>;
// Fills Node (its name empty until set) for an item of a kind the writer does not know.
using TMVXMLComponentUnknownItemEvent =
    std::function<void(TMarrowViewXML& Sender, TCustomMVData& MVData, int32_t ItemNo,
                       TCustomMVItemInfo& Item, TXMLTag& Node)>;
// Reads an element the reader does not know; may insert an item at ItemNo of MVData.
using TMVXMLComponentUnknownTagEvent = std::function<void(
    TMarrowViewXML& Sender, const TXMLTag& Node, TCustomMVData& MVData, int32_t ItemNo)>;

class TMarrowViewXML {
public:
  TMarrowViewXML();
  ~TMarrowViewXML();
  TMarrowViewXML(const TMarrowViewXML&) = delete;
  TMarrowViewXML& operator=(const TMarrowViewXML&) = delete;

  // --- Properties ---
  // Folder (with its trailing slash) of picture files written or read beside the XML; the file
  // operations set it from the file's absolute name once they succeed.
  std::string BaseFilePath;
  // Passed to the writer for items that name none.
  int32_t DefaultStyleNo = 0;
  int32_t DefaultParaNo = 0;
  TMVVAlign DefaultVAlign = mvvaBaseline;
  TColor DefaultBreakColor = clNone;
  uint8_t DefaultBreakWidth = 1;
  // Name of the encoding in the XML declaration, and of the text conversions.
  std::string Encoding = "windows-1250";
  // Insertion takes the file's background, print settings, and joins styles by this mode.
  bool InsLoadBackground = false;
  bool InsLoadPrint = false;
  TStyleLoadingMode InsStyleLoadingMode = slmMerge;
  // Loading takes the file's background, print settings, string-tag choice, and styles by
  // this mode.
  bool LoadBackground = true;
  bool LoadPrint = false;
  bool LoadTagMode = true;
  TStyleLoadingMode StyleLoadingMode = slmReplace;
  // The document's viewer or editor, and the print component whose settings are saved and
  // loaded; both borrowed (the owner clears them when it frees them).
  TCustomMarrowView* MarrowView = nullptr;
  TMVPrint* MVPrint = nullptr;
  // Name of the root element written and searched (compared without regard to case).
  std::string RootElement = "mvxml";
  bool SaveBackground = true;
  bool SaveImgToFiles = false;  // pictures as files in BaseFilePath instead of inside the XML
  bool SavePrint = false;
  bool SaveLineBreaks = false;
  bool SaveStyleNames = true;
  bool SaveStyles = true;
  bool UseStyleNames = false;
  bool WantTabs = false;  // indent the written XML with tabs
  // Settings for saving a selection; kept for the owner, nothing here reads them.
  bool SaveSelectionBackground = true;
  bool SaveSelectionImgToFiles = false;
  bool SaveSelectionPrint = false;
  bool SaveSelectionStyles = true;

  // --- Events (passed on only when assigned) ---
  TMVXMLComponentLoadControlEvent OnLoadControl;
  TMVXMLComponentSaveControlEvent OnSaveControl;
  TMVXMLComponentUnknownItemEvent OnUnknownItem;
  TMVXMLComponentUnknownTagEvent OnUnknownTag;

  // --- Operations ---
  // Replace MarrowView's document with the file's (nothing without MarrowView). Raise
  // EMarrowViewXMLError "No root element" for a tree without RootElement among its top-level
  // elements, and Exception with the reason for a file that cannot be opened, parsed or read.
  void LoadFromFile(const std::string& FileName);
  void LoadFromStream(TStream& Stream);
  // Insert the file's content at the caret of the editor MarrowView (of its cell editor while
  // a table cell is edited) as one undo step. Raise as the loads, and EMarrowViewXMLError
  // "Insertion is allowed only in MarrowViewEdit" when MarrowView is no editor. An editor that
  // refuses the change (read-only, protected place) changes nothing.
  void InsertFromFile(const std::string& FileName);
  void InsertFromStream(TStream& Stream);
  // Write the whole document under RootElement (meta first, when it holds anything). The file
  // is written to a temporary file renamed over FileName; on failure Exception with the reason
  // and FileName as it was.
  void SaveToFile(const std::string& FileName);
  void SaveToStream(TStream& Stream);

  // The "meta" element of the last file loaded or inserted (empty when it had none); this
  // component's own copy.
  const TXMLTag& Meta() const;

private:
  enum TReadMode { rmReplace, rmInsert };
  // Parses the stream with picture files in Folder, finds the root and replaces or inserts.
  void ReadFromStream(TStream& Stream, const std::string& Folder, TReadMode Mode);
  void ReplaceDocument(const TXMLTag& Root);
  void InsertAtCaret(const TXMLTag& Root);
  static int32_t InsertionIndex(TMVEditMVData& Data);
  void TakeMeta(const TXMLTag& Root);
  void SetLoadEvents(TMVXMLLoadOptions& Options);
  void WriteToStream(TStream& Stream, const std::string& Folder);
  void FillRoot(TXMLTag& Root);

  std::unique_ptr<TXMLTree> FMetaTree;            // owns the meta element
  TXMLTag* FMeta = nullptr;                       // FMetaTree's only child, named "meta"
  std::unique_ptr<TMVXMLImageLists> FImageLists;  // the lists that loaded bullets refer to
};
