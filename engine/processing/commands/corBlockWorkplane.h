#pragma once
// Workplane commands: OW takes a new workplane for the following moves; WN
// and WF switch the local workplane (register MW) on and off. Under the
// automatic coordinate control the local workplane goes off before a new
// workplane, and in 3+2 work a tool axis that has left the workplane's axis
// is put back onto it, with a move written in front of the workplane when
// the transformer linearises.
#include "engine/processing/template/corBlockBase.h"

class corAutoCoordCtrl;

class corBlockWorkplane : public corBlockBase {
 public:
  corBlockWorkplane(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                    utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                    utlSafePointer<corInfoOutput> output);

  void OnCommand() override;
  int HasRedirect() override { return 1; }
  // [WF_][LM_ or OS_]OW
  utlBstring GetRedirect(const utlBstring& code) override;
  // Error 68 without a transformer; without the control, the workplane
  // moves the coordinates itself.
  void BeforeEvaluate() override;

  std::int32_t ToolAxisMovePending = 0;  // a move must put the tool onto the corrected axis first

 private:
  corAutoCoordCtrl* CoordCtrl = nullptr;
};

// The local workplane on (WN) and off (WF).
class corBlockWorkplaneON : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;
  void OnCommand() override;
};

class corBlockWorkplaneOFF : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;
  void OnCommand() override;
};
