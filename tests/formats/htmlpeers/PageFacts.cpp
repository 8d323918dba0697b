/*
 * Reduces two readings of one page to TPageFacts values that can be compared field by field.
 * FactsOfDocument sends a TDocumentWalk over the document's items and, by recursion, into table
 * cells; FactsOfJSON sends a TJSONWalk down the tree of blocks and takes the words from the plain
 * text. Both walks append to a Facts that starts empty, so a walk object serves one page. Words
 * and headings pass through WordsOf on both sides, so case and punctuation cannot make them
 * differ. WordDifference and the stream operators put facts into short text for messages.
 */
#include "PageFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <sstream>

#include "engine/model/CustomMVData.h"
#include "engine/model/FontInfo.h"
#include "engine/model/ListMarkers.h"
#include "engine/model/ListStyles.h"
#include "engine/model/MVStyle.h"
#include "engine/model/PictureItem.h"
#include "engine/tables/TableCell.h"
#include "engine/tables/TableItem.h"
#include "platform/CodePage.h"

namespace mvx::test {

namespace {

// The first word goes in without a space, so the result has no leading blank; an empty list gives
// an empty string.
std::string Joined(const std::vector<std::string>& Words) {
  std::string Text;
  for (const std::string& Word : Words)
    Text += (Text.empty() ? "" : " ") + Word;
  return Text;
}

// --- The imported document ---

class TDocumentWalk {
public:
  explicit TDocumentWalk(const TMVStyle& Style) : FStyle(Style) {}

  // Cell contents come back here through AddTable with TopLevel false, which keeps their
  // paragraphs out of Headings while their words, list items, tables and links still count.
  void Walk(TCustomMVData& Data, bool TopLevel) {
    std::string Paragraph;
    bool AllHeading = true;
    int32_t HeadingSize = 0;
    // Closes the paragraph gathered so far and resets its state. The level follows from the size:
    // for 16 it is (20 - 16) / 2 + 1 = 3. A HeadingSize of 0 means no word was seen, so an empty
    // paragraph adds nothing.
    auto EndParagraph = [&] {
      if (TopLevel && AllHeading && HeadingSize != 0 && !WordsOf(Paragraph).empty())
        Facts.Headings.push_back({(20 - HeadingSize) / 2 + 1, Joined(WordsOf(Paragraph))});
      Paragraph.clear();
      AllHeading = true;
      HeadingSize = 0;
    };
    for (int32_t I = 0; I < Data.GetItemCount(); ++I) {
      // A paragraph ends when the next one starts; the last has no successor, hence the extra
      // EndParagraph after the loop.
      if (Data.StartsParagraphAt(I))
        EndParagraph();
      TCustomMVItemInfo& Item = *Data.GetItem(I);
      // A marker leaves the heading state alone, so a numbered or bulleted paragraph can still be
      // a heading.
      if (auto* Marker = dynamic_cast<TMVMarkerItemInfo*>(&Item)) {
        AddMarker(*Marker);
        continue;
      }
      if (auto* Table = dynamic_cast<TMVTableItemInfo*>(&Item)) {
        AllHeading = false;
        AddTable(*Table);
        continue;
      }
      // A negative style number cannot index TextStyles, so such items must leave the loop before
      // the font lookup. They may still carry a link.
      if (Item.StyleNo < 0) {
        AddLink(Data, I);
        continue;
      }
      const std::string Text = WideToAnsi(65001, Data.GetItemTextW(I));
      const TFontInfo& Font = *FStyle.TextStyles().Items(Item.StyleNo);
      // Items without words are passed over, so a plain space between bold words does not spoil a
      // heading. The size must hold throughout: 18 followed by 16 clears AllHeading.
      if (!WordsOf(Text).empty()) {
        const int32_t Size = Font.Size();
        const bool Heading = Font.Style().Contains(fsBold) &&
                             (Size == 20 || Size == 18 || Size == 16 || Size == 14) &&
                             (HeadingSize == 0 || HeadingSize == Size);
        AllHeading = AllHeading && Heading;
        HeadingSize = Size;
      }
      const std::vector<std::string> Words = WordsOf(Text);
      Facts.Words.insert(Facts.Words.end(), Words.begin(), Words.end());
      // The added space keeps the last word of this item apart from the first word of the next.
      Paragraph += Text + " ";
      if (Font.Jump())
        AddLink(Data, I);
    }
    EndParagraph();
  }

  TPageFacts Facts;

private:
  // The number is read back from the marker's text: from the first digit on, stoi stops at the
  // first non-digit, so "12." gives 12. A decimal marker without digits gives 0, other list types
  // -1. Levels count from 0, depths from 1.
  void AddMarker(TMVMarkerItemInfo& Marker) {
    const TMVListLevel* Level = Marker.GetLevelInfo(FStyle.ListStyles());
    int32_t Number = -1;
    if (Level != nullptr && Level->ListType() == mvlstDecimal) {
      const std::string Text = Marker.AsText(0, std::string(), true, false, &FStyle);
      const size_t Digits = Text.find_first_of("0123456789");
      Number = Digits == std::string::npos ? 0 : std::stoi(Text.substr(Digits));
    }
    Facts.ListItems.push_back({Marker.Level + 1, Number});
  }

  void AddTable(TMVTableItemInfo& Table) {
    // The table's place is taken before its cells are walked, so nested tables land behind it. An
    // index is kept because a growing vector would invalidate a reference.
    const size_t Index = Facts.Tables.size();
    Facts.Tables.emplace_back();
    std::vector<TMVTableCellData*> Cells;
    for (int32_t R = 0; R < Table.GetRowCount(); ++R) {
      std::vector<TCellFact> Row;
      // A position where GetCell gives null adds nothing, so a row may hold fewer facts than there
      // are columns.
      for (int32_t C = 0; C < Table.GetColCount(); ++C)
        if (TMVTableCellData* Cell = Table.GetCell(R, C)) {
          Row.push_back({Cell->RowSpan, Cell->ColSpan});
          Cells.push_back(Cell);
        }
      Facts.Tables[Index].push_back(Row);
    }
    for (TMVTableCellData* Cell : Cells)
      Walk(*Cell, false);
  }

  // A link whose text has several items (a bold word inside it) is one link.
  void AddLink(TCustomMVData& Data, int32_t ItemNo) {
    const TMVTag Tag = Data.GetItemTag(ItemNo);
    const std::string* Target = std::get_if<std::string>(&Tag);
    if (Target == nullptr || Target->empty())
      return;
    // FLinkItemNo moves on even when the link continues, so items 4, 5 and 6 with one target count
    // once. The same target on item 8 is a new link.
    const bool Continues =
        &Data == FLinkData && ItemNo == FLinkItemNo + 1 && *Target == FLinkTarget;
    FLinkData = &Data;
    FLinkItemNo = ItemNo;
    FLinkTarget = *Target;
    if (Continues)
      return;
    Facts.Links.push_back(*Target);
  }

  const TMVStyle& FStyle;
  const TCustomMVData* FLinkData = nullptr;
  int32_t FLinkItemNo = -1;
  std::string FLinkTarget;
};

// --- The converter's tree ---

class TJSONWalk {
public:
  explicit TJSONWalk(const std::string& BasePath) : FBasePath(BasePath) {}

  void Blocks(const QJsonValue& Value) {
    for (const QJsonValue& Block : Value.toArray())
      Element(Block);
  }

  TPageFacts Facts;

private:
  // Text comes from "Str" nodes and blanks from the space and break kinds; other nodes are
  // searched through their content. Bare strings, such as attributes or a link's target, are
  // neither array nor object and give nothing.
  static std::string InlineText(const QJsonValue& Value) {
    std::string Text;
    if (Value.isArray()) {
      for (const QJsonValue& Part : Value.toArray())
        Text += InlineText(Part);
      return Text;
    }
    if (!Value.isObject())
      return Text;
    const QJsonObject Object = Value.toObject();
    const QString Kind = Object["t"].toString();
    if (Kind == "Str")
      return Object["c"].toString().toStdString();
    if (Kind == "Space" || Kind == "SoftBreak" || Kind == "LineBreak")
      return " ";
    return InlineText(Object["c"]);
  }

  // An item is recorded before its blocks are walked, so it precedes the items nested in it, which
  // see a larger FDepth. With Start 3, the second item gets number 4.
  void Items(const QJsonArray& Items, bool Numbered, int32_t Start) {
    ++FDepth;
    for (int32_t I = 0; I < Items.size(); ++I) {
      Facts.ListItems.push_back({FDepth, Numbered ? Start + I : -1});
      Blocks(Items[I]);
    }
    --FDepth;
  }

  // In a row, element 1 holds the cells; in a cell, elements 2 and 3 are the spans and 4 the
  // blocks. The blocks are put aside in Contents so that Table can walk them later.
  void Rows(const QJsonValue& Rows, TTableFact& Table, std::vector<QJsonValue>& Contents) {
    for (const QJsonValue& RowValue : Rows.toArray()) {
      std::vector<TCellFact> Row;
      for (const QJsonValue& CellValue : RowValue.toArray()[1].toArray()) {
        const QJsonArray Cell = CellValue.toArray();
        Row.push_back({Cell[2].toInt(), Cell[3].toInt()});
        Contents.push_back(Cell[4]);
      }
      Table.push_back(Row);
    }
  }

  // Rows are gathered in the order head, bodies, foot. The slot at Index is reserved first and
  // filled before the contents are walked, which gives the same outer-before-inner order as
  // AddTable.
  void Table(const QJsonArray& Parts) {
    const size_t Index = Facts.Tables.size();
    Facts.Tables.emplace_back();
    TTableFact Table;
    std::vector<QJsonValue> Contents;
    Rows(Parts[3].toArray()[1], Table, Contents);
    for (const QJsonValue& Body : Parts[4].toArray()) {
      Rows(Body.toArray()[2], Table, Contents);
      Rows(Body.toArray()[3], Table, Contents);
    }
    Rows(Parts[5].toArray()[1], Table, Contents);
    Facts.Tables[Index] = Table;
    for (const QJsonValue& Content : Contents)
      Blocks(Content);
  }

  // Kinds without a branch of their own are looked through: their content is walked, so a list or
  // link inside a wrapper is still found.
  void Element(const QJsonValue& Value) {
    if (Value.isArray()) {
      for (const QJsonValue& Part : Value.toArray())
        Element(Part);
      return;
    }
    if (!Value.isObject())
      return;
    const QJsonObject Object = Value.toObject();
    const QString Kind = Object["t"].toString();
    const QJsonValue Content = Object["c"];
    if (Kind == "Header") {
      const QJsonArray Parts = Content.toArray();
      Facts.Headings.push_back({Parts[0].toInt(), Joined(WordsOf(InlineText(Parts[2])))});
      Element(Parts[2]);
    } else if (Kind == "BulletList") {
      Items(Content.toArray(), false, 0);
    } else if (Kind == "OrderedList") {
      const QJsonArray Parts = Content.toArray();
      const QJsonArray Attributes = Parts[0].toArray();
      // Other numbering styles, such as roman, get -1, as AddMarker does for markers that are not
      // decimal.
      Items(Parts[1].toArray(),
            Attributes[1].toObject()["t"].toString() == "Decimal" ||
                Attributes[1].toObject()["t"].toString() == "DefaultStyle",
            Attributes[0].toInt());
    } else if (Kind == "Table") {
      Table(Content.toArray());
    } else if (Kind == "Link") {
      const QJsonArray Parts = Content.toArray();
      const std::string Target = Parts[2].toArray()[0].toString().toStdString();
      // The base path is put in front as it stands, so it must end in its own separator: "docs/"
      // and "a.html" give "docs/a.html".
      const bool Relative = Target.find(':') == std::string::npos && !Target.empty() &&
                            Target[0] != '/' && Target[0] != '#';
      Facts.Links.push_back(Relative ? FBasePath + Target : Target);
      Element(Parts[1]);
    } else {
      Element(Content);
    }
  }

  std::string FBasePath;
  int32_t FDepth = 0;
};

}  // namespace

// Digits stays true until a non-digit joins the word, so "Page 12, H2O" gives "page" and "h2o".
// The End after the loop stores a word that reaches the end of the text.
std::vector<std::string> WordsOf(std::string_view Text) {
  std::vector<std::string> Words;
  const QString Decoded = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
  QString Word;
  bool Digits = true;
  auto End = [&] {
    if (!Word.isEmpty() && !Digits)
      Words.push_back(Word.toLower().toStdString());
    Word.clear();
    Digits = true;
  };
  for (const QChar Char : Decoded) {
    if (!Char.isLetterOrNumber()) {
      End();
      continue;
    }
    Word += Char;
    Digits = Digits && Char.isDigit();
  }
  End();
  return Words;
}

TPageFacts FactsOfDocument(TCustomMVData& Document, const TMVStyle& Style) {
  TDocumentWalk Walk(Style);
  Walk.Walk(Document, true);
  return Walk.Facts;
}

// JSON that cannot be parsed yields an empty tree: the words are still filled in, the other facts
// stay empty.
TPageFacts FactsOfJSON(const std::string& Json, const std::string& PlainText,
                       const std::string& BasePath) {
  TJSONWalk Walk(BasePath);
  const QJsonDocument Tree = QJsonDocument::fromJson(QByteArray::fromStdString(Json));
  Walk.Blocks(Tree.object()["blocks"]);
  Walk.Facts.Words = WordsOf(PlainText);
  return Walk.Facts;
}

// At stops at the first unequal pair or at the end of the shorter list. For "a b c" against "a x
// c" the result begins: word 1: ours "a [b] c ". Positions count from 0.
std::string WordDifference(const std::vector<std::string>& Ours,
                           const std::vector<std::string>& Theirs) {
  size_t At = 0;
  while (At < Ours.size() && At < Theirs.size() && Ours[At] == Theirs[At])
    ++At;
  if (At == Ours.size() && At == Theirs.size())
    return std::string();
  auto Around = [At](const std::vector<std::string>& Words) {
    std::string Text;
    // Shows up to four words before At and six from it on; At 10 gives words 6 to 15. The test for
    // 4 keeps the unsigned subtraction from wrapping. A list that ends at At shows no bracket.
    for (size_t I = At >= 4 ? At - 4 : 0; I < Words.size() && I < At + 6; ++I)
      Text += (I == At ? "[" : "") + Words[I] + (I == At ? "] " : " ");
    return Text;
  };
  return "word " + std::to_string(At) + ": ours \"" + Around(Ours) + "\" theirs \"" +
         Around(Theirs) + "\"";
}

std::ostream& operator<<(std::ostream& Out, const THeadingFact& Fact) {
  return Out << "h" << Fact.Level << " \"" << Fact.Words << "\"";
}
// The second item of a nested numbered list reads "depth 2 #2"; an item without a number shows
// #-1.
std::ostream& operator<<(std::ostream& Out, const TListItemFact& Fact) {
  return Out << "depth " << Fact.Depth << " #" << Fact.Number;
}
// Rows come first: a cell two columns wide prints as 1x2.
std::ostream& operator<<(std::ostream& Out, const TCellFact& Fact) {
  return Out << Fact.RowSpan << "x" << Fact.ColSpan;
}

}  // namespace mvx::test
