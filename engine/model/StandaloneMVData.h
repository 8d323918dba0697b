// TMVStandaloneData: a top-level document that keeps its own settings and uses a style sheet it
// is given (not owned). Tools, tests and batch conversions use it where no viewer exists; it
// also keeps the document properties and the page-parameter lines the native format carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/CustomMVData.h"
#include "engine/model/MVStyle.h"

// Document-wide data that the native format stores beside the items. The top document of a
// view answers it; the reader and writer find it on the absolute root.
class IMVFDocumentExtras {
public:
  virtual ~IMVFDocumentExtras() = default;
  virtual std::vector<std::string>& DocProperties() = 0;
  // The page-parameter lines as stored; empty when the document has no page parameters.
  virtual std::vector<std::string>& DocParameters() = 0;
  // Whether a document without page-parameter lines still gets their (empty) record.
  virtual bool WritesEmptyParameters() const { return true; }
};

class TMVStandaloneData : public TCustomMVData, public IMVFDocumentExtras {
public:
  explicit TMVStandaloneData(TMVStyle* Style) : FStyle(Style) {}
  std::string ClassName() const override { return "TMVStandaloneData"; }

  IMVStyleSheet* GetMVStyle() const override { return FStyle; }
  TMVStyle* Style() const { return FStyle; }
  TMVOptions GetOptions() const override { return FOptions; }
  void SetOptions(TMVOptions Value) override { FOptions = Value; }
  TMVRTFOptions GetRTFOptions() const override { return FRTFOptions; }
  void SetRTFOptions(TMVRTFOptions Value) override { FRTFOptions = Value; }
  TMVFOptions GetMVFOptions() const override { return FMVFOptions; }
  void SetMVFOptions(TMVFOptions Value) override { FMVFOptions = Value; }
  uint8_t GetByteSetting() const override { return FWarnings; }
  void SetByteSetting(uint8_t Value) override { FWarnings = Value; }
  TMVFReaderStyleMode GetMVFTextStylesReadMode() const override { return TextStylesReadMode; }
  TMVFReaderStyleMode GetMVFParaStylesReadMode() const override { return ParaStylesReadMode; }
  uint16_t GetControlFlags() const override { return FControlFlags; }
  void SetControlFlags(uint16_t Value) override { FControlFlags = Value; }

  std::vector<std::string>& DocProperties() override { return FDocProperties; }
  std::vector<std::string>& DocParameters() override { return FDocParameters; }

  TMVFReaderStyleMode TextStylesReadMode = mvf_sInsertMerge;
  TMVFReaderStyleMode ParaStylesReadMode = mvf_sInsertMerge;
  // The document a fragment is read for (borrowed): the reading's progress is its progress.
  TCustomMVData* ProgressTarget = nullptr;
  bool HasProgressHandler() const override { return ProgressTarget != nullptr && ProgressTarget->HasProgressHandler(); }
  void DoProgress(TMVLongOperation Operation, TMVProgressStage Stage, uint8_t PercentDone) override {
    if (ProgressTarget != nullptr)
      ProgressTarget->DoProgress(Operation, Stage, PercentDone);
  }

  // The options a viewer starts with: pictures and controls with their bodies, styles, layout,
  // background and document properties saved and loaded, unknown styles converted to 0.
  static TMVFOptions DefaultMVFOptions() {
    TMVFOptions Result;
    for (TMVFOption O : {mvfoSavePicturesBody, mvfoSaveControlsBody, mvfoIgnoreUnknownPicFmt, mvfoIgnoreUnknownCtrls,
                         mvfoConvUnknownStylesToZero, mvfoConvLargeImageIdxToZero, mvfoSaveBack, mvfoLoadBack,
                         mvfoSaveTextStyles, mvfoSaveParaStyles, mvfoSaveLayout, mvfoLoadLayout,
                         mvfoSaveDocProperties, mvfoLoadDocProperties})
      Result.Include(O);
    return Result;
  }

private:
  TMVStyle* FStyle;
  TMVRTFOptions FRTFOptions;
  TMVOptions FOptions;
  TMVFOptions FMVFOptions = DefaultMVFOptions();
  uint8_t FWarnings = 0;
  uint16_t FControlFlags = 0x0D03;
  std::vector<std::string> FDocProperties;
  std::vector<std::string> FDocParameters;
};
