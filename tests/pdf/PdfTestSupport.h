// Shared helpers of the PDF writer tests: writing a document into a temporary folder and
// asking the outside PDF tools about it.
#pragma once

#include <functional>
#include <string>

#include "pdf/PDFDocument.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

// The qpdf argument that gives it the user password of a protected file: the password is
// written to a file beside the PDF, so that it does not stand on a command line. Nothing for
// an empty password.
inline std::vector<std::string> QpdfPasswordArgs(const std::string& Path,
                                                 const std::string& Password) {
  if (Password.empty())
    return {};
  const std::string File = Path + ".password";
  WriteFileBytes(File, Password);
  return {"--password-file=" + File};
}

// The numbers of the cross-reference table that are free besides entry 0: objects handed a
// number that were never written.
inline int32_t UnwrittenObjects(const std::string& Bytes) {
  const size_t Xref = Bytes.rfind("\r\nxref\r\n");
  if (Xref == std::string::npos)
    return -1;
  int32_t Free = 0;
  for (size_t At = Bytes.find(" f\r\n", Xref); At != std::string::npos;
       At = Bytes.find(" f\r\n", At + 1))
    ++Free;
  return Free - 1;
}

// qpdf --check must succeed without any warning (exit code 0; 3 means warnings).
inline ::testing::AssertionResult QpdfAccepts(const std::string& Path,
                                              const std::string& Password = {}) {
  std::vector<std::string> Args = {"qpdf", "--check"};
  for (const std::string& Arg : QpdfPasswordArgs(Path, Password))
    Args.push_back(Arg);
  Args.push_back(Path);
  const ToolResult Result = RunTool(Args);
  if (Result.ExitCode == 0 && Result.Errors.empty() &&
      Result.Output.find("WARNING") == std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "qpdf --check " << Path << " exit " << Result.ExitCode << "\n"
         << Result.Output << Result.Errors;
}

// Writes a document of one or more pages to Path: Setup runs before StartDocument, Draw after
// it (pages are added there). Every file written this way is checked with qpdf when it is
// installed.
inline std::string WritePdf(const std::string& Path,
                            const std::function<void(TPDFDocument&)>& Setup = {},
                            const std::function<void(TPDFDocument&)>& Draw = {}) {
  TPDFDocument Document;
  Document.SetFileName(Path);
  if (Setup)
    Setup(Document);
  Document.StartDocument();
  if (Draw)
    Draw(Document);
  Document.FinishDocument();
  if (!FindTool("qpdf").empty()) {
    EXPECT_TRUE(QpdfAccepts(Path, Document.UserPassword()));
  }
  return ReadFileBytes(Path);
}

}  // namespace mvx::test
