// The configuration section: units, number and line settings, arcs, block
// numbers, feed rates, drilling conventions, the automatic coordinate
// control and the attach point. The multi-axis transformer's set-up is in
// corOptfileTransformerSetup.cpp.
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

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

using corOptfileAttributes::Row;

// A built-in register of the kind the configuration writes into; the
// register map always has them, so another kind ends the read.
template <class Register>
Register& BuiltIn(corRegisterMap& registers, const char16_t* id) {
  // The cast gives null both for a register that is absent and for one of another type, so the one
  // test below covers both. The reference handed back carries no ownership and must not outlive
  // the register.
  auto* reg = dynamic_cast<Register*>(registers.GetRegister(id).get());
  if (!reg) throw utlReportedError();
  return *reg;
}

// A drilling element and the settings that its attributes write.
struct DrillSetting {
  const char16_t* element;
  int corSharedData::*origin;  // null: the element's origin is not read
  // Receives true for any nonzero attribute value.
  bool corSharedData::*negative;
};
// ReadConfiguration walks this table in order, so a further drilling element of the same shape
// needs just a row here. The peck depth has a null origin, which makes the loop skip that
// attribute.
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

// Settings go straight into the shared data and the registers as they are read, and nothing here
// rolls them back: when a later element fails, the earlier ones have already been written. The
// order matters where one step uses the result of another, as the arc angles do with the units.
void corOptfileReader::ReadConfiguration(const qvxml::Document& document) {
  // Tested before anything is read because ReadFeedrates calls the transformer through this
  // pointer without a test of its own.
  if (!Target.Shared->Transformer) Fail(5, u"Multiaxis transformer is not attached!");

  constexpr std::string_view kPath[] = {"option-file", "configuration"};
  const qvxml::Node config = FirstAlong(document.AsNode(), kPath);
  if (!config) FailUnreported();

  corSharedData& shared = *Target.Shared;
  corRegisterMap& registers = *Target.Registers;

  // Has to come before the arcs below, whose scale depends on the AngularUnits stored here.
  ReadUnits(RequireChild(config, u"qvl:config-units"));

  registers.GetRegister(u"SM")->SetLong(
      IntegerOf(RequireChild(config, u"qvl:config-spline"), Row("config-spline", u"value")));

  shared.TimeFormat = TextOf(RequireChild(config, u"qvl:config-time-format"), Row("config-time-format", u"value"));
  DateFormatForDisplay(shared.TimeFormat);
  shared.DateFormat = TextOf(RequireChild(config, u"qvl:config-date-format"), Row("config-date-format", u"value"));
  DateFormatForDisplay(shared.DateFormat);

  const qvxml::Node numbers = RequireChild(config, u"qvl:config-number-formatting");
  shared.DecimalSeparator = TextOf(numbers, Row("config-number-formatting", u"decimalSeparator"));
  shared.ExponentLetter = TextOf(numbers, Row("config-number-formatting", u"exponentLetter"));
  shared.WordSeparator = TextOf(RequireChild(config, u"qvl:config-separator"), Row("config-separator", u"value"));
  shared.TrimSpaces =
      IntegerOf(RequireChild(config, u"qvl:config-trim-spaces"), Row("config-trim-spaces", u"value")) != 0;
  shared.LineEnd = TextOf(RequireChild(config, u"qvl:config-line-end"), Row("config-line-end", u"value"));

  const qvxml::Node arcTolerance = RequireChild(config, u"qvl:config-arc-tolerance");
  shared.ArcToleranceMode = IntegerOf(arcTolerance, Row("config-arc-tolerance", u"mode"));
  // The number serves just the zero test; register AT is given the attribute's text. Mode 0 lets a
  // tolerance of 0 through.
  const double tolerance = RealOf(arcTolerance, Row("config-arc-tolerance", u"value"));
  // The file's own tolerance of 0 would cut every arc as one line.
  if (shared.ArcToleranceMode != 0 && tolerance == 0.0)
    FailAttribute(corOptfileMessage::kZero, corOptfileMessage::kZeroText, arcTolerance, u"value");
  registers.GetRegister(u"AT")->SetFromText(TextOf(arcTolerance, Row("config-arc-tolerance", u"value")), u'\0');

  ReadWorkplaneDefinition(RequireChild(config, u"qvl:config-wp-definition"));

  const qvxml::Node frameNumber = RequireChild(config, u"qvl:config-frame-number");
  // Read ahead of the call because it is passed twice: as the end number itself and as a flag that
  // is 1 just for an end above 0. An end of 9999 gives 9999 and 1, an end of 0 gives 0 and 0.
  const double end = RealOf(frameNumber, Row("config-frame-number", u"end"));
  BuiltIn<corRegFrameNum>(registers, u"N")
      .SetNumbering(IntegerOf(frameNumber, Row("config-frame-number", u"output")),
                    RealOf(frameNumber, Row("config-frame-number", u"start")), end, end > 0 ? 1 : 0,
                    RealOf(frameNumber, Row("config-frame-number", u"step")));

  const qvxml::Node arcs = RequireChild(config, u"qvl:config-arcs");
  auto& arcAngle = BuiltIn<corRegArcAngle>(registers, u"AA");
  arcAngle.Origin = RealOf(arcs, Row("config-arcs", u"origin"));
  arcAngle.Minimum = RealOf(arcs, Row("config-arcs", u"min"));
  arcAngle.Maximum = RealOf(arcs, Row("config-arcs", u"max"));
  // The factor from radians to degrees, about 57.2958, which turns pi/2 into 90. With other
  // angular units the register's scale is left as it was.
  if (shared.AngularUnits == corAngularUnits::kDegrees) arcAngle.Scale = 180.0 / std::numbers::pi;

  ReadCircular(RequireChild(config, u"qvl:config-circular"));
  ReadFeedrates(RequireChild(config, u"qvl:config-feedrates"));

  shared.MultiaxisLinearization =
      IntegerOf(RequireChild(config, u"qvl:config-multiaxis"), Row("config-multiaxis", u"linearization"));
  ReadTransformerSetup(config);

  for (const DrillSetting& drill : kDrillSettings) {
    const qvxml::Node element = RequireChild(config, drill.element);
    // Member access binds tighter than the pointer-to-member operator, so this writes the field of
    // the shared data that the table row points to. The same two attribute rows serve all the
    // elements; what differs is the element passed in.
    if (drill.origin) shared.*drill.origin = IntegerOf(element, Row("config-drill-clear-plane", u"origin"));
    shared.*drill.negative = IntegerOf(element, Row("config-drill-peck-depth", u"negative")) != 0;
  }

  ReadRetractAndReconfigure(RequireChild(config, u"qvl:config-retract-reconfig"));
  ReadAttachPointAndCoordControl(config);

  const qvxml::Node drilling = RequireChild(config, u"qvl:config-multiaxis-drilling");
  // An empty optional never equals 1, so a missing word switches the setting off. The same holds
  // for the next line.
  shared.MultiaxisDrilling = WordOf(drilling, Row("config-multiaxis-drilling", u"mxsDrillEnable")) == 1;
  shared.MultiaxisDrillAvoidACC = WordOf(drilling, Row("config-multiaxis-drilling", u"mxsDrillAvoidACC")) == 1;
}

// Stores the linear and angular units both as enumerators in the shared data and as text in
// registers UE and SD. A missing linear word leaves Units and UE untouched, whereas a missing
// angular word sets AngularUnits to the enumerator of value 0.
void corOptfileReader::ReadUnits(const qvxml::Node& units) {
  corSharedData& shared = *Target.Shared;
  if (const std::optional<int> linear = WordOf(units, Row("config-units", u"linear"))) {
    // The word's number is cast directly, so the numbers of the row's words and the values of
    // corLinearUnits must stay in step. The angular units and the workplane definition below
    // depend on the same match.
    shared.Units = static_cast<corLinearUnits>(*linear);
    // "THE SAME" leaves UE as it is: the input's units settle it.
    if (shared.Units != corLinearUnits::kAsInput)
      Target.Registers->GetRegister(u"UE")->SetString(TextOf(units, Row("config-units", u"linear")));
  }
  const std::optional<int> angular = WordOf(units, Row("config-units", u"angular"));
  shared.AngularUnits = static_cast<corAngularUnits>(angular.value_or(0));
  Target.Registers->GetRegister(u"SD")->SetString(TextOf(units, Row("config-units", u"angular")));
}

void corOptfileReader::ReadWorkplaneDefinition(const qvxml::Node& definition) {
  corSharedData& shared = *Target.Shared;
  const std::optional<int> value = WordOf(definition, Row("config-wp-definition", u"value"));
  shared.WorkplaneDefinition = static_cast<corWorkplaneDefinition>(value.value_or(0));
  // The register knows two texts here: every definition other than Euler angles is written as
  // MACHINE.
  Target.Registers->GetRegister(u"WM")->SetString(
      shared.WorkplaneDefinition == corWorkplaneDefinition::kEulerAngles ? u"EULER" : u"MACHINE");

  // The file counts the static frame's twelve conventions first, then the
  // rotating frame's; the stored order code keeps the frame in its lowest
  // bit. -1 names none: the convention stays as it is.
  const std::int32_t convention = IntegerOf(definition, Row("config-wp-definition", u"eulerConvention"));
  if (convention >= 0 && convention <= 11) {
    // Static frame, lowest bit 0: convention 3 is stored as 6.
    shared.EulerConvention = 2 * convention;
  } else if (convention >= 12) {
    // Rotating frame, lowest bit 1: convention 12 is stored as 1 and convention 15 as 7.
    shared.EulerConvention = 2 * (convention - 12) + 1;
  }
}

void corOptfileReader::ReadCircular(const qvxml::Node& circular) {
  corSharedData& shared = *Target.Shared;
  // Not there: the plane counts neither as one with arcs nor as one without.
  const std::optional<int> xy = WordOf(circular, Row("config-circular", u"interpolation_xy"));
  const std::optional<int> xz = WordOf(circular, Row("config-circular", u"interpolation_xz"));
  const std::optional<int> yz = WordOf(circular, Row("config-circular", u"interpolation_yz"));
  // Comparing an empty optional with 1 or with 0 is false either way, which keeps a missing plane
  // out of both groups. With xy 1, xz 0 and yz missing, CircularEnabled and LinearizeXZ become
  // true while LinearizeYZ stays false.
  shared.CircularEnabled = xy == 1 || xz == 1 || yz == 1;
  shared.LinearizeXY = xy == 0;
  shared.LinearizeXZ = xz == 0;
  shared.LinearizeYZ = yz == 0;
  shared.QuadrantMode = IntegerOf(circular, Row("config-circular", u"quadrant")) != 0;
  shared.LinearizationSource = IntegerOf(circular, Row("config-circular", u"linSource")) != 0;
  shared.MaxArcRadius = RealOf(circular, Row("config-circular", u"maxRadius"));
  shared.MinArcRadius = RealOf(circular, Row("config-circular", u"minRadius"));
  // Equal radii pass. The message quotes the attributes as the file has them, not the parsed
  // numbers.
  if (shared.MinArcRadius > shared.MaxArcRadius) {
    Fail(3, u"Minimum arc radius %1 is greater than maximum arc radius %2", Attribute(circular, u"minRadius").c_str(),
         Attribute(circular, u"maxRadius").c_str());
  }
}

void corOptfileReader::ReadFeedrates(const qvxml::Node& feedrates) {
  // A negative one is out of its row's range.
  const double minimum = RealOf(feedrates, Row("config-feedrates", u"min"));
  const double maxRapid = RealOf(feedrates, Row("config-feedrates", u"maxRapid"));
  const double maxCutting = RealOf(feedrates, Row("config-feedrates", u"maxCutting"));
  // This test and the next establish minimum <= maxCutting <= maxRapid.
  if (minimum > maxCutting) Fail(87, u"Maximum Cutting Feed Rate can't be less than the Minimum Feed Rate");
  if (maxRapid < maxCutting) Fail(88, u"Maximum Rapid Feed Rate can't be less than the Maximum Cutting Feed Rate");
  // Given that order and no negative values, a rapid limit of 0 means that the other two are 0 as
  // well. Zeros below a positive rapid limit are accepted with warnings: 0, 0 and 5000 passes with
  // both.
  if (maxRapid == 0) Fail(89, u"All feed rates values are set to zero");
  if (minimum == 0) Target.Output->Message(utlInfoOutput::kWarningKind, 4, u"Minimum Feed Rate value is zero.");
  if (maxCutting == 0) {
    Target.Output->Message(utlInfoOutput::kWarningKind, 5, u"Maximum Cutting Feed Rate value is zero.");
  }

  corRegisterMap& registers = *Target.Registers;
  // The limits are set only after the checks above, and all four rate registers get the same three
  // values.
  for (const char16_t* id : {u"F", u"RS", u"RP", u"RC"}) {
    BuiltIn<corRegRate>(registers, id).SetLimits(minimum, maxRapid, maxCutting);
  }
  corRegBase& rapidLimit = *registers.GetRegister(u"RM");
  // The register's own number of decimals is handed back to it, so that only the value changes.
  // The cutting limit is treated likewise.
  rapidLimit.SetReal(maxRapid, rapidLimit.GetDecimals(), 0);
  corRegBase& cuttingLimit = *registers.GetRegister(u"MF");
  cuttingLimit.SetReal(maxCutting, cuttingLimit.GetDecimals(), 0);

  // Needed for the call's out parameter and not looked at afterwards; it is the returned value
  // that CheckTransformerCall gets.
  int result = 0;
  CheckTransformerCall(Target.Shared->Transformer->SetFeedrateLimits(minimum, maxRapid, maxCutting, &result));
}

void corOptfileReader::ReadAttachPointAndCoordControl(const qvxml::Node& config) {
  const qvxml::Node attachPoint = RequireChild(config, u"qvl:config-machine-attach-point");
  const qvxml::Node coordControl = RequireChild(config, u"qvl:config-automatic-coordinate-control");
  // The attach point's words are checked whether or not there is a control
  // to take them.
  const std::optional<int> pointType = WordOf(attachPoint, Row("config-machine-attach-point", u"mapoPointType"));
  const std::optional<int> threeAxisToolTip = WordOf(attachPoint, Row("config-machine-attach-point", u"mapo3AxisTT"));
  const bool enabled = WordOf(coordControl, Row("config-automatic-coordinate-control", u"accEnable")) == 1;
  const int presetNumber = WordOf(coordControl, Row("config-automatic-coordinate-control", u"accPreset")).value_or(0);
  // A register map without the control serves no blocks: nothing to configure.
  auto* control = dynamic_cast<corAutoCoordCtrl*>(Target.Registers->AutoCoordCtrl());
  // Leaves before the three mode texts are read, so they go unchecked in this case.
  if (!control) return;

  // A missing word keeps the control's present setting. Both attach point settings are applied
  // even when the control is then switched off below.
  if (pointType) control->AttachPointSetting = *pointType;
  if (threeAxisToolTip) control->ThreeAxisToolTip = *threeAxisToolTip;

  if (!enabled) {
    // Switched off, the control gets zeros and empty lists, and the mode texts are not read: one
    // that is too short is reported only when the control is enabled.
    control->Configure(0, 0, {}, {}, {});
    return;
  }

  // Each mode's text ends in three switch characters: local workplane, RTCP,
  // length compensation; "n" switches on. A 3+2 text with "m" in the first
  // of them takes the multi-axis switches, a 3-axis text with "3" the 3+2 ones.
  using Switches = std::array<int, 3>;
  // Returns the three switches as 1 or 0 together with the first switch character, which the
  // caller needs to see whether the mode borrows another's switches. A text ending in "nxn" gives
  // the lead "n" and the flags 1, 0, 1.
  auto switchesOf = [&](const corOptfileAttribute& row) {
    const utlBstring text = TextOf(coordControl, row);
    if (text.size() < 3) {
      Fail(corOptfileMessage::kTextTooShort, corOptfileMessage::kTextTooShortText, utlBstring(row.name).c_str(),
           u"qvl:config-automatic-coordinate-control", text.c_str());
    }
    // Relies on Fail not returning: the size is unsigned, and subtracting 3 from a shorter one
    // would wrap round to a huge index.
    const std::size_t first = text.size() - 3;
    struct Result {
      char16_t lead;
      Switches flags;
    };
    return Result{text[first],
                  {text[first] == u'n' ? 1 : 0, text[first + 1] == u'n' ? 1 : 0, text[first + 2] == u'n' ? 1 : 0}};
  };
  const auto multiaxis = switchesOf(Row("config-automatic-coordinate-control", u"cfgMultiaxis"));
  const auto threePlusTwoText = switchesOf(Row("config-automatic-coordinate-control", u"cfg3plus2"));
  // The modes are resolved from multi-axis down to 3-axis because borrowing can chain. With a
  // 3-axis lead of "3", a 3+2 lead of "m" and multi-axis flags 1, 1, 0, all three modes end up
  // with 1, 1, 0.
  const Switches threePlusTwo = threePlusTwoText.lead == u'm' ? multiaxis.flags : threePlusTwoText.flags;
  const auto threeAxisText = switchesOf(Row("config-automatic-coordinate-control", u"cfg3axis"));
  const Switches threeAxis = threeAxisText.lead == u'3' ? threePlusTwo : threeAxisText.flags;

  // The flags are regrouped from one set per mode to one list per switch, each in the order
  // 3-axis, 3+2, multi-axis. Flags of 0, 0, 1 for 3-axis, 1, 0, 0 for 3+2 and 1, 1, 0 for
  // multi-axis go in as {0, 1, 1}, {0, 0, 1} and {1, 0, 0}.
  control->Configure(1, presetNumber, {threeAxis[0], threePlusTwo[0], multiaxis.flags[0]},
                     {threeAxis[1], threePlusTwo[1], multiaxis.flags[1]},
                     {threeAxis[2], threePlusTwo[2], multiaxis.flags[2]});
}
