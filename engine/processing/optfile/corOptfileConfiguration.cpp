// The configuration section: units, number and line settings, arcs, block
// numbers, feed rates, drilling conventions, the automatic coordinate
// control and the attach point. The multi-axis transformer's set-up is in
// corOptfileTransformerSetup.cpp.
#include <array>
#include <cmath>
#include <numbers>

#include "engine/foundation/registers/corDateTimeFormat.h"
#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/motion/corAutoCoordCtrl.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"

namespace {

// A built-in register of the kind the configuration writes into; the
// register map always has them, so another kind ends the read.
template <class Register>
Register& BuiltIn(corRegisterMap& registers, const char16_t* id) {
  auto* reg = dynamic_cast<Register*>(registers.GetRegister(id).get());
  if (!reg) throw utlReportedError();
  return *reg;
}

utlBstring UpperCase(utlBstring text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// A drilling element and the settings that its attributes write.
struct DrillSetting {
  const char16_t* element;
  int corSharedData::*origin;  // null: the element's origin is not read
  bool corSharedData::*negative;
};
constexpr DrillSetting kDrillSettings[] = {
    {u"qvl:config-drill-clear-plane", &corSharedData::DrillClearPlaneOrigin, &corSharedData::DrillClearPlaneNegative},
    {u"qvl:config-drill-first-depth", &corSharedData::DrillFirstDepthOrigin, &corSharedData::DrillFirstDepthNegative},
    {u"qvl:config-drill-hole-top", &corSharedData::DrillHoleTopOrigin, &corSharedData::DrillHoleTopNegative},
    {u"qvl:config-drill-peck-depth", nullptr, &corSharedData::DrillPeckDepthNegative},
    {u"qvl:config-drill-total-depth", &corSharedData::DrillTotalDepthOrigin, &corSharedData::DrillTotalDepthNegative},
    {u"qvl:config-drill-retract-2nd-height", &corSharedData::DrillRetract2ndHeightOrigin,
     &corSharedData::DrillRetract2ndHeightNegative},
};

}  // namespace

void corOptfileReader::ReadConfiguration(const qvxml::Document& document) {
  if (!Target.Shared->Transformer) Fail(5, u"Multiaxis transformer is not attached!");

  constexpr std::string_view kPath[] = {"option-file", "configuration"};
  const qvxml::Node config = FirstAlong(document.AsNode(), kPath);
  if (!config) FailUnreported();

  corSharedData& shared = *Target.Shared;
  corRegisterMap& registers = *Target.Registers;

  ReadUnits(RequireChild(config, u"qvl:config-units"));

  registers.GetRegister(u"SM")->SetLong(IntegerAttribute(RequireChild(config, u"qvl:config-spline"), u"value"));

  shared.TimeFormat = Attribute(RequireChild(config, u"qvl:config-time-format"), u"value");
  DateFormatForDisplay(shared.TimeFormat);
  shared.DateFormat = Attribute(RequireChild(config, u"qvl:config-date-format"), u"value");
  DateFormatForDisplay(shared.DateFormat);

  const qvxml::Node numbers = RequireChild(config, u"qvl:config-number-formatting");
  shared.DecimalSeparator = Attribute(numbers, u"decimalSeparator");
  shared.ExponentLetter = Attribute(numbers, u"exponentLetter");
  shared.WordSeparator = Attribute(RequireChild(config, u"qvl:config-separator"), u"value");
  shared.TrimSpaces = IntegerAttribute(RequireChild(config, u"qvl:config-trim-spaces"), u"value") != 0;
  shared.LineEnd = Attribute(RequireChild(config, u"qvl:config-line-end"), u"value");

  const qvxml::Node arcTolerance = RequireChild(config, u"qvl:config-arc-tolerance");
  shared.ArcToleranceMode = IntegerAttribute(arcTolerance, u"mode");
  // A tolerance that is no number would take 0.
  RealAttribute(arcTolerance, u"value");
  registers.GetRegister(u"AT")->SetFromText(Attribute(arcTolerance, u"value"), u'\0');

  ReadWorkplaneDefinition(RequireChild(config, u"qvl:config-wp-definition"));

  const qvxml::Node frameNumber = RequireChild(config, u"qvl:config-frame-number");
  const double end = RealAttribute(frameNumber, u"end");
  BuiltIn<corRegFrameNum>(registers, u"N")
      .SetNumbering(IntegerAttribute(frameNumber, u"output"), RealAttribute(frameNumber, u"start"), end,
                    end > 0 ? 1 : 0, RealAttribute(frameNumber, u"step"));

  const qvxml::Node arcs = RequireChild(config, u"qvl:config-arcs");
  auto& arcAngle = BuiltIn<corRegArcAngle>(registers, u"AA");
  arcAngle.Origin = RealAttribute(arcs, u"origin");
  arcAngle.Minimum = RealAttribute(arcs, u"min");
  arcAngle.Maximum = RealAttribute(arcs, u"max");
  if (shared.AngularUnits == corAngularUnits::kDegrees) arcAngle.Scale = 180.0 / std::numbers::pi;

  ReadCircular(RequireChild(config, u"qvl:config-circular"));
  ReadFeedrates(RequireChild(config, u"qvl:config-feedrates"));

  shared.MultiaxisLinearization = IntegerAttribute(RequireChild(config, u"qvl:config-multiaxis"), u"linearization");
  ReadTransformerSetup(config);

  for (const DrillSetting& drill : kDrillSettings) {
    const qvxml::Node element = RequireChild(config, drill.element);
    if (drill.origin) shared.*drill.origin = IntegerAttribute(element, u"origin");
    shared.*drill.negative = IntegerAttribute(element, u"negative") != 0;
  }

  ReadRetractAndReconfigure(RequireChild(config, u"qvl:config-retract-reconfig"));
  ReadAttachPointAndCoordControl(config);

  const qvxml::Node drilling = RequireChild(config, u"qvl:config-multiaxis-drilling");
  shared.MultiaxisDrilling = Attribute(drilling, u"mxsDrillEnable") == u"ON";
  shared.MultiaxisDrillAvoidACC = Attribute(drilling, u"mxsDrillAvoidACC") == u"ON";
}

void corOptfileReader::ReadUnits(const qvxml::Node& units) {
  corSharedData& shared = *Target.Shared;
  const utlBstring linear = Attribute(units, u"linear");
  if (linear == u"MM") {
    Target.Registers->GetRegister(u"UE")->SetString(linear);
    shared.Units = corLinearUnits::kMillimetres;
  } else if (linear == u"INCH") {
    Target.Registers->GetRegister(u"UE")->SetString(linear);
    shared.Units = corLinearUnits::kInches;
  } else if (linear == u"THE SAME") {
    shared.Units = corLinearUnits::kAsInput;
  }
  const utlBstring angular = Attribute(units, u"angular");
  if (angular == u"DEG") {
    shared.AngularUnits = corAngularUnits::kDegrees;
  } else if (angular == u"RAD") {
    shared.AngularUnits = corAngularUnits::kRadians;
  }
  // SD knows only DEG and RAD: any other text (an absent one too) ends the read.
  Target.Registers->GetRegister(u"SD")->SetString(angular);
}

void corOptfileReader::ReadWorkplaneDefinition(const qvxml::Node& definition) {
  corSharedData& shared = *Target.Shared;
  const utlBstring value = UpperCase(Attribute(definition, u"value"));
  if (value == u"MACHINE") {
    shared.WorkplaneDefinition = corWorkplaneDefinition::kMachineAngles;
  } else if (value == u"EULER") {
    shared.WorkplaneDefinition = corWorkplaneDefinition::kEulerAngles;
  }
  Target.Registers->GetRegister(u"WM")->SetString(value);

  // The file counts the static frame's twelve conventions first, then the
  // rotating frame's; the stored order code keeps the frame in its lowest bit.
  const std::int32_t convention = IntegerAttribute(definition, u"eulerConvention");
  if (convention >= 0 && convention <= 11) {
    shared.EulerConvention = 2 * convention;
  } else if (convention >= 12 && convention <= 23) {
    shared.EulerConvention = 2 * (convention - 12) + 1;
  }
}

void corOptfileReader::ReadCircular(const qvxml::Node& circular) {
  corSharedData& shared = *Target.Shared;
  const utlBstring xy = Attribute(circular, u"interpolation_xy");
  const utlBstring xz = Attribute(circular, u"interpolation_xz");
  const utlBstring yz = Attribute(circular, u"interpolation_yz");
  shared.CircularEnabled = xy == u"1" || xz == u"1" || yz == u"1";
  shared.LinearizeXY = xy == u"0";
  shared.LinearizeXZ = xz == u"0";
  shared.LinearizeYZ = yz == u"0";
  shared.QuadrantMode = IntegerAttribute(circular, u"quadrant") != 0;
  shared.LinearizationSource = IntegerAttribute(circular, u"linSource") != 0;
  const utlBstring maxRadius = Attribute(circular, u"maxRadius");
  const utlBstring minRadius = Attribute(circular, u"minRadius");
  shared.MaxArcRadius = RealAttribute(circular, u"maxRadius");
  shared.MinArcRadius = RealAttribute(circular, u"minRadius");
  if (shared.MinArcRadius > shared.MaxArcRadius) {
    Fail(3, u"Minimum arc radius %1 is greater than maximum arc radius %2", minRadius.c_str(), maxRadius.c_str());
  }
}

void corOptfileReader::ReadFeedrates(const qvxml::Node& feedrates) {
  const double minimum = RealAttribute(feedrates, u"min");
  const double maxRapid = RealAttribute(feedrates, u"maxRapid");
  const double maxCutting = RealAttribute(feedrates, u"maxCutting");
  if (minimum < 0) Fail(86, u"Minimum Feed Rate can't be negative");
  if (minimum > maxCutting) Fail(87, u"Maximum Cutting Feed Rate can't be less than the Minimum Feed Rate");
  if (maxRapid < maxCutting) Fail(88, u"Maximum Rapid Feed Rate can't be less than the Maximum Cutting Feed Rate");
  if (maxRapid == 0) Fail(89, u"All feed rates values are set to zero");
  if (minimum == 0) Target.Output->Message(utlInfoOutput::kWarningKind, 4, u"Minimum Feed Rate value is zero.");
  if (maxCutting == 0) {
    Target.Output->Message(utlInfoOutput::kWarningKind, 5, u"Maximum Cutting Feed Rate value is zero.");
  }

  corRegisterMap& registers = *Target.Registers;
  for (const char16_t* id : {u"F", u"RS", u"RP", u"RC"}) {
    BuiltIn<corRegRate>(registers, id).SetLimits(minimum, maxRapid, maxCutting);
  }
  corRegBase& rapidLimit = *registers.GetRegister(u"RM");
  rapidLimit.SetReal(maxRapid, rapidLimit.GetDecimals(), 0);
  corRegBase& cuttingLimit = *registers.GetRegister(u"MF");
  cuttingLimit.SetReal(maxCutting, cuttingLimit.GetDecimals(), 0);

  int result = 0;
  CheckTransformerCall(Target.Shared->Transformer->SetFeedrateLimits(minimum, maxRapid, maxCutting, &result));
}

void corOptfileReader::ReadAttachPointAndCoordControl(const qvxml::Node& config) {
  const qvxml::Node attachPoint = RequireChild(config, u"qvl:config-machine-attach-point");
  const qvxml::Node coordControl = RequireChild(config, u"qvl:config-automatic-coordinate-control");
  // A register map without the control serves no blocks: nothing to configure.
  auto* control = dynamic_cast<corAutoCoordCtrl*>(Target.Registers->AutoCoordCtrl());
  if (!control) return;

  const utlBstring pointType = Attribute(attachPoint, u"mapoPointType");
  if (pointType == u"tool_tip") {
    control->AttachPointSetting = 1;
  } else if (pointType == u"gauge_face") {
    control->AttachPointSetting = 2;
  } else if (pointType == u"pivot") {
    control->AttachPointSetting = 3;
  } else if (pointType == u"user") {
    control->AttachPointSetting = 4;
  }
  const utlBstring threeAxisToolTip = Attribute(attachPoint, u"mapo3AxisTT");
  if (threeAxisToolTip == u"OFF") {
    control->ThreeAxisToolTip = 0;
  } else if (threeAxisToolTip == u"ON") {
    control->ThreeAxisToolTip = 1;
  }

  if (Attribute(coordControl, u"accEnable") != u"1") {
    control->Configure(0, 0, {}, {}, {});
    return;
  }
  const utlBstring preset = Attribute(coordControl, u"accPreset");
  int presetNumber = 0;
  if (preset == u"acc_preset_3axis") {
    presetNumber = 1;
  } else if (preset == u"acc_preset_mxs") {
    presetNumber = 2;
  } else if (preset == u"acc_preset_mxs_rtcp") {
    presetNumber = 3;
  } else if (preset == u"acc_preset_mxs_rtcp_wp") {
    presetNumber = 4;
  }

  // Each mode's text ends in three switch characters: local workplane, RTCP,
  // length compensation; "n" switches on. A 3+2 text with "m" in the first
  // of them takes the multi-axis switches, a 3-axis text with "3" the 3+2 ones.
  using Switches = std::array<int, 3>;
  auto switchesOf = [&](const char16_t* attribute) {
    const utlBstring text = Attribute(coordControl, attribute);
    if (text.size() < 3) {
      Fail(corOptfileMessage::kTextTooShort, corOptfileMessage::kTextTooShortText, attribute,
           u"qvl:config-automatic-coordinate-control", text.c_str());
    }
    const std::size_t first = text.size() - 3;
    struct Result {
      char16_t lead;
      Switches flags;
    };
    return Result{text[first],
                  {text[first] == u'n' ? 1 : 0, text[first + 1] == u'n' ? 1 : 0, text[first + 2] == u'n' ? 1 : 0}};
  };
  const auto multiaxis = switchesOf(u"cfgMultiaxis");
  const auto threePlusTwoText = switchesOf(u"cfg3plus2");
  const Switches threePlusTwo = threePlusTwoText.lead == u'm' ? multiaxis.flags : threePlusTwoText.flags;
  const auto threeAxisText = switchesOf(u"cfg3axis");
  const Switches threeAxis = threeAxisText.lead == u'3' ? threePlusTwo : threeAxisText.flags;

  control->Configure(1, presetNumber, {threeAxis[0], threePlusTwo[0], multiaxis.flags[0]},
                     {threeAxis[1], threePlusTwo[1], multiaxis.flags[1]},
                     {threeAxis[2], threePlusTwo[2], multiaxis.flags[2]});
}
