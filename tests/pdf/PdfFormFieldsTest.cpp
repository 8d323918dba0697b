// Form fields of a PDF page: the widgets, their appearances and the document's interactive form
// as three independent readers see them (qpdf's JSON form of the file, Poppler's Qt library and
// pdftoppm's pixels), in plain files and in files protected with 40-bit and 128-bit keys.
#include <gtest/gtest.h>

#include <poppler-form.h>
#include <poppler-link.h>
#include <poppler-qt6.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/PDFDocument.h"
#include "pdf/PDFException.h"
#include "pdf/PDFFormFields.h"
#include "pdf/PDFPage.h"
#include "tests/pdf/PdfLinkReader.h"
#include "tests/pdf/PdfTestSupport.h"

using namespace mvx::test;

namespace {

constexpr const char* UserPassword = "user";

struct TProtection {
  const char* Name;
  bool Enabled;
  TPDFKeyLength Length;
};
constexpr TProtection Protections[] = {
    {"plain", false, kl40}, {"40 bits", true, kl40}, {"128 bits", true, kl128}};

// At 96 canvas units an inch a unit is 0.75 points; A4 pages are 842 points high. Rectangles
// below lie on multiples of 4 units, whole points and whole pixels at 96 dpi alike.
void Protect(TPDFDocument& D, const TProtection& Protection) {
  D.SetResolution(96);
  if (!Protection.Enabled)
    return;
  D.SetProtectionEnabled(true);
  D.SetProtectionKeyLength(Protection.Length);
  D.SetOwnerPassword("owner");
  D.SetUserPassword(UserPassword);
}

std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

// ---- qpdf's view of the interactive form ------------------------------------------------------

struct TQpdfField {
  std::string Name;
  std::string Type;
  int64_t Flags = 0;
  std::string Value;  // a name as "/Yes", a text as it is; "" for none
  std::string DefaultValue;
  std::vector<std::string> Choices;
  int32_t Quadding = 0;
  int32_t AnnotationFlags = 0;
  std::string State;   // the appearance state of a check box
  QJsonObject Widget;  // the widget's dictionary
};

struct TQpdfForm {
  bool Read = false;
  std::string Errors;
  bool HasForm = false;
  QJsonObject Form;       // the catalog's /AcroForm dictionary
  QJsonObject Resources;  // its /DR dictionary
  std::vector<TQpdfField> Fields;
  std::function<QJsonValue(const QJsonValue&)> Resolve;  // an indirect reference's value
  // The dictionary of the stream a reference names.
  std::function<QJsonObject(const QJsonValue&)> StreamDictionary;
};

std::string ValueText(const QJsonValue& Value) {
  if (Value.isNull())
    return "";
  return detail::PdfStringOf(Value);
}

TQpdfForm ReadQpdfForm(const std::string& Path, const std::string& Password) {
  TQpdfForm Result;
  std::vector<std::string> Args = {"qpdf", "--json=2", "--json-key=acroform", "--json-key=qpdf"};
  for (const std::string& Arg : QpdfPasswordArgs(Path, Password))
    Args.push_back(Arg);
  Args.push_back(Path);
  const ToolResult Json = RunTool(Args);
  Result.Errors = Json.Errors;
  if (Json.ExitCode != 0)
    return Result;
  const QJsonObject Root = QJsonDocument::fromJson(QByteArray::fromStdString(Json.Output)).object();
  const QJsonObject Objects = Root.value("qpdf").toArray().at(1).toObject();
  Result.Resolve = [Objects](const QJsonValue& Value) {
    return Value.isString() && Value.toString().endsWith(" R")
               ? Objects.value("obj:" + Value.toString()).toObject().value("value")
               : Value;
  };
  Result.StreamDictionary = [Objects](const QJsonValue& Reference) {
    return Objects.value("obj:" + Reference.toString())
        .toObject()
        .value("stream")
        .toObject()
        .value("dict")
        .toObject();
  };
  const QJsonObject AcroForm = Root.value("acroform").toObject();
  Result.HasForm = AcroForm.value("hasacroform").toBool();
  const QJsonObject Trailer = Objects.value("trailer").toObject().value("value").toObject();
  const QJsonObject Catalog = Result.Resolve(Trailer.value("/Root")).toObject();
  Result.Form = Result.Resolve(Catalog.value("/AcroForm")).toObject();
  Result.Resources = Result.Resolve(Result.Form.value("/DR")).toObject();
  for (const QJsonValue Entry : AcroForm.value("fields").toArray()) {
    const QJsonObject F = Entry.toObject();
    TQpdfField Field;
    Field.Name = F.value("fullname").toString().toStdString();
    Field.Type = F.value("fieldtype").toString().toStdString();
    Field.Flags = F.value("fieldflags").toInteger();
    Field.Value = ValueText(F.value("value"));
    Field.DefaultValue = ValueText(F.value("defaultvalue"));
    for (const QJsonValue Choice : F.value("choices").toArray())
      Field.Choices.push_back(Choice.toString().toStdString());
    Field.Quadding = F.value("quadding").toInt();
    const QJsonObject Annotation = F.value("annotation").toObject();
    Field.AnnotationFlags = Annotation.value("annotationflags").toInt();
    Field.State = Annotation.value("appearancestate").toString().toStdString();
    Field.Widget = Result.Resolve(Annotation.value("object")).toObject();
    Result.Fields.push_back(std::move(Field));
  }
  Result.Read = true;
  return Result;
}

// ---- Poppler ----------------------------------------------------------------------------------

std::unique_ptr<Poppler::Document> OpenWithPoppler(const std::string& Path,
                                                   const std::string& Password) {
  std::unique_ptr<Poppler::Document> Document = Poppler::Document::load(
      QString::fromStdString(Path), QByteArray(), QByteArray::fromStdString(Password));
  if (Document && Document->isLocked())
    return nullptr;
  return Document;
}

// A rectangle of a page in points, y upwards, from Poppler's page fractions (y downwards).
struct TPointRect {
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

TPointRect PointsOf(const QRectF& Fraction, const QSizeF& Page) {
  const QRectF R = Fraction.normalized();
  return {R.left() * Page.width(), Page.height() * (1 - R.bottom()), R.right() * Page.width(),
          Page.height() * (1 - R.top())};
}

// The rectangle a canvas rectangle (96 units an inch) stands for on an A4 page.
TPointRect PointsOf(const TRect& Canvas) {
  return {Canvas.Left * 0.75, 842 - Canvas.Bottom * 0.75, Canvas.Right * 0.75,
          842 - Canvas.Top * 0.75};
}

::testing::AssertionResult WithinAPoint(const TPointRect& Read, const TPointRect& Asked) {
  const double Worst =
      std::max({std::fabs(Read.Left - Asked.Left), std::fabs(Read.Bottom - Asked.Bottom),
                std::fabs(Read.Right - Asked.Right), std::fabs(Read.Top - Asked.Top)});
  if (Worst <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "read [" << Read.Left << " " << Read.Bottom << " " << Read.Right << " " << Read.Top
         << "], asked [" << Asked.Left << " " << Asked.Bottom << " " << Asked.Right << " "
         << Asked.Top << "]";
}

// ---- Pixels -----------------------------------------------------------------------------------

QImage RenderFirstPage(const std::string& Path, const std::string& Password,
                       const std::string& Stem) {
  std::vector<std::string> Args = {"pdftoppm", "-r", "96", "-png",       "-f",
                                   "1",        "-l", "1",  "-singlefile"};
  if (!Password.empty()) {
    Args.push_back("-upw");
    Args.push_back(Password);
  }
  Args.push_back(Path);
  Args.push_back(Stem);
  const ToolResult Result = RunTool(Args);
  EXPECT_EQ(Result.ExitCode, 0) << Result.Errors;
  return QImage(QString::fromStdString(Stem + ".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Dark pixels (grey below 128) of the rectangle.
int32_t DarkPixels(const QImage& Image, const QRect& Area) {
  int32_t Count = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      Count += qGray(Image.pixel(X, Y)) < 128 ? 1 : 0;
  return Count;
}

// Rows of the rectangle holding ink, counted as runs of such rows: lines of text.
int32_t InkBands(const QImage& Image, const QRect& Area) {
  int32_t Bands = 0;
  bool InBand = false;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
    const bool Ink = DarkPixels(Image, QRect(Area.left(), Y, Area.width(), 1)) > 0;
    Bands += Ink && !InBand ? 1 : 0;
    InBand = Ink;
  }
  return Bands;
}

QRect PixelsOf(const TRect& Canvas, int Inset) {
  return QRect(QPoint(Canvas.Left + Inset, Canvas.Top + Inset),
               QPoint(Canvas.Right - 1 - Inset, Canvas.Bottom - 1 - Inset));
}

// ---- The fields of the table ------------------------------------------------------------------

enum TKind { kCheckBox, kText, kChoice };

struct TFieldCase {
  const char* Name;
  TRect Rect;  // canvas units
  TKind Kind;
  std::function<void(TPDFPage&, const char*, const TRect&)> Make;
  // What the readers are to find.
  int64_t Flags;
  std::string Value;  // "/Yes" or "/Off" for a check box
  int32_t Quadding;
  std::vector<std::string> Choices;
  int32_t MaxLength;  // -1 for none
};

TPDFEdit& Edit(TPDFPage& P, const char* Name, const TRect& R, const std::string& Text) {
  TPDFEdit& E = P.CreateControl<TPDFEdit>(Name, R);
  E.SetText(Text);
  return E;
}

TPDFComboBox& Combo(TPDFPage& P, const char* Name, const TRect& R) {
  TPDFComboBox& C = P.CreateControl<TPDFComboBox>(Name, R);
  for (const char* Item : {"Red", "Green (light)", "Blue\\"})
    C.Items().Add(Item);
  return C;
}

const std::vector<std::string> Colours = {"Red", "Green (light)", "Blue\\"};

std::vector<TFieldCase> FieldCases() {
  return {
      {"CheckOn",
       {20, 20, 40, 40},
       kCheckBox,
       [](TPDFPage& P, const char* N, const TRect& R) {
         TPDFCheckBox& C = P.CreateControl<TPDFCheckBox>(N, R);
         C.SetChecked(true);
         C.SetReadOnly(true);
       },
       1,
       "/Yes",
       0,
       {},
       -1},
      {"CheckOff",
       {60, 20, 80, 40},
       kCheckBox,
       [](TPDFPage& P, const char* N, const TRect& R) {
         P.CreateControl<TPDFCheckBox>(N, R).SetRequired(true);
       },
       2,
       "/Off",
       0,
       {},
       -1},
      {"TextEmpty",
       {20, 60, 220, 84},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, ""); },
       0,
       "",
       0,
       {},
       -1},
      {"TextPassword",
       {20, 100, 220, 124},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "abc").SetPassword(true); },
       8192,
       "abc",
       0,
       {},
       -1},
      // The same look as the password field's, shown plainly, and its text.
      {"TextStars",
       {20, 140, 220, 164},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "***"); },
       0,
       "***",
       0,
       {},
       -1},
      {"TextPlain",
       {20, 180, 220, 204},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "abc"); },
       0,
       "abc",
       0,
       {},
       -1},
      {"Memo (1)",
       {240, 60, 440, 124},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) {
         Edit(P, N, R, "first line\r\nsecond line").SetMultiline(true);
       },
       4096,
       "first line\r\nsecond line",
       0,
       {},
       -1},
      {"TextCentred",
       {240, 140, 440, 164},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) {
         Edit(P, N, R, "middle").SetJustification(1);
       },
       0,
       "middle",
       1,
       {},
       -1},
      {"TextRight",
       {240, 180, 440, 204},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "end").SetJustification(2); },
       0,
       "end",
       2,
       {},
       -1},
      // Bytes of the field font's code page (1252): a reader gets the characters back.
      {"Text \xFC" "ber", {240, 220, 440, 244}, kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "Gr\xFCn \x80"); }, 0,
       "Gr\u00FCn \u20AC", 0, {}, -1},
      {"TextMaxLength",
       {20, 220, 220, 244},
       kText,
       [](TPDFPage& P, const char* N, const TRect& R) { Edit(P, N, R, "12").SetMaxLength(5); },
       0,
       "12",
       0,
       {},
       5},
      {"ComboItems",
       {20, 260, 220, 284},
       kChoice,
       [](TPDFPage& P, const char* N, const TRect& R) { Combo(P, N, R).SetEditable(false); },
       131072,
       "",
       0,
       Colours,
       -1},
      {"ComboText",
       {20, 300, 220, 324},
       kChoice,
       [](TPDFPage& P, const char* N, const TRect& R) {
         TPDFComboBox& C = Combo(P, N, R);
         C.SetEditable(false);
         C.SetText("Green (light)");
       },
       131072,
       "Green (light)",
       0,
       Colours,
       -1},
      {"ComboEditable",
       {20, 340, 220, 364},
       kChoice,
       [](TPDFPage& P, const char* N, const TRect& R) { Combo(P, N, R).SetText("Purple"); },
       131072 + 262144,
       "Purple",
       0,
       Colours,
       -1},
  };
}

// A name as the readers give it back (UTF-8) from its bytes in code page 1252 (of which the
// names here only use the Latin-1 part).
std::string NameRead(const char* Name) {
  return QString::fromLatin1(Name).toStdString();
}

// The links beside the fields: an address, and page 2 with and without an offset.
struct TLinkCase {
  TRect Rect;
  std::string Uri;
  int32_t PageIndex;  // -1 for the address
  int32_t TopOffset;
  double FitH;  // points
};
const TLinkCase LinkCases[] = {
    {{480, 20, 560, 40}, "http://mvx.example/form?a=(1)", -1, 0, 0},
    {{480, 60, 560, 80}, "", 1, 96, 770},
    {{480, 100, 560, 120}, "", 1, 0, 842},
};

}  // namespace

TEST(PdfFormFields, FieldsAndLinksReadBackInPlainAndProtectedFiles) {
  MVX_REQUIRE_TOOL("qpdf");
  MVX_REQUIRE_TOOL("pdftoppm");
  const std::vector<TFieldCase> Cases = FieldCases();
  for (const TProtection& Protection : Protections) {
    SCOPED_TRACE(Protection.Name);
    const std::string Password = Protection.Enabled ? UserPassword : "";
    TempDir Dir;
    const std::string Path = Dir.File("fields.pdf");
    const std::string Bytes = WritePdf(
        Path, [&](TPDFDocument& D) { Protect(D, Protection); },
        [&](TPDFDocument& D) {
          TPDFPage& P = *D.CurrentPage();
          for (const TFieldCase& Case : Cases)
            Case.Make(P, Case.Name, Case.Rect);
          for (const TLinkCase& Link : LinkCases) {
            if (Link.PageIndex < 0)
              P.SetUrl(Link.Rect, Link.Uri);
            else
              P.SetLinkToPage(Link.Rect, Link.PageIndex, Link.TopOffset);
          }
          D.AddPage();
        });
    EXPECT_EQ(UnwrittenObjects(Bytes), 0);
    // Names, values, items and the default appearance are encrypted like every string.
    for (const char* Plain : {"TextPassword", "Green", "Purple", "Tf 0 0 0 rg"})
      EXPECT_EQ(Bytes.find(Plain) == std::string::npos, Protection.Enabled) << Plain;

    // qpdf: each field's name, type, flags, value and options, in the order they were made.
    const TQpdfForm Form = ReadQpdfForm(Path, Password);
    ASSERT_TRUE(Form.Read) << Form.Errors;
    ASSERT_TRUE(Form.HasForm);
    ASSERT_EQ(Form.Fields.size(), Cases.size());
    for (size_t I = 0; I < Cases.size(); ++I) {
      const TFieldCase& Case = Cases[I];
      const TQpdfField& Field = Form.Fields[I];
      SCOPED_TRACE(Case.Name);
      EXPECT_EQ(Field.Name, NameRead(Case.Name));
      EXPECT_EQ(Field.Type, Case.Kind == kCheckBox ? "/Btn" : Case.Kind == kText ? "/Tx" : "/Ch");
      EXPECT_EQ(Field.Flags, Case.Flags);
      EXPECT_EQ(Field.Value, Case.Value);
      EXPECT_EQ(Field.Choices, Case.Choices);
      EXPECT_EQ(Field.Quadding, Case.Quadding);
      EXPECT_EQ(Field.AnnotationFlags, 4);  // printed
      // Each appearance is drawn at the field's size in points: a viewer shows it unstretched,
      // its text at the size the default appearance gives.
      const QJsonObject Appearances =
          Form.Resolve(Field.Widget.value("/AP")).toObject().value("/N").toObject();
      const QJsonArray Rect = Form.Resolve(Field.Widget.value("/Rect")).toArray();
      const QJsonArray Wanted = {0, 0, Rect.at(2).toInt() - Rect.at(0).toInt(),
                                 Rect.at(3).toInt() - Rect.at(1).toInt()};
      const auto BoxOf = [&](const QJsonValue& Reference) {
        return Form.StreamDictionary(Reference).value("/BBox").toArray();
      };
      if (Case.Kind == kCheckBox) {
        EXPECT_EQ(BoxOf(Appearances.value("/Yes")), Wanted);
        EXPECT_EQ(BoxOf(Appearances.value("/Off")), Wanted);
      } else {
        EXPECT_EQ(BoxOf(Form.Resolve(Field.Widget.value("/AP")).toObject().value("/N")), Wanted);
      }
      if (Case.Kind == kCheckBox) {
        // Either state has its appearance, so that a viewer can switch it.
        EXPECT_EQ(Field.State, Case.Value);
        const QJsonObject Normal =
            Form.Resolve(Field.Widget.value("/AP")).toObject().value("/N").toObject();
        EXPECT_TRUE(Normal.contains("/Yes") && Normal.contains("/Off"));
        continue;
      }
      EXPECT_EQ(Field.DefaultValue, Case.Value);
      // The default appearance's font is one of the form's resources.
      const std::string Appearance = ValueText(Field.Widget.value("/DA"));
      const size_t FontEnd = Appearance.find(' ');
      ASSERT_EQ(Appearance.rfind('/', 0), 0u) << Appearance;
      const QString FontName = QString::fromStdString(Appearance.substr(0, FontEnd));
      EXPECT_TRUE(Form.Resolve(Form.Resources.value("/Font")).toObject().contains(FontName))
          << Appearance;
      EXPECT_EQ(Appearance.substr(FontEnd), " 8 Tf 0 0 0 rg");
      EXPECT_EQ(Field.Widget.value("/MaxLen").toInt(-1), Case.MaxLength);
    }

    // Poppler: rectangles within a point of those asked, values, states and choices.
    const std::unique_ptr<Poppler::Document> Document = OpenWithPoppler(Path, Password);
    ASSERT_TRUE(Document);
    const std::unique_ptr<Poppler::Page> Page = Document->page(0);
    ASSERT_TRUE(Page);
    const QSizeF Size = Page->pageSizeF();
    std::map<std::string, std::unique_ptr<Poppler::FormField>> Fields;
    for (std::unique_ptr<Poppler::FormField>& Field : Page->formFields())
      Fields[Field->fullyQualifiedName().toStdString()] = std::move(Field);
    ASSERT_EQ(Fields.size(), Cases.size());
    for (const TFieldCase& Case : Cases) {
      SCOPED_TRACE(Case.Name);
      ASSERT_TRUE(Fields.count(NameRead(Case.Name)));
      Poppler::FormField& Field = *Fields.at(NameRead(Case.Name));
      EXPECT_TRUE(WithinAPoint(PointsOf(Field.rect(), Size), PointsOf(Case.Rect)));
      EXPECT_EQ(Field.isReadOnly(), (Case.Flags & 1) != 0);
      switch (Case.Kind) {
      case kCheckBox: {
        ASSERT_EQ(Field.type(), Poppler::FormField::FormButton);
        auto& Button = static_cast<Poppler::FormFieldButton&>(Field);
        EXPECT_EQ(Button.buttonType(), Poppler::FormFieldButton::CheckBox);
        EXPECT_EQ(Button.state(), Case.Value == "/Yes");
        break;
      }
      case kText: {
        ASSERT_EQ(Field.type(), Poppler::FormField::FormText);
        auto& Text = static_cast<Poppler::FormFieldText&>(Field);
        EXPECT_EQ(Text.text().toStdString(), Case.Value);
        EXPECT_EQ(Text.isPassword(), (Case.Flags & 8192) != 0);
        EXPECT_EQ(Text.textType() == Poppler::FormFieldText::Multiline, (Case.Flags & 4096) != 0);
        EXPECT_EQ(Text.maximumLength(), Case.MaxLength);
        const Qt::Alignment Alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        EXPECT_EQ(Text.textAlignment() & Qt::AlignHorizontal_Mask, Alignments[Case.Quadding]);
        break;
      }
      case kChoice: {
        ASSERT_EQ(Field.type(), Poppler::FormField::FormChoice);
        auto& Choice = static_cast<Poppler::FormFieldChoice&>(Field);
        EXPECT_EQ(Choice.choiceType(), Poppler::FormFieldChoice::ComboBox);
        std::vector<std::string> Choices;
        for (const QString& Item : Choice.choices())
          Choices.push_back(Item.toStdString());
        EXPECT_EQ(Choices, Case.Choices);
        EXPECT_EQ(Choice.isEditable(), (Case.Flags & 262144) != 0);
        if (Choice.isEditable()) {
          EXPECT_EQ(Choice.editChoice().toStdString(), Case.Value);
        } else {
          QList<int> Current;
          for (size_t I = 0; I < Case.Choices.size(); ++I)
            if (Case.Choices[I] == Case.Value)
              Current.push_back(int(I));
          EXPECT_EQ(Choice.currentChoices(), Current);
        }
        break;
      }
      }
    }
    std::vector<std::unique_ptr<Poppler::Link>> Links = Page->links();
    ASSERT_EQ(Links.size(), std::size(LinkCases));
    for (size_t I = 0; I < Links.size(); ++I) {
      SCOPED_TRACE("link " + std::to_string(I));
      const TLinkCase& Case = LinkCases[I];
      const Poppler::Link& Link = *Links[I];
      EXPECT_TRUE(WithinAPoint(PointsOf(Link.linkArea(), Size), PointsOf(Case.Rect)));
      if (Case.PageIndex < 0) {
        ASSERT_EQ(Link.linkType(), Poppler::Link::Browse);
        EXPECT_EQ(static_cast<const Poppler::LinkBrowse&>(Link).url().toStdString(), Case.Uri);
        continue;
      }
      ASSERT_EQ(Link.linkType(), Poppler::Link::Goto);
      const Poppler::LinkDestination Target =
          static_cast<const Poppler::LinkGoto&>(Link).destination();
      EXPECT_EQ(Target.pageNumber(), Case.PageIndex + 1);
      EXPECT_TRUE(Target.isChangeTop());
      EXPECT_NEAR(Target.top() * 842, 842 - Case.FitH, 0.5);
    }

    // pdftoppm: the cross inside the checked box only, asterisks in the password field.
    const QImage Image = RenderFirstPage(Path, Password, Dir.File("page"));
    ASSERT_FALSE(Image.isNull());
    const auto RectOf = [&](const char* Name) {
      for (const TFieldCase& Case : Cases)
        if (std::string(Case.Name) == Name)
          return Case.Rect;
      return TRect{};
    };
    EXPECT_GT(DarkPixels(Image, PixelsOf(RectOf("CheckOn"), 3)), 20);
    EXPECT_EQ(DarkPixels(Image, PixelsOf(RectOf("CheckOff"), 3)), 0);
    const QRect PasswordArea = PixelsOf(RectOf("TextPassword"), 2);
    const QImage Shown = Image.copy(PasswordArea);
    EXPECT_GT(DarkPixels(Image, PasswordArea), 0);
    EXPECT_EQ(Shown, Image.copy(PixelsOf(RectOf("TextStars"), 2)));
    EXPECT_NE(Shown, Image.copy(PixelsOf(RectOf("TextPlain"), 2)));
    // Each line of a multi-line field on a line of its own.
    EXPECT_EQ(InkBands(Image, PixelsOf(RectOf("Memo (1)"), 2)), 2);
  }
}

namespace {

// The text of the indirect object whose dictionary holds Key, from "N 0 obj" to "endobj".
std::string ObjectHolding(const std::string& Bytes, const std::string& Key) {
  const size_t At = Bytes.find(Key);
  if (At == std::string::npos)
    return "";
  const size_t Start = Bytes.rfind(" 0 obj", At);
  const size_t End = Bytes.find("endobj", At);
  return Bytes.substr(Start, End - Start);
}

int32_t Occurrences(const std::string& Text, const std::string& What) {
  int32_t Count = 0;
  for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
    ++Count;
  return Count;
}

}  // namespace

// A key may stand only once in a dictionary: the combo box's annotation flags are one entry.
TEST(PdfFormFields, ChoiceFieldsWriteTheirFlagsOnce) {
  TempDir Dir;
  const std::string Bytes = WritePdf(
      Dir.File("choice.pdf"), [](TPDFDocument& D) { D.SetResolution(96); },
      [](TPDFDocument& D) {
        TPDFComboBox& C =
            D.CurrentPage()->CreateControl<TPDFComboBox>("Combo", TRect{0, 0, 80, 20});
        C.Items().Add("One");
        C.SetText("One");
      });
  const std::string Widget = ObjectHolding(Bytes, "/FT /Ch");
  ASSERT_FALSE(Widget.empty());
  EXPECT_EQ(Occurrences(Widget, "\r\n/F "), 1) << Widget;
  EXPECT_EQ(Occurrences(Widget, "\r\n/F 4\r\n"), 1) << Widget;
}

// The form's resources name the fonts that text and choice fields are typed in, each once;
// check boxes add none.
TEST(PdfFormFields, FormResourcesHoldTheFontsFieldsAreTypedIn) {
  MVX_REQUIRE_TOOL("qpdf");
  struct TCase {
    const char* Name;
    std::function<void(TPDFPage&)> Make;
    std::vector<std::string> Fonts;  // the resource names
  };
  const auto Field = [](TPDFPage& P, bool Choice, const char* Font, const char* Name) {
    TPDFControl& C =
        Choice ? static_cast<TPDFControl&>(P.CreateControl<TPDFComboBox>(Name, TRect{0, 0, 80, 20}))
               : P.CreateControl<TPDFEdit>(Name, TRect{0, 40, 80, 60});
    C.Font().SetName(Font);
  };
  const TCase Cases[] = {
      {"check boxes only",
       [](TPDFPage& P) {
         P.CreateControl<TPDFCheckBox>("A", TRect{0, 0, 16, 16}).SetCaption("caption");
         P.CreateControl<TPDFCheckBox>("B", TRect{0, 20, 16, 36}).SetChecked(true);
       },
       {}},
      {"one font twice",
       [&](TPDFPage& P) {
         Field(P, false, "Arial", "A");
         Field(P, true, "Arial", "B");
         P.CreateControl<TPDFCheckBox>("C", TRect{0, 80, 16, 96});
       },
       {"/F0"}},
      {"two fonts",
       [&](TPDFPage& P) {
         Field(P, false, "Courier New", "A");
         Field(P, true, "Times New Roman", "B");
       },
       {"/F4", "/F8"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TempDir Dir;
    const std::string Path = Dir.File("resources.pdf");
    WritePdf(
        Path, [](TPDFDocument& D) { D.SetResolution(96); },
        [&](TPDFDocument& D) { Case.Make(*D.CurrentPage()); });
    const TQpdfForm Form = ReadQpdfForm(Path, "");
    ASSERT_TRUE(Form.Read) << Form.Errors;
    ASSERT_TRUE(Form.HasForm);
    std::vector<std::string> Fonts;
    for (const QString& Key : Form.Resolve(Form.Resources.value("/Font")).toObject().keys())
      Fonts.push_back(Key.toStdString());
    EXPECT_EQ(Fonts, Case.Fonts);
  }
}

// Without fields a file has no interactive form; a writer that made one forgets it with the
// document, and each document lists only its own fields.
TEST(PdfFormFields, OnlyDocumentsWithFieldsHaveAForm) {
  MVX_REQUIRE_TOOL("qpdf");
  TempDir Dir;
  TPDFDocument D;
  D.SetResolution(96);
  const auto Write = [&](const std::string& Name, const std::vector<std::string>& Fields) {
    const std::string Path = Dir.File(Name);
    D.SetFileName(Path);
    D.StartDocument();
    int32_t Top = 0;
    for (const std::string& Field : Fields) {
      D.CurrentPage()->CreateControl<TPDFEdit>(Field, TRect{0, Top, 80, Top + 20});
      Top += 40;
    }
    D.FinishDocument();
    EXPECT_TRUE(QpdfAccepts(Path));
    return Path;
  };
  struct TCase {
    const char* File;
    std::vector<std::string> Fields;
  };
  const TCase Cases[] = {
      {"none.pdf", {}},
      {"two.pdf", {"First", "Second"}},
      {"after.pdf", {}},
      {"third.pdf", {"Third"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    const std::string Path = Write(Case.File, Case.Fields);
    const std::string Bytes = ReadFileBytes(Path);
    EXPECT_EQ(Bytes.find("/AcroForm") != std::string::npos, !Case.Fields.empty());
    EXPECT_EQ(Bytes.find("/DR ") != std::string::npos, !Case.Fields.empty());
    EXPECT_EQ(UnwrittenObjects(Bytes), 0);
    const TQpdfForm Form = ReadQpdfForm(Path, "");
    ASSERT_TRUE(Form.Read) << Form.Errors;
    EXPECT_EQ(Form.HasForm, !Case.Fields.empty());
    std::vector<std::string> Names;
    for (const TQpdfField& Field : Form.Fields)
      Names.push_back(Field.Name);
    EXPECT_EQ(Names, Case.Fields);
  }
}

// Fields on several pages, whether each page is written when the next begins or all at the
// end: every field listed with its page, every number handed out written.
TEST(PdfFormFields, FieldsOfEveryPageInBothWritingModes) {
  MVX_REQUIRE_TOOL("qpdf");
  for (bool OnePass : {false, true}) {
    SCOPED_TRACE(OnePass ? "one pass" : "two passes");
    TempDir Dir;
    const std::string Path = Dir.File("pages.pdf");
    const std::string Bytes = WritePdf(
        Path,
        [&](TPDFDocument& D) {
          D.SetResolution(96);
          D.SetOnePass(OnePass);
          D.SetCompression(ctFlate);
        },
        [](TPDFDocument& D) {
          D.CurrentPage()->CreateControl<TPDFCheckBox>("Box1", TRect{0, 0, 16, 16});
          D.CurrentPage()->SetLinkToPage(TRect{0, 40, 80, 60}, 2, 0);
          D.AddPage();
          D.CurrentPage()->CreateControl<TPDFEdit>("Text2", TRect{0, 0, 80, 20}).SetText("x");
          D.AddPage();
          D.CurrentPage()->CreateControl<TPDFComboBox>("Combo3", TRect{0, 0, 80, 20});
        });
    EXPECT_EQ(UnwrittenObjects(Bytes), 0);
    const TQpdfForm Form = ReadQpdfForm(Path, "");
    ASSERT_TRUE(Form.Read) << Form.Errors;
    ASSERT_EQ(Form.Fields.size(), 3u);
    EXPECT_EQ(Form.Fields[0].Name, "Box1");
    EXPECT_EQ(Form.Fields[1].Name, "Text2");
    EXPECT_EQ(Form.Fields[2].Name, "Combo3");
    const std::unique_ptr<Poppler::Document> Document = OpenWithPoppler(Path, "");
    ASSERT_TRUE(Document);
    for (int Page = 0; Page < 3; ++Page)
      EXPECT_EQ(Document->page(Page)->formFields().size(), 1u) << Page;
  }
}

// What a user types into a field needs glyphs the page's text never showed: the fonts of
// fields are embedded whole whatever the document's embedding style (or, when it embeds
// nothing, not at all), while the page's own fonts keep to the style. The check box's cross
// is the standard ZapfDingbats font even when the others are system fonts.
TEST(PdfFormFields, FieldFontsAreEmbeddedWhole) {
  MVX_REQUIRE_TOOL("pdffonts");
  struct TCase {
    const char* Name;
    TPDFFontEmbeddingType Style;
    const char* FieldFont;  // pdffonts' "emb sub" of the field font
    const char* PageFont;   // and of the page's font
  };
  const TCase Cases[] = {
      {"used glyphs", fetUsedGlyphsOnly, "yes no", "yes yes"},
      {"character set", fetFullCharset, "yes no", "yes yes"},
      {"whole fonts", fetFullFont, "yes no", "yes no"},
      {"not embedded", fetNotEmbed, "no no", "no no"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TempDir Dir;
    const std::string Path = Dir.File("fonts.pdf");
    WritePdf(
        Path,
        [&](TPDFDocument& D) {
          D.SetResolution(96);
          D.SetUseStandardFonts(false);
          D.SetEmbeddingStyle(Case.Style);
        },
        [](TPDFDocument& D) {
          TPDFPage& P = *D.CurrentPage();
          P.SetActiveFont("DejaVu Sans", {}, 0, 12);
          P.BeginText();
          P.TextOut(100, 100, 0, "page");
          P.EndText();
          TPDFEdit& E = P.CreateControl<TPDFEdit>("Text", TRect{0, 0, 80, 20});
          E.Font().SetName("DejaVu Serif");
          E.SetText("a");
          P.CreateControl<TPDFCheckBox>("Box", TRect{0, 40, 16, 56}).SetChecked(true);
        });
    const ToolResult Fonts = RunTool({"pdffonts", Path});
    ASSERT_EQ(Fonts.ExitCode, 0) << Fonts.Errors;
    std::map<std::string, std::string> Embedding;  // name without a subset tag: "emb sub"
    std::istringstream Lines(Fonts.Output);
    std::string Line;
    while (std::getline(Lines, Line)) {
      // The name fills the first 37 columns; type, encoding, emb, sub, uni, object and
      // generation follow.
      if (Line.size() < 37)
        continue;
      std::istringstream Words(Line.substr(37));
      std::vector<std::string> W;
      for (std::string Word; Words >> Word;)
        W.push_back(Word);
      if (W.size() < 6 || (W[W.size() - 4] != "yes" && W[W.size() - 4] != "no"))
        continue;
      std::string Name = Line.substr(0, Line.find_last_not_of(' ', 36) + 1);
      if (Name.size() > 7 && Name[6] == '+')
        Name = Name.substr(7);
      Embedding[Name] = W[W.size() - 5] + " " + W[W.size() - 4];
    }
    EXPECT_EQ(Embedding["DejaVu Serif"], Case.FieldFont) << Fonts.Output;
    EXPECT_EQ(Embedding["DejaVu Sans"], Case.PageFont) << Fonts.Output;
    EXPECT_EQ(Embedding["ZapfDingbats"], "no no") << Fonts.Output;
  }
}

TEST(PdfFormFields, RefusalsLeaveTheFieldAsItWas) {
  TempDir Dir;
  WritePdf(Dir.File("refused.pdf"), {}, [](TPDFDocument& D) {
    TPDFEdit& Edit = D.CurrentPage()->CreateControl<TPDFEdit>("Edit", TRect{0, 0, 80, 20});
    EXPECT_EQ(MessageOf([&] { Edit.Font().SetSize(-1); }), "Cannot set negative size");
    EXPECT_EQ(Edit.Font().Size(), 8);
    Edit.Font().SetSize(0);
    const std::function<void()> Orphans[] = {
        [] { TPDFCheckBox Box(nullptr, "Box"); },
        [] { TPDFEdit Text(nullptr, "Text"); },
        [] { TPDFComboBox Combo(nullptr, "Combo"); },
    };
    for (const auto& Orphan : Orphans)
      EXPECT_EQ(MessageOf(Orphan), "Annotation must have TPDFPage as owner");
    EXPECT_EQ(D.AcroForm().Controls().Count(), 1);
    EXPECT_EQ(D.CurrentPage()->AnnotationCount(), 1);
  });
}
