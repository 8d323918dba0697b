// IMVStyleSheet: what the document container and its items ask of the style sheet. The style
// sheet component implements it; until then tests and tools provide their own small sheet.
#pragma once

#include <cstdint>

#include "platform/Types.h"

// The three style collections of a style sheet.
enum TMVStyleKind { mvskText, mvskPara, mvskList };

// Reading direction of a style or a document.
enum TMVBiDiMode { mvbdUnspecified, mvbdLeftToRight, mvbdRightToLeft };

// Protection flags of a text style, by bit.
enum TMVProtectOption {
  mvprStyleProtect,
  mvprStyleSplitProtect,
  mvprModifyProtect,
  mvprDeleteProtect,
  mvprConcateProtect,
  mvprMVFInsertProtect,
  mvprDoNotAutoSwitch,
  mvprParaStartProtect,
  mvprSticking,
  mvprSticking2,
  mvprSticking3,
  mvprStickToTop,
  mvprStickToBottom
};

// The style sheet as the container sees it. Indexes are 0-based within their collection;
// callers check an index against StyleCount first (the members may assume it is in range).
// Deleting a style shifts the later ones down by one; the caller renumbers references.
class IMVStyleSheet {
public:
  virtual ~IMVStyleSheet() = default;

  virtual int32_t StyleCount(TMVStyleKind Kind) const = 0;
  virtual void DeleteStyle(TMVStyleKind Kind, int32_t Index) = 0;
  // `Standard`: the style is kept when unused styles are deleted.
  virtual bool IsStandardStyle(TMVStyleKind Kind, int32_t Index) const = 0;
  // `BaseStyleNo` of every kind; -1 for none.
  virtual int32_t BaseStyleNo(TMVStyleKind Kind, int32_t Index) const = 0;
  virtual void SetBaseStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) = 0;
  // `NextStyleNo` of a text style, `NextParaNo` of a paragraph style; list styles have none
  // (answer -1, ignore the setter).
  virtual int32_t NextStyleNo(TMVStyleKind Kind, int32_t Index) const = 0;
  virtual void SetNextStyleNo(TMVStyleKind Kind, int32_t Index, int32_t Value) = 0;

  // Text styles.
  virtual uint8_t TextCharset(int32_t Index) const = 0;
  virtual bool IsUnicodeStyle(int32_t Index) const = 0;
  virtual bool IsJump(int32_t Index) const = 0;
  // `Protection` as the set of TMVProtectOption bits.
  virtual uint32_t TextProtection(int32_t Index) const = 0;
  virtual TMVBiDiMode TextBiDiMode(int32_t Index) const = 0;
  virtual TColor TextColor(int32_t Index) const = 0;

  // Paragraph styles: `DefStyleNo` (a text style index, or negative for none), `BiDiMode`.
  virtual int32_t ParaDefStyleNo(int32_t Index) const = 0;
  virtual void SetParaDefStyleNo(int32_t Index, int32_t Value) = 0;
  virtual TMVBiDiMode ParaBiDiMode(int32_t Index) const = 0;

  // The sheet as a whole.
  virtual uint32_t DefCodePage() const = 0;
  virtual int32_t DefUnicodeStyle() const = 0;
  virtual void SetDefUnicodeStyle(int32_t Value) = 0;
  virtual bool UseSound() const = 0;
};
