// Shared helpers of the PDF writer tests: writing a document into a temporary folder and
// asking the outside PDF tools about it.
#pragma once

#include <functional>
#include <string>

#include "pdf/PDFDocument.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

// qpdf --check must succeed without any warning (exit code 0; 3 means warnings).
inline ::testing::AssertionResult QpdfAccepts(const std::string& Path,
                                              const std::string& Password = {}) {
  std::vector<std::string> Args = {"qpdf", "--check"};
  if (!Password.empty())
    Args.push_back("--password=" + Password);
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
