#pragma once
// Multi-axis output on (MN) and off (MF). They switch the machining mode of
// the automatic coordinate control (continuous multi-axis, or 3+2 after
// it), switch the local workplane off in front of the command when the new
// mode asks for it, and set RTCP (XP) and tool-length compensation (TC) as
// the mode's settings require.
#include "engine/processing/template/corBlockBase.h"

class corAutoCoordCtrl;

// What MN and MF share: the redirect and the switches.
class corBlockMultiaxisSwitch : public corBlockBase {
 public:
  corBlockMultiaxisSwitch(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                          utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                          utlSafePointer<corInfoOutput> output);

  int HasRedirect() override { return 1; }
  // WF in front when the local workplane must go off; never WN. Then the
  // move onto the workplane's axis that going into 3+2 work may need.
  utlBstring GetRedirect(const utlBstring& code) override;
  void BeforeEvaluate() override;

  std::int32_t ToolAxisMovePending = 0;  // a move must put the tool onto the workplane's axis first

 protected:
  corAutoCoordCtrl* CoordCtrl = nullptr;
  utlSafePointer<corRegBase> Rtcp;                // XP
  utlSafePointer<corRegBase> LengthCompensation;  // TC
};

class corBlockMultiaxisON : public corBlockMultiaxisSwitch {
 public:
  using corBlockMultiaxisSwitch::corBlockMultiaxisSwitch;
  void OnCommand() override;
};

class corBlockMultiaxisOFF : public corBlockMultiaxisSwitch {
 public:
  using corBlockMultiaxisSwitch::corBlockMultiaxisSwitch;
  void OnCommand() override;
};
