/*
 * Integer values pass through the untyped pointer list by way of ToSlot and FromSlot, so their
 * entries point at no memory and clearing them frees no objects. The find-or-append methods search
 * first and return the existing index on a match. The font table owns heap items instead, and
 * because position is the RTF font number, indexes already handed out hold only while entries keep
 * their places.
 */
#include "engine/model/MVList.h"

#include "platform/Unicode.h"

#include <algorithm>

// ---- TMVIntegerList --------------------------------------------------------------------------

std::unique_ptr<TMVIntegerList> TMVIntegerList::CreateFilled(int32_t Count, int32_t Value) {
  auto List = std::make_unique<TMVIntegerList>();
  List->InitWith(Value, Count);
  return List;
}

std::unique_ptr<TMVIntegerList> TMVIntegerList::CreateCopy(const TMVIntegerList& Source) {
  auto List = std::make_unique<TMVIntegerList>();
  List->Assign(Source);
  return List;
}

// ToSlot widens equal integers to equal pointers, so comparing slots finds -1 as well as 5.
int32_t TMVIntegerList::IndexOf(int32_t Value) const { return TList::IndexOf(ToSlot(Value)); }

int32_t TMVIntegerList::AddUnique(int32_t Value) {
  const int32_t Index = IndexOf(Value);
  return Index >= 0 ? Index : Add(Value);
}

void TMVIntegerList::Assign(const TMVIntegerList& Source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&Source == this)
    return;
  Clear();
  SetCapacity(Source.Count());
  for (int32_t I = 0; I < Source.Count(); ++I)
    Add(Source.GetItem(I));
}

void TMVIntegerList::InitWith(int32_t Value, int32_t Count) {
  Clear();
  // A negative Count is clamped for the capacity and skips the loop, leaving an empty list.
  SetCapacity(std::max(Count, 0));
  for (int32_t I = 0; I < Count; ++I)
    Add(Value);
}

void TMVIntegerList::Sort() {
  TList::Sort([](void* A, void* B) {
    const int32_t X = FromSlot(A);
    const int32_t Y = FromSlot(B);
    return X < Y ? -1 : (X > Y ? 1 : 0);  // not X - Y: that overflows for distant values
  });
}

// ---- TMVColorList ----------------------------------------------------------------------------

int32_t TMVColorList::AddUnique(TColor Color) {
  if (Color == clNone)
    return -1;
  return TMVIntegerList::AddUnique(Color);
}

// ---- TMVRTFFontTable -------------------------------------------------------------------------


int32_t TMVRTFFontTable::IndexOfFont(const std::string& FontName, uint8_t Charset) const {
  // Names are bytes in the system code page, compared as text in the user's locale, so that
  // case folding covers accented and non-Latin letters as well as ASCII.
  for (int32_t I = 0; I < Count(); ++I) {
    const TMVRTFFontTableItem* Item = Items(I);
    // Both must match: Arial with character sets 0 and 1 takes two entries.
    if (Item->Charset == Charset && mvx::AnsiSameText(Item->FontName, FontName))
      return I;
  }
  return -1;
}

int32_t TMVRTFFontTable::AddFont(const std::string& FontName, uint8_t Charset) {
  const int32_t Index = IndexOfFont(FontName, Charset);
  if (Index >= 0)
    return Index;
  auto Item = std::make_unique<TMVRTFFontTableItem>();
  Item->FontName = FontName;
  Item->Charset = Charset;
  return Add(std::move(Item));
}
