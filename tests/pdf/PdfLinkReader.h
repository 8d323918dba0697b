// The link annotations of a written PDF as qpdf reads them (its JSON form of the file): where
// each lies and what it opens. Shared by the writer's tests and the document tool's.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace mvx::test {

struct TPdfLink {
  int32_t Page = 0;  // the page it lies on, from 1
  // The rectangle in points, y upwards.
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
  std::string Uri;       // what a URI action opens
  int32_t GoToPage = 0;  // the page a go-to action opens, from 1; 0 for none
  double FitH = 0;       // and the top of the window there
};

struct TPdfLinks {
  bool Read = false;  // qpdf read the file
  std::string Errors;
  std::vector<TPdfLink> Links;  // page by page, in each page's order
};

namespace detail {

// A qpdf string: "u:" text or "b:" hexadecimal bytes.
inline std::string PdfStringOf(const QJsonValue& Value) {
  const std::string Text = Value.toString().toStdString();
  if (Text.rfind("u:", 0) == 0)
    return Text.substr(2);
  if (Text.rfind("b:", 0) == 0)
    return QByteArray::fromHex(QByteArray::fromStdString(Text.substr(2))).toStdString();
  return Text;
}

}  // namespace detail

// Password: the user password of a protected file, whose strings qpdf then shows decrypted.
inline TPdfLinks ReadPdfLinks(const std::string& Path, const std::string& Password = {}) {
  TPdfLinks Result;
  std::vector<std::string> Args = {"qpdf", "--json=2", "--json-key=pages", "--json-key=qpdf"};
  for (const std::string& Arg : QpdfPasswordArgs(Path, Password))
    Args.push_back(Arg);
  Args.push_back(Path);
  const ToolResult Json = RunTool(Args);
  Result.Errors = Json.Errors;
  if (Json.ExitCode != 0)
    return Result;
  const QJsonObject Root = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Output)).object();
  const QJsonObject Objects = Root.value("qpdf").toArray().at(1).toObject();
  const auto Resolve = [&](const QJsonValue& Value) {
    return Value.isString() ? Objects.value("obj:" + Value.toString()).toObject().value("value")
                            : Value;
  };
  std::map<std::string, int32_t> PageNumbers;  // "N 0 R" -> page from 1
  const QJsonArray Pages = Root.value("pages").toArray();
  for (qsizetype I = 0; I < Pages.size(); ++I)
    PageNumbers[Pages.at(I).toObject().value("object").toString().toStdString()] = int32_t(I + 1);
  for (qsizetype I = 0; I < Pages.size(); ++I) {
    const QJsonObject Page = Resolve(Pages.at(I).toObject().value("object")).toObject();
    for (const QJsonValue Entry : Resolve(Page.value("/Annots")).toArray()) {
      const QJsonObject Annotation = Resolve(Entry).toObject();
      if (Annotation.value("/Subtype").toString() != "/Link")
        continue;
      TPdfLink Link;
      Link.Page = int32_t(I + 1);
      const QJsonArray Rect = Resolve(Annotation.value("/Rect")).toArray();
      Link.Left = Rect.at(0).toDouble();
      Link.Bottom = Rect.at(1).toDouble();
      Link.Right = Rect.at(2).toDouble();
      Link.Top = Rect.at(3).toDouble();
      const QJsonObject Action = Resolve(Annotation.value("/A")).toObject();
      if (Action.value("/S").toString() == "/URI")
        Link.Uri = detail::PdfStringOf(Action.value("/URI"));
      if (Action.value("/S").toString() == "/GoTo") {
        const QJsonArray Destination = Resolve(Action.value("/D")).toArray();
        const auto Target = PageNumbers.find(Destination.at(0).toString().toStdString());
        Link.GoToPage = Target == PageNumbers.end() ? -1 : Target->second;
        Link.FitH = Destination.at(2).toDouble();
      }
      Result.Links.push_back(Link);
    }
  }
  Result.Read = true;
  return Result;
}

}  // namespace mvx::test
