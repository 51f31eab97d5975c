#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

struct IntField {
  const char* name;
  int corSharedData::*field;
  int resetValue;  // the construction value too
  bool kept;       // Reset leaves it as it is
};

// Every integer setting with its value after construction and Reset.
const IntField kIntFields[] = {
    {"Units", &corSharedData::Units, 2, false},
    {"AngularUnits", &corSharedData::AngularUnits, 0, false},
    {"TrimSpaces", &corSharedData::TrimSpaces, 0, false},
    {"SplineStarted", &corSharedData::SplineStarted, 0, false},
    {"ArcToleranceMode", &corSharedData::ArcToleranceMode, 0, false},
    {"ArcState", &corSharedData::ArcState, 0, false},
    {"CircularEnabled", &corSharedData::CircularEnabled, 0, false},
    {"QuadrantMode", &corSharedData::QuadrantMode, 0, false},
    {"LinearizationSource", &corSharedData::LinearizationSource, 0, false},
    {"ArcClockwise", &corSharedData::ArcClockwise, 0, false},
    {"LinearizeXY", &corSharedData::LinearizeXY, 1, false},
    {"LinearizeXZ", &corSharedData::LinearizeXZ, 1, false},
    {"LinearizeYZ", &corSharedData::LinearizeYZ, 1, false},
    {"ToolpathIndex", &corSharedData::ToolpathIndex, -1, false},
    {"MultiaxisOn", &corSharedData::MultiaxisOn, 0, false},
    {"MultiaxisUsed", &corSharedData::MultiaxisUsed, 0, false},
    {"EulerConvention", &corSharedData::EulerConvention, -1, false},
    {"MultiaxisToleranceSource", &corSharedData::MultiaxisToleranceSource, 0, false},
    {"MultiaxisLinearization", &corSharedData::MultiaxisLinearization, 0, false},
    {"DrillClearPlaneOrigin", &corSharedData::DrillClearPlaneOrigin, 5, false},
    {"DrillFirstDepthOrigin", &corSharedData::DrillFirstDepthOrigin, 5, false},
    {"DrillHoleTopOrigin", &corSharedData::DrillHoleTopOrigin, 5, false},
    {"DrillTotalDepthOrigin", &corSharedData::DrillTotalDepthOrigin, 5, false},
    {"DrillRetract2ndHeightOrigin", &corSharedData::DrillRetract2ndHeightOrigin, 5, false},
    {"DrillClearPlaneNegative", &corSharedData::DrillClearPlaneNegative, 0, false},
    {"DrillFirstDepthNegative", &corSharedData::DrillFirstDepthNegative, 0, false},
    {"DrillHoleTopNegative", &corSharedData::DrillHoleTopNegative, 0, false},
    {"DrillPeckDepthNegative", &corSharedData::DrillPeckDepthNegative, 0, false},
    {"DrillTotalDepthNegative", &corSharedData::DrillTotalDepthNegative, 0, false},
    {"DrillRetract2ndHeightNegative", &corSharedData::DrillRetract2ndHeightNegative, 0, false},
    {"MultiaxisDrilling", &corSharedData::MultiaxisDrilling, 0, false},
    {"CycleWorkplaneOpen", &corSharedData::CycleWorkplaneOpen, 0, false},
    {"WorkplaneDefinition", &corSharedData::WorkplaneDefinition, 0, false},
    {"ProcessingMode", &corSharedData::ProcessingMode, 0, true},
    {"ControllerModelChanged", &corSharedData::ControllerModelChanged, 1, false},
    {"MultiaxisDrillAvoidACC", &corSharedData::MultiaxisDrillAvoidACC, 0, true},
    {"ThreeAxisProgram", &corSharedData::ThreeAxisProgram, 0, false},
    {"LineCounter", &corSharedData::LineCounter, 0, false},
    // Cleared, so that a run that failed half-way leaves nothing for the next.
    {"SkipNextLinearization", &corSharedData::SkipNextLinearization, 0, false},
    {"CompositeProbeRedirected", &corSharedData::CompositeProbeRedirected, 0, false},
    {"StartPending", &corSharedData::StartPending, 0, false},
};

TEST(corSharedData, ConstructionValues) {
  corSharedData shared;
  for (const auto& f : kIntFields) EXPECT_EQ(shared.*f.field, f.resetValue) << f.name;
  EXPECT_EQ(shared.DecimalSeparator, u".");
  EXPECT_EQ(shared.ExponentLetter, u"e");
  EXPECT_EQ(shared.UserParameterPrefix, u"");  // "udp_" only once reset
  EXPECT_EQ(shared.MaxArcRadius, 0.0);
  EXPECT_FALSE(shared.Transformer);
  EXPECT_FALSE(shared.ToolList);
}

TEST(corSharedData, ResetRestoresRunStateAndKeepsSettingsAndLinks) {
  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  corSharedData shared;
  for (const auto& f : kIntFields) shared.*f.field = 42;
  shared.DecimalSeparator = u",";
  shared.ExponentLetter = u"E";
  shared.LineEnd = u";";
  shared.WordSeparator = u" ";
  shared.TimeFormat = u"%H";
  shared.DateFormat = u"%d";
  shared.MaxArcRadius = 500.0;
  shared.MinArcRadius = 0.01;
  shared.UserParameterPrefix = u"p_";
  shared.Transformer = transformer;
  int scriptStandIn = 0;  // the script link only designates; a stand-in address will do
  shared.ScriptDispatch = reinterpret_cast<corScriptCalls*>(&scriptStandIn);
  shared.CurrentWorkplane.workplane.origin = matVector3D(1, 2, 3);
  shared.CurrentWorkplane.workplane.axes.m[0] = 1.0;
  shared.CurrentWorkplane.machineCoords.names = u"XYZA";
  shared.CurrentWorkplane.machineCoords.values = {1, 2, 3, 4};
  shared.SavedWorkplane.angles = matVector3D(0.5, 0, 0);
  shared.ReferenceToolAxis = matVector3D(0, 0, 1);
  // A run that failed half-way leaves no positioning due for the next.
  const double pose[6] = {1, 2, 3, 0, 0, 1};
  corPositioningPlanner planner(shared.Positioning);
  planner.Positioned();
  planner.WayOntoFromDefined();
  planner.TurnWithNextMove(pose);
  planner.TurnOnWay();
  planner.MoveWrittenByWay();
  planner.KeepPoseBeforeTurn(pose);

  shared.Reset();

  const corPositioningState& state = shared.Positioning;
  EXPECT_FALSE(state.MoveMade() || state.MachinePlaced() || state.FromWayDefined() || state.TurnPending() ||
               state.ReorientPending() || state.SkipMove() || state.TurnUndoPending());

  for (const auto& f : kIntFields) EXPECT_EQ(shared.*f.field, f.kept ? 42 : f.resetValue) << f.name;
  EXPECT_EQ(shared.DecimalSeparator, u",");
  EXPECT_EQ(shared.ExponentLetter, u"E");
  EXPECT_EQ(shared.LineEnd, u";");
  EXPECT_EQ(shared.WordSeparator, u" ");
  EXPECT_EQ(shared.TimeFormat, u"%H");
  EXPECT_EQ(shared.DateFormat, u"%d");
  EXPECT_EQ(shared.MaxArcRadius, 0.0);
  EXPECT_EQ(shared.MinArcRadius, 0.0);
  EXPECT_EQ(shared.UserParameterPrefix, u"udp_");
  EXPECT_EQ(shared.Transformer.Get(), transformer.Get());
  EXPECT_EQ(transformer->RefCount(), 2u);
  EXPECT_EQ(static_cast<void*>(shared.ScriptDispatch.get()), &scriptStandIn);
  for (const corWorkplaneData* record : {&shared.CurrentWorkplane, &shared.SavedWorkplane}) {
    EXPECT_EQ(record->workplane.origin.x, 0.0);
    EXPECT_EQ(record->workplane.axes.m[0], 0.0);
    EXPECT_TRUE(record->machineCoords.names.empty());
    EXPECT_TRUE(record->machineCoords.values.empty());
    EXPECT_EQ(record->angles.x, 0.0);
  }
  EXPECT_EQ(shared.ReferenceToolAxis.z, 0.0);
}

TEST(corSharedData, ReleasesItsLinksWhenDestroyed) {
  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  {
    corSharedData shared;
    shared.Transformer = transformer;
    EXPECT_EQ(transformer->RefCount(), 2u);
  }
  EXPECT_EQ(transformer->RefCount(), 1u);
}

TEST(corSharedData, ReadUserSettingGivesStringsAndNumbersAsText) {
  qvtest::TempUserSettings settings;
  const std::u16string key = u"Software\\Orvanta\\Quorvel";
  EXPECT_EQ(corSharedData::ReadUserSetting(u"UserName"), u"");  // no store yet

  auto store = qvsettings::SettingsStore::User();
  ASSERT_EQ(store.WriteString(key, u"UserName", u"Operator 7"), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt32(key, u"IsCustomUserName", 1), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt32(key, u"AllBits", -1), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt64(key, u"Wide", 5), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(key, u"Multi", std::u16string(u"first\0second", 12)), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(key, u"Empty", u""), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(u"Software\\Orvanta", u"Elsewhere", u"x"), qvcom::S_OK);

  const struct {
    const char16_t* name;
    std::u16string text;
  } cases[] = {
      {u"UserName", u"Operator 7"},
      {u"username", u"Operator 7"},  // names match without regard to case
      {u"IsCustomUserName", u"1"},
      {u"AllBits", u"4294967295"},
      {u"Wide", u""},  // neither a string nor a 32-bit number
      {u"Multi", u"first"},
      {u"Empty", u""},
      {u"Missing", u""},
      {u"Elsewhere", u""},  // outside the product's key
  };
  for (const auto& c : cases) EXPECT_EQ(corSharedData::ReadUserSetting(c.name), c.text) << utlBstring(c.name).ToUtf8();
}

}  // namespace
