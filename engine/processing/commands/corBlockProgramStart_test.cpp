/*
 * Runs the PS command on a block engine with a recording transformer and checks what it leaves in
 * the registers, the tolerances and the shared data. StartEngine supplies the values a start
 * needs, and the tests change one setting at a time from there. Failures are injected into the
 * transformer or caused by removing it, and are recognised by the thrown utlReportedError together
 * with the last error number.
 */
#include "engine/processing/commands/corBlockProgramStart.h"

#include <gtest/gtest.h>

#include "compat/settings/settings_store.h"
#include "compat/testing/temp_folder.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corProcessUserName.h"
#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/ToolpathPreload.h"

namespace {

using qvtest::BlockEngine;

double Value(BlockEngine& e, const char16_t* id) { return e.Register(id)->GetReal(0); }

// A program start with the toolpath tolerance OT 0.01.
class StartEngine : public BlockEngine {
 public:
  // Gives the rate registers a range of 0 to 10000 before the rates are set; 8000 and 2000 lie
  // inside it and differ, so swapped arguments would show. The cast to a reference throws if one
  // of the ids is no rate register.
  StartEngine() {
    Register(u"OT")->SetReal(0.01, 6, 0);
    for (const char16_t* id : {u"F", u"RS", u"RP"})
      dynamic_cast<corRegRate&>(*Register(id)).SetLimits(0.0, 10000.0, 10000.0);
    Register(u"RS")->SetReal(8000, 0, 0);
    Register(u"RP")->SetReal(2000, 0, 0);
  }
  matTolerances& tolerances() { return transformer->Tolerances(); }
};

TEST(corBlockProgramStart, SetsTheTransformerUpForTheRun) {
  StartEngine e;
  // Differs from the output point 3 expected below, so the two attach points cannot be mistaken
  // for each other.
  e.coordCtrl->AttachPointSetting = 2;
  e.shared.MultiaxisLinearization = 1;
  e.Command(u"PS");
  // The list is compared whole, so an added, missing or reordered call fails the test.
  // GetMachineCoordSet comes from the refresh of the machine coordinates, between the
  // linearisation and the compensation.
  EXPECT_EQ(e.transformer->CallNames(),
            (std::vector<std::string>{"SetMachineAttachPoint", "InitializeMultiaxisProcessor", "SetLinTolerance",
                                      "GetMachineCoordSet", "SetGeometryCompensation", "GetAxesNumber",
                                      "GetNumOfHeadRotayAxes", "CoDetermineRetractAndReconfigureFeedRates"}));
  EXPECT_EQ(e.transformer->LastCall("SetMachineAttachPoint")->Arg(0), 2);
  // The option file's linearisation from the start, not first at a FROM.
  EXPECT_EQ(e.transformer->LastCall("SetLinTolerance")->Arg(0), 1);
  EXPECT_EQ(e.transformer->AttachPointCode(), 3);  // the geometry compensation's output point: pivot
  const auto* rates = e.transformer->LastCall("CoDetermineRetractAndReconfigureFeedRates");
  EXPECT_EQ(rates->Arg(0), 8000);
  EXPECT_EQ(rates->Arg(1), 2000);
  EXPECT_TRUE(e.shared.StartPending);
}

TEST(corBlockProgramStart, TakesTheTolerancesFromTheToolpath) {
  StartEngine e;
  // A value unlike OT's, to show that the start replaces it.
  e.Register(u"AT")->SetReal(0.5, 6, 0);
  e.Command(u"PS");
  EXPECT_EQ(e.tolerances().linear, 0.01);
  EXPECT_EQ(Value(e, u"ET"), 0.01);
  EXPECT_EQ(e.tolerances().angular, 0.00017453292519943296);
  EXPECT_EQ(Value(e, u"AT"), 0.01);
}

// With the registers' link to the tolerances empty, the start has to fetch them from the
// transformer and leave the link set for later users.
TEST(corBlockProgramStart, AsksTheTransformerForItsTolerancesUntilTheLinkGaveThem) {
  StartEngine e;
  e.registers.Tolerances = nullptr;
  e.Command(u"PS");
  EXPECT_EQ(e.registers.Tolerances.get(), &e.tolerances());
  EXPECT_EQ(e.tolerances().linear, 0.01);
}

// The counterpart of the test above with both switches at 1: OT's 0.01 reaches neither the linear
// tolerance nor AT, while ET still follows the tolerance in force.
TEST(corBlockProgramStart, KeepsTheConfiguredTolerancesWhenAskedTo) {
  StartEngine e;
  e.shared.MultiaxisToleranceSource = 1;
  e.shared.ArcToleranceMode = 1;
  e.tolerances().SetLinear(0.002);
  e.Register(u"AT")->SetReal(0.5, 6, 0);
  e.Command(u"PS");
  EXPECT_EQ(e.tolerances().linear, 0.002);
  EXPECT_EQ(Value(e, u"ET"), 0.002);
  EXPECT_EQ(Value(e, u"AT"), 0.5);
}

TEST(corBlockProgramStart, RefusesALinearToleranceTooSmallToLinearise) {
  StartEngine e;
  // Source 1 is needed here; with 0 the start would replace the zero by OT's valid 0.01.
  e.shared.MultiaxisToleranceSource = 1;
  e.tolerances().linear = 0.0;
  EXPECT_THROW(e.Command(u"PS"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 32);
  // The start stopped before its last step, so no toolpath finds it pending.
  EXPECT_FALSE(e.shared.StartPending);
}

TEST(corBlockProgramStart, PointsTheToolOfAThreeAxisProgramAlongZ) {
  StartEngine e;
  e.shared.ThreeAxisProgram = true;
  // A tilted tool axis left from before must be overwritten, not kept.
  e.Register(u"IT")->SetReal(0.6, 6, 0);
  e.Command(u"PS");
  for (const char16_t* id : {u"IF", u"IT"}) EXPECT_EQ(Value(e, id), 0.0);
  for (const char16_t* id : {u"KF", u"KT"}) EXPECT_EQ(Value(e, id), 1.0);
}

TEST(corBlockProgramStart, TakesTheFirstToolFromThePreload) {
  StartEngine e;
  // Two different tools, so that taking the last one instead of the first would be noticed.
  qvtest::ToolpathPreload preload({7, 3});
  e.shared.ToolpathList = &preload.toolpaths;
  e.Command(u"PS");
  EXPECT_EQ(Value(e, u"PN"), 7.0);
}

// Whatever call fails, the transformer's own number and message reach the output. The flag column
// tells the initialisation, whose failure also leaves a negative stored code, from the other two.
TEST(corBlockProgramStart, ReportsAFailingTransformerCallWithItsMessage) {
  const struct {
    const char* method;
    bool errorFlag;
  } cases[] = {
      {"SetMachineAttachPoint", false},
      {"InitializeMultiaxisProcessor", true},
      {"GetNumOfHeadRotayAxes", false},
  };
  for (const auto& c : cases) {
    // A fresh engine per case keeps an injected failure and its error out of the next one.
    StartEngine e;
    e.transformer->InjectFailure(c.method, qvtest::IdentityTrsLink::ErrorCode(210), u"No machine");
    EXPECT_THROW(e.Command(u"PS"), utlReportedError);
    EXPECT_EQ(e.LastErrorNumber(), 210) << c.method;
    EXPECT_EQ(e.output.GetStoredCode() < 0, c.errorFlag) << c.method;
    EXPECT_EQ(e.output.LastMsgText(), u"No machine") << c.method;
  }
}

TEST(corBlockProgramStart, WithoutATransformerReportsError68) {
  StartEngine e;
  e.registers.Transformer = nullptr;
  EXPECT_THROW(e.Command(u"PS"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 68);
}

// The custom name is stored in all four cases, so the outcome depends on IsCustomUserName alone,
// including the case where that setting is not written.
TEST(corBlockProgramStart, NamesTheUserFromTheSettingsOrTheSystem) {
  const struct {
    const char16_t* isCustom;
    const char16_t* expected;  // null: the process's user
  } cases[] = {{u"True", u"Operator 7"}, {u"true", nullptr}, {u"1", nullptr}, {nullptr, nullptr}};
  for (const auto& c : cases) {
    // Created before the store is opened, and anew for each case, so that a setting of one case
    // does not reach the next.
    qvtest::TempUserSettings settings;
    auto store = qvsettings::SettingsStore::User();
    const std::u16string key = u"Software\\Orvanta\\Quorvel";
    ASSERT_EQ(store.WriteString(key, u"UserName", u"Operator 7"), qvcom::S_OK);
    if (c.isCustom) {
      ASSERT_EQ(store.WriteString(key, u"IsCustomUserName", c.isCustom), qvcom::S_OK);
    }
    StartEngine e;
    e.Command(u"PS");
    EXPECT_EQ(e.Register(u"UC")->GetString(0), c.expected ? utlBstring(c.expected) : corProcessUserName());
  }
  // An empty system name would make the comparisons above prove little.
  EXPECT_FALSE(corProcessUserName().empty());
}

}  // namespace
