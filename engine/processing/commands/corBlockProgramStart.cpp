/*
 * Prepares the shared state that the blocks after the program start build on. OnCommand sets up
 * the transformer first, then the model workplane, the tool axis of a 3-axis program, the first
 * tool, the tolerances and the user's name. Failing transformer calls and a tolerance that is too
 * small end it with a reported error, so StartPending is set last and stays unset after a failed
 * start.
 */
#include "engine/processing/commands/corBlockProgramStart.h"

#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corProcessUserName.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockTransformer.h"
#include "engine/processing/preload/corPreloadInfoList.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

double RawValue(corRegisterMap& registers, const char16_t* id) { return *registers.GetRegister(id)->GetRawRealRef(0); }

}  // namespace

void corBlockProgramStart::Assign(const char16_t* id, double value) {
  corRegBase& reg = *RegisterMap->GetRegister(id);
  reg.SetReal(value, reg.GetDecimals(), 0);
}

void corBlockProgramStart::OnCommand() {
  InitializeTransformer();
  InitModelWorkplane();
  if (SharedData->ThreeAxisProgram) {
    Assign(u"IF", 0.0);
    Assign(u"JF", 0.0);
    Assign(u"KF", 1.0);
    // Copies the values back out of the registers just set, so the two tool axes agree.
    for (const auto& [to, from] : {std::pair{u"IT", u"IF"}, {u"JT", u"JF"}, {u"KT", u"KF"}})
      Assign(to, RegisterMap->GetRegister(from)->GetReal(0));
  }
  WPTransform->TransformPointsBack();
  // The list may be absent or empty; PN then keeps its value. With tools 7 and 3 in the list, PN
  // becomes 7.
  const corPreloadInfoList* toolpaths = SharedData->ToolpathList.get();
  if (toolpaths && toolpaths->Count() > 0)
    RegisterMap->GetRegister(u"PN")->SetReal(toolpaths->Next().GetValue(u"TN").ToDouble(), 0, 0);
  SetTolerances();
  SetUserName();
  SharedData->StartPending = true;
}

void corBlockProgramStart::InitializeTransformer() {
  // Raises error 68 when there is no transformer, so the calls below can rely on the reference.
  ImxsTrsLink& transformer = corRequireTransformer(*RegisterMap, *InfoOutput);
  corInfoOutput* const output = InfoOutput.get();
  corAutoCoordCtrl* const control = corFindAutoCoordCtrl(*RegisterMap);
  int result = 0;
  const double userPoint[3] = {0.0, 0.0, 0.0};
  // Without a coordinate control the attach point setting is 0.
  corCheckTransformer(output, &transformer, 0,
                      transformer.SetMachineAttachPoint(control ? control->AttachPointSetting : 0, userPoint, &result));
  // The 1 makes a failure here leave a negative stored code in the output as well, which a failure
  // of the attach point call with its 0 does not.
  corCheckTransformer(output, &transformer, 1, transformer.InitializeMultiaxisProcessor(&result));
  // The transformer starts without linearisation; it takes the option
  // file's setting here, not first at a from point, which a toolpath need
  // not have.
  corCheckTransformer(output, &transformer, 0,
                      transformer.SetLinTolerance(SharedData->MultiaxisLinearization, 0.0, 0.0, nullptr));
  RegisterMap->RefreshMachineCoordinates();
  // Without a control the pivot is the output point.
  const int attachPoint = control ? control->DefaultAttachPoint() : corAutoCoordCtrl::kPivot;
  corCheckTransformer(output, &transformer, 0, transformer.SetGeometryCompensation(attachPoint, 0.0, &result));
  int axes = 0;
  corCheckTransformer(output, &transformer, 0, transformer.GetAxesNumber(&axes));
  int headRotaryAxes = 0;
  corCheckTransformer(output, &transformer, 0, transformer.GetNumOfHeadRotayAxes(&headRotaryAxes));
  if (control) control->HeadRotaryAxes = headRotaryAxes;
  // RS and RP are read here, so they must hold their rates before the program start runs.
  corCheckTransformer(
      output, &transformer, 0,
      transformer.CoDetermineRetractAndReconfigureFeedRates(RegisterMap->GetRegister(u"RS")->GetReal(0),
                                                            RegisterMap->GetRegister(u"RP")->GetReal(0), &result));
}

void corBlockProgramStart::InitModelWorkplane() {
  corRegisterMap& registers = *RegisterMap;
  const matVector3D origin(RawValue(registers, u"UX"), RawValue(registers, u"UY"), RawValue(registers, u"UZ"));
  // The order matters: U1 to U9 fill the matrix elements m[0] to m[8] in turn.
  static constexpr const char16_t* kAxes[9] = {u"U1", u"U2", u"U3", u"U4", u"U5", u"U6", u"U7", u"U8", u"U9"};
  matMatrix3D axes;
  for (int k = 0; k < 9; ++k) axes.m[k] = RawValue(registers, kAxes[k]);
  WPTransform->InitModelWorkplane(matWorkplane3D(origin, axes));
}

void corBlockProgramStart::SetTolerances() {
  matTolerances& tolerances = corRequireTolerances(*RegisterMap, *InfoOutput);
  corRegBase& toolpathTolerance = *RegisterMap->GetRegister(u"OT");
  // With another source the tolerance already configured stays and OT is ignored here.
  if (SharedData->MultiaxisToleranceSource == 0) tolerances.SetLinear(toolpathTolerance.GetReal(0));
  // Tests the value in force whichever source it came from, and before ET and AT are written.
  if (tolerances.linear < matSmallestTolerance) {
    InfoOutput->Error(0, 32, u"Arc linearisation tolerance value is too small");
    throw utlReportedError();
  }
  Assign(u"ET", tolerances.linear);
  // The linear tolerance's number, taken as degrees.
  tolerances.SetAngular(tolerances.linear * kDegreesToRadians);
  if (SharedData->ArcToleranceMode == 0) Assign(u"AT", toolpathTolerance.GetReal(0));
}

void corBlockProgramStart::SetUserName() {
  utlBstring name;
  // The comparison is exact: "true" or "1" leads to the name of the process's user.
  if (corSharedData::ReadUserSetting(u"IsCustomUserName") == u"True")
    name = corSharedData::ReadUserSetting(u"UserName");
  else
    name = corProcessUserName();
  RegisterMap->GetRegister(u"UC")->SetString(name);
}
