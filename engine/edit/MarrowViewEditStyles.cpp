// The editor's style application: the routines that choose the new style for each old one, the
// Apply operations that install them on the editable data, and the switch to a Unicode style.
#include "engine/edit/MarrowViewEdit.h"

#include <functional>

#include "engine/edit/UndoList.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"
#include "engine/model/StyleTemplates.h"

namespace {

// A style of Styles like StyleNo after Change on every property (preferring StyleNo itself);
// when there is none, the changed copy stays appended as a style of its own.
template <typename TInfos, typename TMask, typename TChange>
int32_t StyleLike(TInfos& Styles, int32_t StyleNo, const TMask& Mask, const TChange& Change) {
  // The copy is built inside the collection because it stays there when nothing matches. With 8
  // styles it becomes number 8; if style 3 already has the changed properties, 8 is deleted again
  // and 3 is returned.
  auto* Copy = Styles.Add();
  const int32_t CopyNo = Styles.Count() - 1;
  Copy->Assign(Styles.Items(StyleNo));
  Change(*Copy);
  // Set after Assign and Change, so that neither can leave the new style marked as standard.
  Copy->SetStandard(false);
  const int32_t Found = Styles.FindStyleLike(StyleNo, *Copy, Mask);
  // The copy is already in the collection, so the search may return it; deleting it then would
  // leave the caller with the number of a style that is gone.
  if (Found >= 0 && Found != CopyNo) {
    // The copy is the last style, so removing it shifts no other number, Found included.
    Styles.Delete(CopyNo);
    return Found;
  }
  return CopyNo;
}

bool InRange(int32_t Index, int32_t Count) { return Index >= 0 && Index < Count; }

// Run in one paragraph-style undo group: the data's own group joins it.
void InParaStyleGroup(TMVEditMVData& Data, const std::function<void()>& Run) {
  Data.BeginUndoGroup(mvutParaStyle, true);
  Data.SetUndoGroupMode(true);
  try {
    Run();
  } catch (...) {
    // Switched off before the exception travels on; otherwise the mode would outlast this group
    // and affect later edits.
    Data.SetUndoGroupMode(false);
    throw;
  }
  Data.SetUndoGroupMode(false);
}

}  // namespace

// Style numbers are looked up in the sheet of the editor that the Apply operations change. The
// result can be null, which the conversion routines test before using it.
TMVStyle* TCustomMarrowViewEdit::InnermostStyle() { return GetInnermostEditor().Style(); }

// --- Style routines ---

void TCustomMarrowViewEdit::ConvertTextStyleKeepProtected(int32_t StyleNo, int32_t UserData, bool AppliedToText,
                                                          int32_t& NewStyleNo) {
  TMVStyle* Sheet = InnermostStyle();
  // Protection counts only with AppliedToText; without it UserData replaces even a protected
  // style. A StyleNo outside the sheet counts as unprotected.
  const bool Protected = AppliedToText && Sheet != nullptr && InRange(StyleNo, Sheet->TextStyles().Count()) &&
                         Sheet->TextStyles().Items(StyleNo)->Protection().Contains(mvprStyleProtect);
  // For a protected style NewStyleNo is left as the caller set it.
  if (!Protected)
    NewStyleNo = UserData;
}

void TCustomMarrowViewEdit::ConvertTextStyleByEvent(int32_t StyleNo, int32_t UserData, bool AppliedToText,
                                                    int32_t& NewStyleNo) {
  // Without a handler NewStyleNo keeps the value it came in with; a handler changes the style by
  // writing to it.
  if (OnStyleConversion)
    OnStyleConversion(*this, StyleNo, UserData, AppliedToText, NewStyleNo);
}

void TCustomMarrowViewEdit::ConvertParaStyleByEvent(int32_t StyleNo, int32_t UserData, bool AppliedToText,
                                                    int32_t& NewStyleNo) {
  if (OnParaStyleConversion)
    OnParaStyleConversion(*this, StyleNo, UserData, AppliedToText, NewStyleNo);
}

void TCustomMarrowViewEdit::ConvertTextStyleByTemplate(int32_t StyleNo, int32_t ParaNo, int32_t TemplateNo,
                                                       bool KeepModified, int32_t& NewStyleNo) {
  TMVStyle* Sheet = InnermostStyle();
  // With no sheet, an unknown style or a protected one, NewStyleNo is left alone. Unlike
  // ConvertTextStyleKeepProtected, protection holds here whatever the style is applied to.
  if (Sheet == nullptr || !InRange(StyleNo, Sheet->TextStyles().Count()) ||
      Sheet->TextStyles().Items(StyleNo)->Protection().Contains(mvprStyleProtect))
    return;
  TMVStyleTemplateCollection& Templates = Sheet->StyleTemplates();
  // Only the upper bound is refused. A negative number is valid and asks for the reset below.
  if (TemplateNo >= Templates.Count())
    return;
  // A paragraph number outside the sheet is no error: the template calls then get a null paragraph
  // style.
  const TParaInfo* Para = InRange(ParaNo, Sheet->ParaStyles().Count()) ? Sheet->ParaStyles().Items(ParaNo) : nullptr;
  // UserData of the converter arrives here as TemplateNo. With 4 templates, -1 resets the copy, 0
  // to 3 apply that template, and 4 has already returned above.
  NewStyleNo = StyleLike(Sheet->TextStyles(), StyleNo, AllFontInfoProperties(), [&](TFontInfo& Copy) {
    if (TemplateNo < 0)
      Templates.ResetTextStyle(Copy, Para);
    else
      Templates.GetItem(TemplateNo)->ApplyToTextStyle(Copy, Para, !KeepModified);
  });
}

void TCustomMarrowViewEdit::ConvertParaStyleByTemplate(int32_t ParaNo, int32_t TemplateNo, int32_t& NewParaNo) {
  TMVStyle* Sheet = InnermostStyle();
  // Paragraph protection is a flag in Options, not a Protection set as for text styles; a
  // protected paragraph keeps its number.
  if (Sheet == nullptr || !InRange(ParaNo, Sheet->ParaStyles().Count()) ||
      Sheet->ParaStyles().Items(ParaNo)->Options().Contains(mvpaoStyleProtect))
    return;
  TMVStyleTemplateCollection& Templates = Sheet->StyleTemplates();
  if (TemplateNo >= Templates.Count())
    return;
  // Works like the text version, but there is no KeepModified choice here: the last argument of
  // ApplyToParaStyle is fixed at true.
  NewParaNo = StyleLike(Sheet->ParaStyles(), ParaNo, AllParaInfoProperties(), [&](TParaInfo& Copy) {
    if (TemplateNo < 0)
      Templates.ResetParaStyle(Copy);
    else
      Templates.GetItem(TemplateNo)->ApplyToParaStyle(Copy, true);
  });
}

// --- Apply operations ---

void TCustomMarrowViewEdit::ApplyTextConversion(int32_t UserData, uint8_t Code,
                                                TMVEditMVData::TMVStyleConverter Routine) {
  // Both the permission and the change belong to the innermost editor. If BeforeChange refuses,
  // the converter stored in its data stays as it was.
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (!Inner.BeforeChange(false))
    return;
  // The converter is a field of the data, not an argument, so it has to be in place before the
  // apply call. It is not cleared afterwards; each Apply operation installs its own.
  Inner.EditData().StyleConverter = std::move(Routine);
  Inner.EditData().ApplyTextStyleToSelection(UserData, Code, false);
}

void TCustomMarrowViewEdit::ApplyParaConversion(int32_t UserData, uint8_t Code,
                                                TMVEditMVData::TMVStyleConverter Routine) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (!Inner.BeforeChange(false))
    return;
  TMVEditMVData& Data = Inner.EditData();
  Data.StyleConverter = std::move(Routine);
  // The lambda refers to locals of this method, which is fine because InParaStyleGroup runs it
  // before returning.
  InParaStyleGroup(Data, [&] { Data.ApplyParaStyleToSelection(UserData, Code); });
}

void TCustomMarrowViewEdit::ApplyTextStyle(int32_t StyleNo) {
  ApplyTextConversion(StyleNo, TMVEditMVData::mvscTextStyle,
                      [this](int32_t Old, int32_t, int32_t UserData, bool AppliedToText, int32_t& New, bool) {
                        ConvertTextStyleKeepProtected(Old, UserData, AppliedToText, New);
                      });
}

void TCustomMarrowViewEdit::ApplyStyleConversion(int32_t UserData) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  // The handler tested is that of the innermost editor, so the converter below calls the event
  // through Inner as well; going through this could reach an editor without a handler.
  if (!Inner.OnStyleConversion)
    return;
  // Without a selection only the current style changes: no permission is asked.
  TMVEditMVData& Data = Inner.EditData();
  if (Inner.SelectionExists() && !Inner.BeforeChange(false))
    return;
  Data.StyleConverter = [&Inner](int32_t Old, int32_t, int32_t User, bool AppliedToText, int32_t& New, bool) {
    Inner.ConvertTextStyleByEvent(Old, User, AppliedToText, New);
  };
  Data.ApplyTextStyleToSelection(UserData, TMVEditMVData::mvscTextConversion, false);
}

void TCustomMarrowViewEdit::ApplyTextStyleTemplate(int32_t TemplateNo, bool KeepModified) {
  // Templates format paragraphs and text alike: the change is undone as a paragraph-style one.
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  if (!Inner.BeforeChange(false))
    return;
  TMVEditMVData& Data = Inner.EditData();
  // TemplateNo is handed to the apply call as its user value and comes back as UserData, so only
  // KeepModified needs capturing. ParaNo is used here because a template's effect on text may
  // depend on the paragraph style.
  Data.StyleConverter = [this, KeepModified](int32_t Old, int32_t ParaNo, int32_t UserData, bool, int32_t& New,
                                             bool) { ConvertTextStyleByTemplate(Old, ParaNo, UserData, KeepModified, New); };
  InParaStyleGroup(Data, [&] { Data.ApplyTextStyleToSelection(TemplateNo, TMVEditMVData::mvscTextTemplate, false); });
}

void TCustomMarrowViewEdit::ApplyParaStyle(int32_t ParaNo) {
  // The null routine replaces any converter left by an earlier operation, so the paragraph style
  // is applied without one.
  ApplyParaConversion(ParaNo, TMVEditMVData::mvscParaStyle, nullptr);
}

void TCustomMarrowViewEdit::ApplyParaStyleConversion(int32_t UserData) {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  // Tested before ApplyParaConversion, so that without a handler no permission is asked and no
  // undo group is opened.
  if (!Inner.OnParaStyleConversion)
    return;
  ApplyParaConversion(UserData, TMVEditMVData::mvscParaConversion,
                      [&Inner](int32_t Old, int32_t, int32_t User, bool AppliedToText, int32_t& New, bool) {
                        Inner.ConvertParaStyleByEvent(Old, User, AppliedToText, New);
                      });
}

void TCustomMarrowViewEdit::ApplyParaStyleTemplate(int32_t TemplateNo) {
  // As with text, the template number travels as the user value; a negative one resets the
  // paragraph styles instead of applying a template.
  ApplyParaConversion(TemplateNo, TMVEditMVData::mvscParaTemplate,
                      [this](int32_t Old, int32_t, int32_t UserData, bool, int32_t& New, bool) {
                        ConvertParaStyleByTemplate(Old, UserData, New);
                      });
}

// --- Unicode ---

void TCustomMarrowViewEdit::SwitchToUnicodeStyle() {
  TCustomMarrowViewEdit& Inner = GetInnermostEditor();
  TMVStyle* Sheet = Inner.Style();
  const int32_t Current = Inner.GetStoredCurTextStyle();
  if (Sheet == nullptr || !InRange(Current, Sheet->TextStyles().Count()) ||
      Sheet->TextStyles().Items(Current)->Unicode())
    return;
  // StyleLike returns an existing Unicode style with the same properties if there is one, so
  // repeated switching from the same style does not add a new copy each time.
  Inner.SetCurTextStyle(StyleLike(Sheet->TextStyles(), Current, AllFontInfoProperties(),
                                  [](TFontInfo& Copy) { Copy.SetUnicode(true); }));
}
