/*
 * Formatting is resolved by walking from a template through its parents: the nearest template that
 * defines a property wins, and each copy step reports what it supplied so that the next source
 * fills only the gaps. Templates name their parent by id, and the parent pointers and child lists
 * are derived from those ids, one at a time in SetParentId or for the whole collection in
 * UpdateParentReferences. The collection tracks which template is Normal; it fills the remaining
 * gaps, and style 0 takes that role when there is no Normal. The style objects inside a template
 * carry formatting only and refuse the base properties.
 */
#include "engine/model/StyleTemplates.h"

#include <algorithm>

#include "engine/model/MVStyle.h"
#include "engine/model/MarrowViewError.h"
#include "platform/ComponentStream.h"
#include "platform/Format.h"
#include "platform/PropertyRegistry.h"
#include "platform/Random.h"

namespace {

[[noreturn]] void NotValidHere() { throw EMarrowViewError(mvx::SMVNotValidHere); }

// Paragraph properties 0 .. 26 go to the first set, 27 .. 34 to the second.
constexpr int LastParaProperty1 = 26;
constexpr int LastParaProperty2 = 34;

// Both ends are included. The result serves as a filter: intersecting with it keeps a set within
// its own part of the paragraph properties.
TMVParaInfoProperties ParaRange(int First, int Last) {
  TMVParaInfoProperties Result;
  for (int I = First; I <= Last; ++I)
    Result.Include(TMVParaInfoProperty(I));
  return Result;
}

// The base properties of a template's own styles, as the streams see them: never stored, and
// a stream that sets one is refused like any other writer.
template <class T, class B> void RedeclareBaseProperties(B& Builder) {
  const auto Never = [](const TPersistent&) { return false; };
  Builder.Integer("BaseStyleNo", [](const T&) { return int32_t(-1); }, [](T&, int32_t) { NotValidHere(); }, -1)
      .Stored = Never;
  Builder.String("StyleName", [](const T&) { return std::string(); }, [](T&, const AnsiString&) { NotValidHere(); })
      .Stored = Never;
  Builder.Boolean("Standard", [](const T&) { return true; }, [](T&, bool) { NotValidHere(); }, true).Stored = Never;
  Builder
      .Integer("StyleTemplateId", [](const T&) { return TMVStyleTemplateId(-1); },
               [](T&, TMVStyleTemplateId) { NotValidHere(); }, -1)
      .Stored = Never;
}

// Keeps the inherited base fields at their defaults (from construction and after copying a
// full style), so that the inherited published forms of them stay unwritten.
void ClearBaseFields(TCustomMVInfo& Info) {
  // The calls are qualified with the base class because the setters of the same name in the
  // template style classes throw.
  Info.TCustomMVInfo::SetBaseStyleNo(-1);
  Info.TCustomMVInfo::SetStyleName(std::string());
  Info.TCustomMVInfo::SetStandard(true);
  Info.TCustomMVInfo::SetStyleTemplateId(-1);
}

// First and its ancestors, nearest first; a chain of parents that loops back ends before the
// first template it meets again.
std::vector<const TMVStyleTemplate*> TemplateChain(const TMVStyleTemplate* First) {
  // The list starts with First itself and is empty for null. With A's parent B, B's parent C and
  // C's parent B again, it holds A, B, C and stops.
  std::vector<const TMVStyleTemplate*> Chain;
  for (const TMVStyleTemplate* T = First; T && std::find(Chain.begin(), Chain.end(), T) == Chain.end(); T = T->Parent())
    Chain.push_back(T);
  return Chain;
}

}  // namespace

TMVSTFontInfo::TMVSTFontInfo() { ClearBaseFields(*this); }
TMVSTParaInfo::TMVSTParaInfo() { ClearBaseFields(*this); }

const TTypeInfo& TMVSTFontInfo::StaticType() {
  return mvx::DefineType<TMVSTFontInfo, TCustomMVFontInfo>(
      "TMVSTFontInfo", [](auto& B) { RedeclareBaseProperties<TMVSTFontInfo>(B); });
}
void TMVSTFontInfo::Assign(const TPersistent* Source) {
  // The base class copy may bring over the base properties of a full style, so they are reset
  // right after it; the order matters.
  TCustomMVFontInfo::Assign(Source);
  ClearBaseFields(*this);
}
const TTypeInfo& TMVSTParaInfo::StaticType() {
  return mvx::DefineType<TMVSTParaInfo, TCustomMVParaInfo>(
      "TMVSTParaInfo", [](auto& B) { RedeclareBaseProperties<TMVSTParaInfo>(B); });
}
void TMVSTParaInfo::Assign(const TPersistent* Source) {
  TCustomMVParaInfo::Assign(Source);
  ClearBaseFields(*this);
}

void TMVSTFontInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TMVSTFontInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TMVSTFontInfo::SetStandard(bool) { NotValidHere(); }
void TMVSTFontInfo::SetStyleTemplateId(TMVStyleTemplateId) { NotValidHere(); }
void TMVSTParaInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TMVSTParaInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TMVSTParaInfo::SetStandard(bool) { NotValidHere(); }
void TMVSTParaInfo::SetStyleTemplateId(TMVStyleTemplateId) { NotValidHere(); }
void TMVSTListInfo::SetBaseStyleNo(int32_t) { NotValidHere(); }
void TMVSTListInfo::SetStyleName(const std::string&) { NotValidHere(); }
void TMVSTListInfo::SetStandard(bool) { NotValidHere(); }
void TMVSTListInfo::SetStyleTemplateId(TMVStyleTemplateId) { NotValidHere(); }

// --- TMVStyleTemplate -----------------------------------------------------------------------
TMVStyleTemplate::TMVStyleTemplate()
    : FTextStyle(std::make_unique<TMVSTFontInfo>()), FParaStyle(std::make_unique<TMVSTParaInfo>()),
      FListStyle(std::make_unique<TMVSTListInfo>()) {
  // The style objects answer GetOwner with this back pointer. It stays valid because the template
  // owns them and they die with it.
  FTextStyle->FOwner = this;
  FParaStyle->FOwner = this;
  FListStyle->FOwner = this;
}

TMVStyleTemplate::~TMVStyleTemplate() {
  // Links in both directions are undone here, so neither the parent's child list nor a child's
  // parent pointer refers to a freed template.
  if (FParent)
    FParent->RemoveChild(this);
  if (FChildren)
    for (TMVStyleTemplate* Child : *FChildren) {
      // A child loses the id as well as the pointer, so a later UpdateParentReferences does not
      // look for the deleted parent. The child itself lives on, as the list does not own its
      // entries.
      Child->FParent = nullptr;
      Child->FParentId = -1;
    }
  if (TMVStyleTemplateCollection* Owner = Templates(); Owner && Owner->FNormalTemplate == this)
    Owner->FNormalTemplate = nullptr;
}

const TTypeInfo& TMVStyleTemplate::StaticType() {
  using T = TMVStyleTemplate;
  return mvx::DefineType<T, TCollectionItem>("TMVStyleTemplate", [](auto& B) {
    // The element names are those of the full styles' modified sets: one spelling for both.
    const TTypeInfo& Para = TParaInfo::StaticType();
    B.Object("TextStyle", [](const T& O) { return const_cast<TMVSTFontInfo*>(O.FTextStyle.get()); });
    B.Object("ParaStyle", [](const T& O) { return const_cast<TMVSTParaInfo*>(O.FParaStyle.get()); });
    // The result of FindProperty is used without a test, so the full style types must publish
    // their modified sets under exactly these names.
    B.Set("ValidTextProperties", TFontInfo::StaticType().FindProperty("ModifiedProperties")->Names,
          &T::ValidTextProperties, &T::SetValidTextProperties, 0);
    B.Set("ValidParaProperties1", Para.FindProperty("ModifiedProperties1")->Names,
          [](const T& O) { return uint32_t(O.FValidParaProperties1.ToBits()); },
          [](T& O, uint32_t V) { O.SetValidParaProperties1(TMVParaInfoProperties::FromBits(V)); }, 0);
    // The second set holds members 27 .. 34; its stored bits start at member 27.
    B.Set("ValidParaProperties2", Para.FindProperty("ModifiedProperties2")->Names,
          [](const T& O) { return uint8_t(O.FValidParaProperties2.ToBits() >> (LastParaProperty1 + 1)); },
          [](T& O, uint8_t V) {
            // In the stream member 27 is bit 0 and member 34 is bit 7, so the set fits in one
            // byte: a stored 8 (bit 3) is read back as member 30. The value is widened to 64 bits
            // before the shift because member 34 lies beyond 32 bits.
            O.SetValidParaProperties2(TMVParaInfoProperties::FromBits(uint64_t(V) << (LastParaProperty1 + 1)));
          },
          0);
    B.String("Name", &T::Name, &T::SetName);
    // Reading goes through SetParentId, which only stores the number while the style sheet is
    // loading, since the parent may come later in the stream. UpdateParentReferences makes the
    // links afterwards.
    B.Integer("ParentId", &T::ParentId, &T::SetParentId, -1);
  });
}

void TMVStyleTemplate::DefineProperties(TFiler& Filer) {
  TCollectionItem::DefineProperties(Filer);
  // Writing calls GetId rather than using FId, so a template that has no id yet is given one at
  // that moment and the stream never holds the -1 placeholder.
  Filer.DefineProperty(
      "IDProp", [this](TReader& Reader) { FId = Reader.ReadInteger(); },
      [this](TWriter& Writer) { Writer.WriteInteger(GetId()); }, true);
}

void TMVStyleTemplate::Assign(const TPersistent* Source) {
  const auto* T = dynamic_cast<const TMVStyleTemplate*>(Source);
  if (!T) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (T == this)
    return;
  FTextStyle->AssignSelected(*T->FTextStyle, AllFontInfoProperties());
  FParaStyle->AssignSelected(*T->FParaStyle, AllParaInfoProperties());
  // An id identifies a template only inside its own collection. Across collections the parent is
  // left alone here, and AssignTemplates links it.
  if (Collection() && Collection() == T->Collection())
    FParentId = T->FParentId;
  // SetName is used instead of a plain copy so that the collection's Normal pointer follows the
  // name.
  SetName(T->FName);
  FValidTextProperties = T->FValidTextProperties;
  FValidParaProperties1 = T->FValidParaProperties1;
  FValidParaProperties2 = T->FValidParaProperties2;
}

// Members outside 0 .. 26 are dropped without an error, which keeps the two sets disjoint;
// CopyParaChain and the streamed bit layout count on that.
void TMVStyleTemplate::SetValidParaProperties1(TMVParaInfoProperties1 Value) {
  FValidParaProperties1 = Value * ParaRange(0, LastParaProperty1);
}
void TMVStyleTemplate::SetValidParaProperties2(TMVParaInfoProperties2 Value) {
  FValidParaProperties2 = Value * ParaRange(LastParaProperty1 + 1, LastParaProperty2);
}

TMVStyleTemplateCollection* TMVStyleTemplate::Templates() const {
  return dynamic_cast<TMVStyleTemplateCollection*>(Collection());
}

// Only an attached template has live parent links. In a collection without a style sheet, or while
// the sheet loads, SetParentId just records the id.
bool TMVStyleTemplate::Attached() const {
  const TMVStyleTemplateCollection* Owner = Templates();
  return Owner && Owner->FStyle && !Owner->Loading();
}

TMVStyleTemplateId TMVStyleTemplate::GetId() {
  if (FId > 0)
    return FId;
  TMVStyleTemplateCollection* Owner = Templates();
  for (;;) {
    // The draw is stored in FId before the comparison because Other->GetId() may itself draw and
    // compare with this template. If A draws 5 and asks B, which has no id, B refuses 5, takes say
    // 9, and A keeps 5.
    FId = Random(2147483647);
    // Values of 0 and below mean that no id is set, so they cannot be given out.
    if (FId <= 0)
      continue;
    bool Taken = false;
    for (int32_t I = 0; Owner && I < Owner->Count() && !Taken; ++I) {
      TMVStyleTemplate* Other = Owner->GetItem(I);
      Taken = Other != this && Other->GetId() == FId;
    }
    if (!Taken)
      return FId;
  }
}

void TMVStyleTemplate::SetName(const TMVStyleTemplateName& Value) {
  if (Value == FName)
    return;
  TMVStyleTemplateCollection* Owner = Templates();
  // The pointer is cleared only if it refers to this template, so renaming another template that
  // was also called Normal leaves it as it is.
  if (Owner && FName == "Normal" && Owner->FNormalTemplate == this)
    Owner->FNormalTemplate = nullptr;
  FName = Value;
  if (Owner && FName == "Normal")
    Owner->FNormalTemplate = this;
}

void TMVStyleTemplate::AddChild(TMVStyleTemplate* Child) {
  if (!FChildren)
    FChildren = std::make_unique<std::vector<TMVStyleTemplate*>>();
  FChildren->push_back(Child);
}

// The list is freed with its last entry, so Children() returns null for a template without
// children. Removing a template that is not listed does nothing.
void TMVStyleTemplate::RemoveChild(TMVStyleTemplate* Child) {
  if (!FChildren)
    return;
  std::erase(*FChildren, Child);
  if (FChildren->empty())
    FChildren.reset();
}

void TMVStyleTemplate::SetParentId(TMVStyleTemplateId Value) {
  if (Value == FParentId)
    return;
  const bool IsAttached = Attached();
  TMVStyleTemplateCollection* Owner = Templates();
  // The old parent is looked up by id and forgets this template before the new id is stored;
  // afterwards the old id would be lost.
  if (IsAttached && FParentId > 0) {
    const int32_t Old = Owner->FindById(FParentId);
    if (Old >= 0)
      Owner->GetItem(Old)->RemoveChild(this);
  }
  FParentId = Value;
  FParent = nullptr;
  if (!IsAttached || Value <= 0)
    return;
  // An id that matches no template is kept in FParentId without a link, so UpdateParentReferences
  // can still resolve it once such a template exists.
  const int32_t Index = Owner->FindById(Value);
  if (Index < 0)
    return;
  TMVStyleTemplate* NewParent = Owner->GetItem(Index);
  // The test runs before the link is made. A template given its own id is caught too, because the
  // chain starts with the candidate parent itself. The old link is already gone at this point, so
  // a refusal leaves the template without a parent.
  if (IsAncestorOrSelf(NewParent)) {
    FParentId = -1;
    throw EMarrowViewError(mvx::SMVCircularReferences);
  }
  FParent = NewParent;
  NewParent->AddChild(this);
}

bool TMVStyleTemplate::IsAncestorOrSelf(const TMVStyleTemplate* Template) const {
  // A chain that loops without reaching this template ends the walk.
  const std::vector<const TMVStyleTemplate*> Chain = TemplateChain(Template);
  return std::find(Chain.begin(), Chain.end(), this) != Chain.end();
}

// Copies, from this template and then each ancestor, the properties it defines within Mask
// that no nearer template has given yet; answers what was copied.
TMVFontInfoProperties TMVStyleTemplate::CopyTextChain(TCustomMVFontInfo& Style,
                                                      const TMVFontInfoProperties& Mask) const {
  TMVFontInfoProperties Done;
  for (const TMVStyleTemplate* T : TemplateChain(this)) {
    // Subtracting Done makes the nearer template win. If this template defines X and its parent X
    // and Y, X comes from here, only Y from the parent, and the answer is X and Y.
    const TMVFontInfoProperties Props = (T->FValidTextProperties * Mask) - Done;
    if (!Props.Empty())
      Style.AssignSelected(*T->FTextStyle, Props);
    Done += Props;
  }
  return Done;
}

TMVParaInfoProperties TMVStyleTemplate::CopyParaChain(TCustomMVParaInfo& Style,
                                                      const TMVParaInfoProperties& Mask) const {
  TMVParaInfoProperties Done;
  for (const TMVStyleTemplate* T : TemplateChain(this)) {
    // The two valid sets use one numbering, 0 .. 34, so their union can be filtered by a single
    // mask.
    const TMVParaInfoProperties Props = ((T->FValidParaProperties1 + T->FValidParaProperties2) * Mask) - Done;
    if (!Props.Empty())
      Style.AssignSelected(*T->FParaStyle, Props);
    Done += Props;
  }
  return Done;
}

void TMVStyleTemplate::ApplyToTextStyle(TCustomMVFontInfo& Style, const TCustomMVParaInfo* ParaStyle,
                                        bool OverrideAll) {
  const TMVFontInfoProperties All = AllFontInfoProperties();
  auto* Full = dynamic_cast<TFontInfo*>(&Style);
  // Steps 1-2: this template's chain, keeping the user's changes unless all are overridden.
  TMVFontInfoProperties Mask = All;
  // A style that is not a TFontInfo has no record of user changes, so for it the whole chain is
  // copied in either mode.
  if (!OverrideAll && Full)
    Mask -= Full->ModifiedProperties();
  TMVFontInfoProperties Done = CopyTextChain(Style, Mask);
  // Step 3: the paragraph's template supplies what this chain leaves undefined.
  TMVStyleTemplateCollection* Owner = Templates();
  if (ParaStyle && ParaStyle->StyleTemplateId() > 0 && Owner) {
    const int32_t Q = Owner->FindById(ParaStyle->StyleTemplateId());
    if (Q >= 0) {
      TMVStyleTemplate* ParaTemplate = Owner->GetItem(Q);
      TMVFontInfoProperties Mask2 = All - Done;
      // The style's template id is still the one from before this call, as it is replaced only
      // further down. When it differs from the paragraph's template, the user's changes are kept
      // out of this step even with OverrideAll.
      if (Full && ParaTemplate->GetId() != Full->StyleTemplateId())
        Mask2 -= Full->ModifiedProperties();
      Done += ParaTemplate->CopyTextChain(Style, Mask2);
    }
  }
  if (!Full)
    return;
  // Step 5.
  if (OverrideAll) {
    // What the templates supplied no longer counts as a user change. Modified properties that no
    // template supplied stay marked and are therefore left out of the last step as well.
    Full->SetModifiedProperties(Full->ModifiedProperties() - Done);
    Full->SetStyleTemplateId(GetId());
  }
  // Steps 6-7: the rest from Normal, or from text style 0.
  const TMVFontInfoProperties Rest = All - Done - Full->ModifiedProperties();
  if (Rest.Empty() || !Owner)
    return;
  // Style 0 is consulted only when there is no Normal template. Properties that Normal and its
  // ancestors do not define keep the value the style already has.
  if (Owner->NormalTemplate())
    Owner->NormalTemplate()->CopyTextChain(Style, Rest);
  else if (Owner->Style() && Owner->Style()->TextStyles().Count() > 0)
    Style.AssignSelected(*Owner->Style()->TextStyles().Items(0), Rest);
}

void TMVStyleTemplate::ApplyToParaStyle(TCustomMVParaInfo& Style, bool OverrideAll) {
  const TMVParaInfoProperties All = AllParaInfoProperties();
  auto* Full = dynamic_cast<TParaInfo*>(&Style);
  // This is a function rather than a stored set because it is asked twice, and OverrideAll shrinks
  // the modified sets in between.
  const auto Modified = [Full] {
    return Full ? Full->ModifiedProperties1() + Full->ModifiedProperties2() : TMVParaInfoProperties();
  };
  TMVParaInfoProperties Mask = All;
  if (!OverrideAll && Full)
    Mask -= Modified();
  // Suppose the user changed members 3 and 30 and the chain defines 3 and 4. Without OverrideAll
  // only 4 is copied; with it 3 and 4 are copied, and 30 alone stays marked as modified.
  const TMVParaInfoProperties Done = CopyParaChain(Style, Mask);
  if (!Full)
    return;
  if (OverrideAll) {
    // Done spans both sets, so each half is cut out before it is subtracted from its own modified
    // set.
    Full->SetModifiedProperties1(Full->ModifiedProperties1() - (Done * ParaRange(0, LastParaProperty1)));
    Full->SetModifiedProperties2(Full->ModifiedProperties2() -
                                 (Done * ParaRange(LastParaProperty1 + 1, LastParaProperty2)));
    Full->SetStyleTemplateId(GetId());
  }
  const TMVParaInfoProperties Rest = All - Done - Modified();
  TMVStyleTemplateCollection* Owner = Templates();
  if (Rest.Empty() || !Owner)
    return;
  if (Owner->NormalTemplate())
    Owner->NormalTemplate()->CopyParaChain(Style, Rest);
  else if (Owner->Style() && Owner->Style()->ParaStyles().Count() > 0)
    Style.AssignSelected(*Owner->Style()->ParaStyles().Items(0), Rest);
}

// --- TMVStyleTemplateCollection -------------------------------------------------------------
TMVStyleTemplateCollection::TMVStyleTemplateCollection(TMVStyle* Owner)
    : TCollection(TCollection::ItemsOf<TMVStyleTemplate>(), Owner), FStyle(Owner) {}

TMVStyleTemplateCollection::~TMVStyleTemplateCollection() { Clear(); }

bool TMVStyleTemplateCollection::Loading() const { return FStyle && (FStyle->ComponentState() & csLoading); }

TMVStyleTemplate* TMVStyleTemplateCollection::Add() {
  auto* Template = static_cast<TMVStyleTemplate*>(TCollection::Add());
  // While loading, the name comes from the stream, so none is made up here.
  if (Loading())
    return Template;
  // The new template is already counted, so a count of 1 means the collection was empty and
  // numbering restarts. The second test keeps the increment below from overflowing.
  if (Count() == 1 || NameCounter == 2147483647)
    NameCounter = 0;
  std::string Candidate;
  for (;;) {
    // With the counter at 2 and a "Style 3" already present, 3 is tried and refused and the new
    // template becomes "Style 4".
    ++NameCounter;
    if (!TryFormat(Candidate, FDefStyleName, {NameCounter}))
      Candidate = "Style " + std::to_string(NameCounter);
    bool Used = false;
    for (int32_t I = 0; I < Count() && !Used; ++I)
      Used = GetItem(I) != Template && GetItem(I)->Name() == Candidate;
    if (!Used)
      break;
  }
  Template->SetName(Candidate);
  return Template;
}

// Returns an index, or -1 when nothing matches. Comparing through GetId gives an id to templates
// that lack one, so a search can change the collection.
int32_t TMVStyleTemplateCollection::FindById(TMVStyleTemplateId Id) {
  for (int32_t I = 0; I < Count(); ++I)
    if (GetItem(I)->GetId() == Id)
      return I;
  return -1;
}

void TMVStyleTemplateCollection::Assign(const TPersistent* Source) {
  if (const auto* Other = dynamic_cast<const TMVStyleTemplateCollection*>(Source)) {
    // Plain assignment gives the copies ids of their own; the caller that needs the same ids calls
    // AssignTemplates with CopyIds set.
    AssignTemplates(*Other, false);
    return;
  }
  TCollection::Assign(Source);
}

void TMVStyleTemplateCollection::AssignTemplates(const TMVStyleTemplateCollection& Source, bool CopyIds) {
  if (&Source == this)
    return;
  TCollection::Assign(&Source);
  auto& From = const_cast<TMVStyleTemplateCollection&>(Source);
  // The ids are all in place before the first link is made, because SetParentId finds a parent by
  // id and a parent may stand after its child.
  for (int32_t I = 0; I < Count() && I < From.Count(); ++I) {
    TMVStyleTemplate* Copy = GetItem(I);
    TMVStyleTemplate* Original = From.GetItem(I);
    if (CopyIds)
      Copy->FId = Original->GetId();
  }
  for (int32_t I = 0; I < Count() && I < From.Count(); ++I) {
    TMVStyleTemplate* Copy = GetItem(I);
    TMVStyleTemplate* Original = From.GetItem(I);
    // With the field at -1, SetParentId neither returns early on an equal value nor searches for
    // an old parent to leave.
    Copy->FParentId = -1;
    if (CopyIds)
      Copy->SetParentId(Original->ParentId());
    else if (Original->Parent())
      Copy->SetParentId(GetItem(Original->Parent()->Index())->GetId());
  }
}

void TMVStyleTemplateCollection::ResetTextStyle(TCustomMVFontInfo& Style, const TCustomMVParaInfo* ParaStyle) {
  if (FNormalTemplate) {
    FNormalTemplate->ApplyToTextStyle(Style, ParaStyle, true);
    return;
  }
  if (!FStyle || FStyle->TextStyles().Count() == 0)
    return;
  // Style 0 becomes the new baseline, so the style then has no user changes and belongs to no
  // template. With neither a Normal template nor a style 0, the style is left untouched.
  Style.Assign(FStyle->TextStyles().Items(0));
  if (auto* Full = dynamic_cast<TFontInfo*>(&Style)) {
    Full->SetModifiedProperties({});
    Full->SetStyleTemplateId(-1);
  }
}

void TMVStyleTemplateCollection::ResetParaStyle(TCustomMVParaInfo& Style) {
  if (FNormalTemplate) {
    FNormalTemplate->ApplyToParaStyle(Style, true);
    return;
  }
  if (!FStyle || FStyle->ParaStyles().Count() == 0)
    return;
  Style.Assign(FStyle->ParaStyles().Items(0));
  if (auto* Full = dynamic_cast<TParaInfo*>(&Style)) {
    Full->SetModifiedProperties1({});
    Full->SetModifiedProperties2({});
    Full->SetStyleTemplateId(-1);
  }
}

void TMVStyleTemplateCollection::UpdateParentReferences() {
  // The old links are dropped everywhere before a new one is made, so the loop test below walks
  // only links built in this call.
  for (int32_t I = 0; I < Count(); ++I) {
    TMVStyleTemplate* T = GetItem(I);
    T->FParent = nullptr;
    T->FChildren.reset();
  }
  for (int32_t I = 0; I < Count(); ++I) {
    TMVStyleTemplate* T = GetItem(I);
    if (T->FParentId <= 0)
      continue;
    // If A names B and B names A, A is linked to B first; B is then refused, since the chain from
    // A already reaches it. B keeps its stored id but has no parent.
    const int32_t P = FindById(T->FParentId);
    // A stored chain that would loop is cut here rather than followed.
    if (P < 0 || T->IsAncestorOrSelf(GetItem(P)))
      continue;
    T->FParent = GetItem(P);
    T->FParent->AddChild(T);
  }
}
