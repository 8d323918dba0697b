// TPDFDocInfo: the values of a PDF file's document information dictionary.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/Persistent.h"

class TPDFDocInfo : public TPersistent {
public:
  TPDFDocInfo();

  std::string ClassName() const override { return "TPDFDocInfo"; }
  // From another TPDFDocInfo: Creator, CreationDate, Author, Title, Subject and Keywords; the
  // producer stays.
  void Assign(const TPersistent* Source) override;

  const std::string& Author() const { return FAuthor; }
  void SetAuthor(const std::string& Value) { FAuthor = Value; }
  const std::string& Creator() const { return FCreator; }
  void SetCreator(const std::string& Value) { FCreator = Value; }
  const std::string& Keywords() const { return FKeywords; }
  void SetKeywords(const std::string& Value) { FKeywords = Value; }
  const std::string& Subject() const { return FSubject; }
  void SetSubject(const std::string& Value) { FSubject = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  TDateTime CreationDate() const { return FCreationDate; }
  void SetCreationDate(TDateTime Value) { FCreationDate = Value; }
  const std::string& Producer() const { return FProducer; }

  // Object number of the dictionary in the file being written; 0 when idle.
  int32_t ObjectNumber() const { return FObjectNumber; }
  void SetObjectNumber(int32_t Value) { FObjectNumber = Value; }

private:
  std::string FAuthor = "Windows 9x/NT/2000/XP User";
  std::string FCreator = "Ostrivane Software PDF Module";
  std::string FKeywords = "<None>";
  std::string FSubject = "<None>";
  std::string FTitle = "<No Title>";
  TDateTime FCreationDate = 0;
  std::string FProducer = "Ostrivane Software";
  int32_t FObjectNumber = 0;
};

namespace mvx {
// "D:" followed by yyyymmddhhnnss.
std::string PdfDateText(TDateTime Value);
}  // namespace mvx
