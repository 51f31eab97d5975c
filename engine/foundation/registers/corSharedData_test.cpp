/*
 * Checks three things about the shared record: the values it has when built, what Reset clears or
 * keeps, and how user settings become text. One table of integer-like members serves the first two
 * tests, each row carrying its expected value and whether Reset leaves it alone. The Reset test
 * changes every row and many of the other members, drives the positioning state through its
 * planner, calls Reset once and compares. Strings, radii, links and workplane records don't fit
 * the table's integer reader and are checked by hand. The settings test works on a temporary store
 * that it fills itself.
 */
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

// One setting of the run state (an integer, a flag or a mode), read as its
// integer value; scribbling sets a value other than the construction one.
struct Field {
  const char* name;
  // Plain function pointers give every row the same type, whatever the type of the member behind
  // it.
  int (*get)(const corSharedData&);
  void (*scribble)(corSharedData&);
  // For kept rows this is still the construction value; after Reset they are compared with the
  // scribbled value instead.
  int resetValue;  // the construction value too
  bool kept;       // Reset leaves it as it is
};

// Builds the row for one member. The member is a template argument and not a captured value, so
// both lambdas are captureless and convert to the function pointers that Field stores.
template <auto member>
Field F(const char* name, int resetValue, bool kept) {
  using Value = std::remove_cvref_t<decltype(std::declval<corSharedData&>().*member)>;
  const auto get = [](const corSharedData& shared) { return static_cast<int>(shared.*member); };
  const auto scribble = [](corSharedData& shared) {
    // A flag has to be inverted: 42 converted to bool is true, which would leave flags that start
    // as true, such as LinearizeXY, unchanged. For the other types 42 differs from every reset
    // value in the table (-1, 0, 2 and 5).
    if constexpr (std::is_same_v<Value, bool>) shared.*member = !(shared.*member);
    else
      shared.*member = static_cast<Value>(42);
  };
  return {name, get, scribble, resetValue, kept};
}

// Every integer, flag and mode with its value after construction and Reset.
const Field kFields[] = {
    F<&corSharedData::Units>("Units", 2, false),
    F<&corSharedData::AngularUnits>("AngularUnits", 0, false),
    F<&corSharedData::TrimSpaces>("TrimSpaces", 0, false),
    F<&corSharedData::SplineStarted>("SplineStarted", 0, false),
    F<&corSharedData::ArcToleranceMode>("ArcToleranceMode", 0, false),
    F<&corSharedData::ArcState>("ArcState", 0, false),
    F<&corSharedData::CircularEnabled>("CircularEnabled", 0, false),
    F<&corSharedData::QuadrantMode>("QuadrantMode", 0, false),
    F<&corSharedData::LinearizationSource>("LinearizationSource", 0, false),
    F<&corSharedData::ArcClockwise>("ArcClockwise", 0, false),
    F<&corSharedData::LinearizeXY>("LinearizeXY", 1, false),
    F<&corSharedData::LinearizeXZ>("LinearizeXZ", 1, false),
    F<&corSharedData::LinearizeYZ>("LinearizeYZ", 1, false),
    F<&corSharedData::ToolpathIndex>("ToolpathIndex", -1, false),
    F<&corSharedData::MultiaxisOn>("MultiaxisOn", 0, false),
    F<&corSharedData::MultiaxisUsed>("MultiaxisUsed", 0, false),
    F<&corSharedData::EulerConvention>("EulerConvention", -1, false),
    F<&corSharedData::MultiaxisToleranceSource>("MultiaxisToleranceSource", 0, false),
    F<&corSharedData::MultiaxisLinearization>("MultiaxisLinearization", 0, false),
    F<&corSharedData::DrillClearPlaneOrigin>("DrillClearPlaneOrigin", 5, false),
    F<&corSharedData::DrillFirstDepthOrigin>("DrillFirstDepthOrigin", 5, false),
    F<&corSharedData::DrillHoleTopOrigin>("DrillHoleTopOrigin", 5, false),
    F<&corSharedData::DrillTotalDepthOrigin>("DrillTotalDepthOrigin", 5, false),
    F<&corSharedData::DrillRetract2ndHeightOrigin>("DrillRetract2ndHeightOrigin", 5, false),
    F<&corSharedData::DrillClearPlaneNegative>("DrillClearPlaneNegative", 0, false),
    F<&corSharedData::DrillFirstDepthNegative>("DrillFirstDepthNegative", 0, false),
    F<&corSharedData::DrillHoleTopNegative>("DrillHoleTopNegative", 0, false),
    F<&corSharedData::DrillPeckDepthNegative>("DrillPeckDepthNegative", 0, false),
    F<&corSharedData::DrillTotalDepthNegative>("DrillTotalDepthNegative", 0, false),
    F<&corSharedData::DrillRetract2ndHeightNegative>("DrillRetract2ndHeightNegative", 0, false),
    F<&corSharedData::MultiaxisDrilling>("MultiaxisDrilling", 0, false),
    F<&corSharedData::CycleWorkplaneOpen>("CycleWorkplaneOpen", 0, false),
    F<&corSharedData::WorkplaneDefinition>("WorkplaneDefinition", 0, false),
    F<&corSharedData::ProcessingMode>("ProcessingMode", 0, true),
    F<&corSharedData::ControllerModelChanged>("ControllerModelChanged", 1, false),
    F<&corSharedData::MultiaxisDrillAvoidACC>("MultiaxisDrillAvoidACC", 0, true),
    F<&corSharedData::ThreeAxisProgram>("ThreeAxisProgram", 0, false),
    F<&corSharedData::LineCounter>("LineCounter", 0, false),
    // Cleared, so that a run that failed half-way leaves nothing for the next.
    F<&corSharedData::CompositeProbeRedirected>("CompositeProbeRedirected", 0, false),
    F<&corSharedData::StartPending>("StartPending", 0, false),
};

// Looks at a record on which Reset was never called, so these values come from the member
// initialisers alone.
TEST(corSharedData, ConstructionValues) {
  corSharedData shared;
  for (const Field& f : kFields) EXPECT_EQ(f.get(shared), f.resetValue) << f.name;
  EXPECT_EQ(shared.DecimalSeparator, u".");
  EXPECT_EQ(shared.ExponentLetter, u"e");
  EXPECT_EQ(shared.UserParameterPrefix, u"");  // "udp_" only once reset
  EXPECT_EQ(shared.MaxArcRadius, 0.0);
  EXPECT_FALSE(shared.Transformer);
  EXPECT_FALSE(shared.ToolList);
}

// Gives the members values they don't have at construction, calls Reset once, then expects each to
// be either back at its start value or exactly as set.
TEST(corSharedData, ResetRestoresRunStateAndKeepsSettingsAndLinks) {
  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  corSharedData shared;
  std::vector<int> scribbled;
  // The values are stored in table order, so scribbled[i] belongs to kFields[i] in the comparison
  // after Reset.
  for (const Field& f : kFields) {
    f.scribble(shared);
    scribbled.push_back(f.get(shared));
  }
  shared.DecimalSeparator = u",";
  shared.ExponentLetter = u"E";
  shared.LineEnd = u";";
  shared.WordSeparator = u" ";
  shared.TimeFormat = u"%H";
  shared.DateFormat = u"%d";
  // Unlike the texts above, the radii belong to the run state and must go back to 0.
  shared.MaxArcRadius = 500.0;
  shared.MinArcRadius = 0.01;
  // Neither kept nor put back to its construction value: Reset replaces it with its own "udp_".
  shared.UserParameterPrefix = u"p_";
  shared.Transformer = transformer;
  int scriptStandIn = 0;  // the script link only designates; a stand-in address will do
  shared.ScriptDispatch = reinterpret_cast<corScriptCalls*>(&scriptStandIn);
  // Each workplane record gets values in different parts, the current one in its origin, axes and
  // machine coordinates, the saved one in its angles, as Reset must clear both records whole.
  shared.CurrentWorkplane.workplane.origin = matVector3D(1, 2, 3);
  shared.CurrentWorkplane.workplane.axes.m[0] = 1.0;
  shared.CurrentWorkplane.machineCoords.names = u"XYZA";
  shared.CurrentWorkplane.machineCoords.values = {1, 2, 3, 4};
  shared.SavedWorkplane.angles = matVector3D(0.5, 0, 0);
  shared.ReferenceToolAxis = matVector3D(0, 0, 1);
  // A run that failed half-way leaves no positioning due for the next.
  const double pose[6] = {1, 2, 3, 0, 0, 1};
  // The planner is built on the record's own Positioning, so the calls below change the state that
  // Reset has to clear.
  corPositioningPlanner planner(shared.Positioning);
  planner.Positioned();
  planner.WayOntoFromDefined();
  planner.TurnWithNextMove(pose);
  planner.TurnOnWay();
  planner.MoveWrittenByWay();
  planner.KeepPoseBeforeTurn(pose);
  planner.NextPositionUnlinearised();
  planner.FromPointGiven(1);
  planner.FromPointTaken(pose, true);
  planner.FromPointGiven(2);
  planner.ToolStandsAt(pose);

  shared.Reset();

  const corPositioningState& state = shared.Positioning;
  // The flags are joined with ||, so a single one left set fails the check, though the failure
  // doesn't tell which.
  EXPECT_FALSE(state.MoveMade() || state.MachinePlaced() || state.FromWayDefined() || state.TurnPending() ||
               state.ReorientPending() || state.SkipMove() || state.TurnUndoPending() ||
               state.SkipNextLinearization() || state.FromPointKept() || state.FromPointHasAxis());
  EXPECT_EQ(state.FromPointInput(), 0);
  // A cleared pose is not all zeros: the position is the origin and the tool axis points along z.
  const double fresh[6] = {0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(std::equal(fresh, fresh + 6, state.ToolPose()));

  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    const Field& f = kFields[i];
    // Proves that scribbling really changed the member. Without it, a row whose scribbled value
    // equals its reset value would pass the next check whatever Reset did.
    EXPECT_NE(scribbled[i], f.resetValue) << f.name;
    // Units, for instance, goes from 42 back to 2, while ProcessingMode, a kept row, must still
    // read 42.
    EXPECT_EQ(f.get(shared), f.kept ? scribbled[i] : f.resetValue) << f.name;
  }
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
  // One reference is the local pointer's, the other the record's. A count of 3 would mean that
  // moving the link through Reset's temporary record left a reference behind; 1 would mean that
  // the record's own was lost.
  EXPECT_EQ(transformer->RefCount(), 2u);
  EXPECT_EQ(static_cast<void*>(shared.ScriptDispatch.get()), &scriptStandIn);
  // One loop checks every part in both records, including parts that were set in only one of them.
  for (const corWorkplaneData* record : {&shared.CurrentWorkplane, &shared.SavedWorkplane}) {
    EXPECT_EQ(record->workplane.origin.x, 0.0);
    EXPECT_EQ(record->workplane.axes.m[0], 0.0);
    EXPECT_TRUE(record->machineCoords.names.empty());
    EXPECT_TRUE(record->machineCoords.values.empty());
    EXPECT_EQ(record->angles.x, 0.0);
  }
  EXPECT_EQ(shared.ReferenceToolAxis.z, 0.0);
}

// The inner scope ends the record's life while the local pointer still holds the object, so the
// count can be read afterwards: 2 inside, 1 outside.
TEST(corSharedData, ReleasesItsLinksWhenDestroyed) {
  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  {
    corSharedData shared;
    shared.Transformer = transformer;
    EXPECT_EQ(transformer->RefCount(), 2u);
  }
  EXPECT_EQ(transformer->RefCount(), 1u);
}

// Writes one setting for each kind of answer, then reads them back by name. Unsupported types and
// missing names give the same empty text as a string that is itself empty.
TEST(corSharedData, ReadUserSettingGivesStringsAndNumbersAsText) {
  qvtest::TempUserSettings settings;
  const std::u16string key = u"Software\\Orvanta\\Quorvel";
  // Must come before the first write, as it covers reading when nothing has been stored.
  EXPECT_EQ(corSharedData::ReadUserSetting(u"UserName"), u"");  // no store yet

  auto store = qvsettings::SettingsStore::User();
  ASSERT_EQ(store.WriteString(key, u"UserName", u"Operator 7"), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt32(key, u"IsCustomUserName", 1), qvcom::S_OK);
  // The bits of -1 read as an unsigned 32-bit number are 4294967295, the text expected below.
  ASSERT_EQ(store.WriteInt32(key, u"AllBits", -1), qvcom::S_OK);
  ASSERT_EQ(store.WriteInt64(key, u"Wide", 5), qvcom::S_OK);
  // The length is given because a string built from the pointer alone would end at the NUL. It
  // counts 5 characters, the NUL and 6 more, 12 in all; reading gives only the first 5.
  ASSERT_EQ(store.WriteString(key, u"Multi", std::u16string(u"first\0second", 12)), qvcom::S_OK);
  ASSERT_EQ(store.WriteString(key, u"Empty", u""), qvcom::S_OK);
  // Stored one level above the product's key, to show that the lookup doesn't climb to the parent.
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
