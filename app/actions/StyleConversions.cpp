/*
 * Derives a changed text or paragraph style from one in the sheet and answers the number to use.
 * Both conversions first settle the user data, then pass a lambda to the text or paragraph
 * wrapper, which binds the shared template to the matching style list. The template edits an
 * appended copy, so the style it started from is not changed.
 */
#include "app/actions/StyleConversions.h"

#include <algorithm>
#include <cmath>

#include "engine/model/FontInfo.h"
#include "engine/model/MVStyle.h"
#include "engine/model/ParaInfo.h"

namespace mvx::app {

namespace {

// The changed copy is appended first, so that it has the sheet's own class and owner; when an
// equal style exists the copy goes again.
template <typename TInfos, typename TInfo>
int StyleLike(TInfos& Styles, int StyleNo, const std::function<void(TInfo&)>& Change) {
  TInfo* Copy = Styles.Add();
  const int CopyNo = Styles.Count() - 1;
  Copy->Assign(Styles.Items(StyleNo));
  Change(*Copy);
  Copy->SetStandard(false);
  // The loop ends before CopyNo, or the copy would be found equal to itself.
  for (int I = 0; I < CopyNo; ++I)
    if (Styles.Items(I)->SameAs(*Copy, false, true)) {
      Styles.Delete(CopyNo);
      return I;
    }
  return CopyNo;
}

}  // namespace

int TextStyleLike(TMVStyle& Style, int StyleNo, const std::function<void(TFontInfo&)>& Change) {
  return StyleLike<TFontInfos, TFontInfo>(Style.TextStyles(), StyleNo, Change);
}

int ParaStyleLike(TMVStyle& Style, int ParaNo, const std::function<void(TParaInfo&)>& Change) {
  return StyleLike<TParaInfos, TParaInfo>(Style.ParaStyles(), ParaNo, Change);
}

int ConvertSubSuperscript(TMVStyle& Style, int TextStyleNo, int UserData) {
  if (UserData != mvscSubscript && UserData != mvscSuperscript)
    return TextStyleNo;
  const int Asked = UserData == mvscSubscript ? SubscriptShift : SuperscriptShift;
  const int Other = UserData == mvscSubscript ? SuperscriptShift : SubscriptShift;
  return TextStyleLike(Style, TextStyleNo, [&](TFontInfo& Font) {
    if (Font.VShift() == Asked) {
      // Size 12 is reduced to 8 and comes back as 12. Rounding can shift the result: 10 becomes 7,
      // and 7 comes back as 11.
      Font.SetSize(int(std::lround(Font.Size() * 1.5)));
      Font.SetVShift(0);
    } else {
      if (Font.VShift() != Other)
        Font.SetSize(int(std::lround(Font.Size() / 1.5)));
      Font.SetVShift(Asked);
    }
    Font.SetUnicode(true);
  });
}

int ConvertBlockIndent(TMVStyle& Style, int ParaStyleNo, int UserData) {
  if (UserData != mvscIndentIncrease && UserData != mvscIndentDecrease)
    return ParaStyleNo;
  return ParaStyleLike(Style, ParaStyleNo, [&](TParaInfo& Para) {
    // An indent of 180 goes in to 192, not 228; one of 30 goes out to 0, not -18.
    const int Left = UserData == mvscIndentIncrease ? std::min(Para.LeftIndent() + BlockIndentStep, BlockIndentMax)
                                                    : std::max(Para.LeftIndent() - BlockIndentStep, 0);
    Para.SetLeftIndent(Left);
    Para.SetRightIndent(Left);
  });
}

}  // namespace mvx::app
