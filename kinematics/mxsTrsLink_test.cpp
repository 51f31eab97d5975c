// The transformer object's frame and settings, on an object made in this
// process (no installation: machines are built in its chain directly).
#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/util/testing/RecordingLocale.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/testing/ThreeAxisMachine.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::S_OK;

// Each test gets its own transformer with a recording locale linked in. Both members have
// initialisers, so they exist before the constructor body uses them, and link, declared last, is
// destroyed before recording.
class TrsLinkTest : public ::testing::Test {
 protected:
  TrsLinkTest() {
    qvcom::Variant locale(static_cast<qvcom::IDispatch*>(recording.Get()));
    int linked = 0;
    EXPECT_EQ(link->LinkLocale(&locale, 1, &linked), S_OK);  // puts the arguments in
    EXPECT_EQ(linked, 1);
  }
  // The tolerances live in one process-wide object, so a test that changed them would pass them on
  // to the next one. Clean puts the linear tolerance back to 0.001, as SettingsAreStored checks.
  ~TrsLinkTest() override { link->Clean(nullptr); }

  // A three-axis machine built in the transformer's own chain.
  void BuildThreeAxisMachine() {
    mtkKinematicChain* chain = nullptr;
    // A failed ASSERT here returns from this helper only, not from the test that called it. The
    // chain belongs to the transformer and is changed in place.
    ASSERT_EQ(link->GetKinematicChain(&chain), S_OK);
    qvtest::BuildThreeAxisMachine(*chain);
    ASSERT_EQ(link->ResetMachineCoordinates(nullptr), S_OK);
  }
  // Asks for the chain afresh on each call, so it tells whether a failure has emptied the machine:
  // 8 joints once the three-axis machine is built, 0 after it is discarded.
  std::size_t Joints() {
    mtkKinematicChain* chain = nullptr;
    link->GetKinematicChain(&chain);
    return chain->joints.size();
  }
  std::string LastText() {
    Bstr text;
    link->get_LastMsgText(&text);
    const std::string all = text.ToUtf8();
    // The message may start with a heading that ends in an exclamation mark and a line break.
    // Skipping 2 characters from that spot leaves the text below it; without a heading the whole
    // message is returned.
    const std::size_t heading = all.find("!\n");
    return heading == std::string::npos ? all : all.substr(heading + 2);
  }

  qvcom::ComPtr<qvtest::RecordingLocale> recording = qvcom::MakeObject<qvtest::RecordingLocale>();
  qvcom::ComPtr<mxsTrsLink> link = qvcom::MakeObject<mxsTrsLink>();
};

// An error's code: the error flag, the facility word, its category and number.
HRESULT ErrorCode(int category, int number) {
  // The category sits above the low 11 bits, so a number has to stay below 2048 or it would run
  // into it. Category 1 with number 212 gives 0x80040000 + 0x800 + 0xD4 = 0x800408D4.
  return qvcom::MakeResult(0x80040000u | static_cast<std::uint32_t>(category << 11) |
                           static_cast<std::uint32_t>(number));
}

// Runs one table of refused calls on a single object with no machine built. Each row must fail
// through its own arguments, because the rows before it have already failed on the same object.
TEST_F(TrsLinkTest, RefusedSettingsAndArguments) {
  constexpr int kMultiaxis = utlInfoOutput::kMultiaxisError, kKinematics = utlInfoOutput::kMachineKinematicsError;
  // The zero vector is deliberately not exact: its z of 1e-13 has to be refused as well, so the
  // check works with a tolerance instead of comparing with 0.
  const double point[3] = {0, 0, 0}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 1e-13};
  int result = 7;
  double out[3];
  const struct {
    const char* what;
    // The lambdas capture by reference and run only in the loop below, so they write to the result
    // that is set to 7 just before each call.
    std::function<HRESULT()> call;
    HRESULT code;
    std::string text;
  } cases[] = {
      {"limits out of order", [&] { return link->SetFeedrateLimits(10, 1000, 2000, &result); },
       ErrorCode(kMultiaxis, 212), "Invalid parameter in function SetFeedrateLimits"},
      {"a negative minimum", [&] { return link->SetFeedrateLimits(-1, 100, 50, &result); }, ErrorCode(kMultiaxis, 212),
       "Invalid parameter in function SetFeedrateLimits"},
      {"a negative feed", [&] { return link->SetDefaultFeedrate(1, -0.5, &result); }, ErrorCode(kMultiaxis, 218),
       "Negative feedrate value is not allowed"},
      {"two axes", [&] { return link->SetAxesNumber(2, &result); }, ErrorCode(kMultiaxis, 224),
       "Only three linear axes possible"},
      {"seven axes", [&] { return link->SetAxesNumber(7, &result); }, ErrorCode(kMultiaxis, 224), ""},
      {"no text to load", [&] { return link->LoadMTDListing(Bstr(), nullptr); }, ErrorCode(kKinematics, 226),
       "Incorrect function call - no kinematics data available"},
      {"Possible without its result", [&] { return link->Possible(point, up, nullptr); }, ErrorCode(kMultiaxis, 212),
       "Invalid parameter in function Possible"},
      {"Connected without its result", [&] { return link->Connected(point, up, 1, nullptr); },
       ErrorCode(kMultiaxis, 212), "Invalid parameter in function Connected"},
      {"SetPosition without its result", [&] { return link->SetPosition(point, up, 1, nullptr); },
       ErrorCode(kMultiaxis, 212), "Invalid parameter in function SetPosition"},
      {"SetPosition without a point", [&] { return link->SetPosition(nullptr, up, 1, &result); },
       ErrorCode(kMultiaxis, 212), "Invalid parameter in function SetPosition"},
      {"Reset without its result", [&] { return link->Reset(point, up, nullptr); }, ErrorCode(kMultiaxis, 212),
       "Invalid parameter in function Reset"},
      {"a zero tool vector", [&] { return link->SetPosition(point, zero, 1, &result); }, ErrorCode(kMultiaxis, 213),
       "Toolvector can't be zero"},
      {"no set to fill", [&] { return link->GetMachineCoordSet(nullptr); }, ErrorCode(kMultiaxis, 212),
       "Invalid parameter in function GetMachineCoordSet"},
      {"no position to fill", [&] { return link->GoToNextLinearizedPosition(nullptr, out, out, nullptr, &result); },
       ErrorCode(kMultiaxis, 212), "Invalid parameter in function GoToNextLinearizedPosition"},
      {"no whole position to fill", [&] { return link->GetLastConnectedPos2(nullptr); }, ErrorCode(kMultiaxis, 212),
       ""},
      {"a zero initial tool vector", [&] { return link->SetInitialToolvector(0, 0, 0, &result); },
       ErrorCode(kMultiaxis, 203), "Direction of Initial tool vector is undefined"},
      {"an unknown axis place",
       [&] { return link->Set1stRotaryAxis(Bstr(u"A"), 1, 0, 0, Bstr(u"X"), 0, 0, 0, -90, 90, &result); },
       ErrorCode(kKinematics, 225), "1st Rotary Axis : wrong axis place definition"},
      {"limits reversed",
       [&] { return link->Set2ndRotaryAxis(Bstr(u"C"), 0, 0, 1, Bstr(u"S"), 0, 0, 0, 90, -90, &result); },
       ErrorCode(kKinematics, 225), "2nd Rotary Axis : wrong axis place definition"},
      {"retract mode in capitals",
       [&] { return link->SetRetractAndReconfigure(1, 0, 0, 1, Bstr(u"Simple"), 1, 0.1, 0, 0, &result); },
       ErrorCode(kMultiaxis, 2), "Wrong argument in SetRetractAndReconfigure()"},
      {"negative withdrawal",
       [&] { return link->SetRetractAndReconfigure(1, 0, 0, 1, Bstr(u"simple"), -0.1, 0.1, 0, 0, &result); },
       ErrorCode(kMultiaxis, 2), ""},
      {"plunge beyond the withdrawal",
       [&] { return link->SetRetractAndReconfigure(1, 0, 0, 1, Bstr(u"simple"), 1, 1.5, 0, 0, &result); },
       ErrorCode(kMultiaxis, 2), ""},
      {"no rotations, switched off",
       [&] { return link->SetRetractAndReconfigure(0, 0, 0, 0, Bstr(u"simple"), 1, 0.1, 0, 0, &result); },
       ErrorCode(kMultiaxis, 2), ""},
      {"a missing point", [&] { return link->GetPivotPoint(nullptr); }, ErrorCode(kKinematics, 2),
       "Wrong argument in GetPivotPoint()"},
      {"a missing vector", [&] { return link->GetToolVector(nullptr); }, ErrorCode(kKinematics, 2),
       "Wrong argument in GetToolVector()"},
      {"a missing coordinate", [&] { return link->GetInitialToolvectorCoord(0, nullptr); }, ErrorCode(kMultiaxis, 222),
       "Wrong pointer to double"},
      {"no gauge face",
       [&] {
         // Left unset because the call is expected to fail. Index 0 is a proper coordinate; the
         // refusal comes from the object having no machine, hence 206 and not the 223 given for a
         // bad index.
         double value;
         return link->GetInitialToolvectorCoord(0, &value);
       },
       ErrorCode(kMultiaxis, 206), "Unknown error during Multi-Axis Transformation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    result = 7;
    EXPECT_EQ(c.call(), c.code);
    // An empty text in the table means that only the code is compared for that row, not that the
    // message is expected to be empty.
    if (!c.text.empty()) {
      EXPECT_EQ(LastText(), c.text);
    }
    EXPECT_EQ(result, 7);  // left as the caller set it
  }
}

// Unlike the calls in the table above, these three set the result to 0 when they fail. A caller
// therefore can't rely on one convention for the result of a failed call.
TEST_F(TrsLinkTest, ResultsThatAreWritten) {
  int result = 7;
  EXPECT_EQ(link->SetGeometryCompensation(1, -1.0, &result), ErrorCode(utlInfoOutput::kMultiaxisError, 219));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(LastText(), "Negative tool length is not allowed");

  // Back to 7, since the 0 left by the call before would otherwise satisfy the next check even if
  // nothing were written.
  result = 7;
  const double in[3] = {0, 0, 1};
  EXPECT_EQ(link->RotateVectorByMachineAngles(in, nullptr, &result), ErrorCode(utlInfoOutput::kMultiaxisError, 220));
  EXPECT_EQ(result, 0);

  qvcom::Variant nothing;
  EXPECT_EQ(link->LinkLocale(&nothing, 1, &result), ErrorCode(utlInfoOutput::kMultiaxisError, 200));
  EXPECT_EQ(result, 0);
}

// The lock is set straight in the configuration. A refused setter clears the object and the lock
// with it, so the flag has to be set again before each call or the next setter would succeed.
TEST_F(TrsLinkTest, ALockedSetUpRefusesItsSetters) {
  link->Configuration().configurationLocked = 1;
  const HRESULT locked = ErrorCode(utlInfoOutput::kMultiaxisError, 209);
  EXPECT_EQ(link->SetFeedrateMode(1, 1.0, nullptr), locked);
  link->Configuration().configurationLocked = 1;  // the failure cleared the object
  EXPECT_EQ(link->SetFeedrateLimits(0, 10, 10, nullptr), locked);
  link->Configuration().configurationLocked = 1;
  EXPECT_EQ(link->SetModelOrigin(1, 2, 3, nullptr), locked);
  EXPECT_EQ(LastText(), "Multi-Axis Transformer can't be configured because it is locked for configuration");
  // The rotary axes of the simple set-up take no notice of the lock.
  link->Configuration().configurationLocked = 1;
  EXPECT_EQ(link->Set1stRotaryAxis(Bstr(u"B"), 0, 2, 0, Bstr(u"Spindle"), 0, 0, 5, -90, 90, nullptr), S_OK);
  // The direction was given as (0, 2, 0) and is stored with unit length.
  EXPECT_EQ(link->Configuration().firstAxis.direction, matVector3D(0, 1, 0));
  EXPECT_EQ(link->Configuration().firstAxis.place, mtkTemplateTiltedAxis::kOnHead);
}

TEST_F(TrsLinkTest, SettingsAreStored) {
  EXPECT_EQ(link->SetFeedrateLimits(10, 5000, 2000, nullptr), S_OK);
  EXPECT_EQ(link->Configuration().feedrateLimits[0], 10);
  // The second slot holds the third argument, not the second. The values 10, 5000, 2000 pass
  // because the third does not exceed the second; 10, 1000, 2000 is refused in the table above.
  EXPECT_EQ(link->Configuration().feedrateLimits[1], 2000);
  // Modes 0 to 3 are stored one higher, which leaves 0 for a mode outside that range. Such a mode,
  // 7 or -1 here, still returns S_OK, so the return value does not reveal it.
  const struct {
    int mode;
    std::int32_t stored;
  } modes[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 0}, {-1, 0}};
  for (const auto& m : modes) {
    EXPECT_EQ(link->SetFeedrateMode(m.mode, 2.5, nullptr), S_OK);
    EXPECT_EQ(link->Configuration().feedrateMode, m.stored);
    EXPECT_EQ(link->Configuration().feedrateCoefficient, 2.5);
  }
  // Zero is an accepted feed; the refused case above is a negative one, -0.5.
  EXPECT_EQ(link->SetDefaultFeedrate(1, 0.0, nullptr), S_OK);
  EXPECT_EQ(link->SetAxesNumber(6, nullptr), S_OK);
  EXPECT_EQ(link->Configuration().axesNumber, 6);
  // The fourth argument of 1 is what separates this from the refused row with no rotations. A
  // withdrawal and a plunge of 0 are both allowed, as the plunge only may not exceed the
  // withdrawal.
  EXPECT_EQ(link->SetRetractAndReconfigure(0, 0, 0, 1, Bstr(u"simple"), 0, 0, -1, -1, nullptr), S_OK);

  matTolerances* tolerances = nullptr;
  ASSERT_EQ(link->GetTolerancesObjectPtr(&tolerances), S_OK);
  // The transformer hands out the shared global object, not a copy, so the settings below act on
  // the whole process.
  EXPECT_EQ(tolerances, &matGlobalTolerances());
  EXPECT_EQ(link->SetMultiaxisTolerances(0.01, 0.5, 1, nullptr), S_OK);
  // With the third argument 1 the angle is read as degrees: 0.5 is stored as about 0.0087 radians.
  EXPECT_DOUBLE_EQ(tolerances->angular, 0.5 * std::numbers::pi / 180);
  EXPECT_EQ(tolerances->linear, 0.01);
  EXPECT_EQ(link->SetMultiaxisTolerances(0.01, 0.5, 0, nullptr), S_OK);  // radians, clamped to half a degree
  EXPECT_DOUBLE_EQ(tolerances->angular, 0.5 * std::numbers::pi / 180);
  EXPECT_EQ(link->SetLinTolerance(1, 0.0, 3.0, nullptr), S_OK);  // 0 keeps the tolerance
  EXPECT_EQ(tolerances->linear, 0.01);
  EXPECT_EQ(link->Clean(nullptr), S_OK);
  EXPECT_EQ(tolerances->linear, 0.001);
}

// Both calls succeed without a machine and leave the answer as it was. A caller that reads it
// after S_OK sees its own earlier value, here 7.
TEST_F(TrsLinkTest, PossibleAndConnectedTestNothing) {
  const double point[3] = {1, 2, 3}, up[3] = {0, 0, 1};
  int answer = 7;
  EXPECT_EQ(link->Possible(point, up, &answer), S_OK);
  EXPECT_EQ(link->Connected(point, up, 0, &answer), S_OK);
  EXPECT_EQ(answer, 7);
}

// The joint count shows which failures discard the machine. InitializeMultiaxisProcessor reports
// its errors and keeps the chain, while a refused SetAxesNumber or SetPosition empties it, so the
// machine is built again between the two halves.
TEST_F(TrsLinkTest, AFailedCallDiscardsTheMachineButInitialisationAndInfoKeepIt) {
  BuildThreeAxisMachine();
  ASSERT_EQ(Joints(), 8u);
  const double point[3] = {1, 2, 3}, up[3] = {0, 0, 1};
  int isSet = 0;
  ASSERT_EQ(link->SetPosition(point, up, 0, &isSet), S_OK);
  EXPECT_EQ(isSet, 1);

  // Neither of these two clears.
  EXPECT_EQ(link->SetAxesNumber(4, nullptr), S_OK);
  // A name without a direction makes the axis incomplete, and the name reappears in the message.
  link->Configuration().firstAxis.name = u"B";
  EXPECT_EQ(link->InitializeMultiaxisProcessor(nullptr), ErrorCode(utlInfoOutput::kMachineKinematicsError, 203));
  EXPECT_EQ(LastText(), "Direction of B-rotary axis is undefined");
  EXPECT_EQ(link->SetAxesNumber(1 + 6, nullptr), ErrorCode(utlInfoOutput::kMultiaxisError, 224));
  EXPECT_EQ(Joints(), 0u);  // that one did

  BuildThreeAxisMachine();
  // Written directly, because SetAxesNumber would refuse 0 and discard the machine before
  // initialisation could be tried.
  link->Configuration().axesNumber = 0;
  EXPECT_EQ(link->InitializeMultiaxisProcessor(nullptr), ErrorCode(utlInfoOutput::kMachineKinematicsError, 210));
  EXPECT_EQ(Joints(), 8u);

  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(link->SetPosition(point, zero, 0, &isSet), ErrorCode(utlInfoOutput::kMultiaxisError, 213));
  EXPECT_EQ(Joints(), 0u);
}

TEST_F(TrsLinkTest, PositionsOfABuiltMachine) {
  BuildThreeAxisMachine();
  EXPECT_EQ(link->SetFeedrateLimits(0, 1000, 1000, nullptr), S_OK);
  EXPECT_EQ(link->SetFeedrateMode(2, 1, nullptr), S_OK);  // time feed
  EXPECT_EQ(link->SetDefaultFeedrate(1, 100, nullptr), S_OK);
  const double up[3] = {0, 0, 1};
  // The points lie 4 apart along y, which makes the time feed 100 / 4 = 25, well inside the limit
  // of 1000.
  const double first[3] = {0, 0, 10}, second[3] = {0, 4, 10};
  int done = 0;
  ASSERT_EQ(link->Reset(first, up, &done), S_OK);
  EXPECT_EQ(done, 1);
  mtkMachineCoordSet coords;
  double outputPoint[3], vector[3], feed = -1;
  int got = 0;
  // Takes out the position made by Reset, so that the next one handed out belongs to the second
  // point.
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, outputPoint, vector, &feed, &got), S_OK);
  ASSERT_EQ(got, 1);
  EXPECT_EQ(coords.names, u"XYZ");
  ASSERT_EQ(link->SetPosition(second, up, 0, &done), S_OK);
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, nullptr, nullptr, &feed, &got), S_OK);
  ASSERT_EQ(got, 1);
  EXPECT_NEAR(coords.values[1], 4, 1e-12);
  EXPECT_DOUBLE_EQ(feed, 25);  // 100 over 4
  // An empty queue is no error: the call returns S_OK and writes 0 to got, which the 7 makes
  // visible.
  got = 7;
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, nullptr, nullptr, nullptr, &got), S_OK);
  EXPECT_EQ(got, 0);

  // The connected position stays available after the queue has been emptied, with the same axis
  // values as the last position handed out.
  mtkMachineCoordSet connected;
  ASSERT_EQ(link->GetMachineCoordSet(&connected), S_OK);
  EXPECT_EQ(connected.names, u"XYZ");
  EXPECT_EQ(std::vector<double>(connected.values.begin(), connected.values.end()),
            std::vector<double>(coords.values.begin(), coords.values.end()));
  mtkPosition whole;
  ASSERT_EQ(link->GetLastConnectedPos2(&whole), S_OK);
  EXPECT_NEAR(whole.space.point.y, 4, 1e-12);

  double tip[3];
  ASSERT_EQ(link->GetToolTipPoint(tip), S_OK);
  EXPECT_NEAR(tip[1], 4, 1e-12);
  double coordinate = 0;
  ASSERT_EQ(link->GetInitialToolvectorCoord(2, &coordinate), S_OK);
  EXPECT_EQ(coordinate, 1.0);
  // The coordinates are numbered 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(link->GetInitialToolvectorCoord(3, &coordinate), ErrorCode(utlInfoOutput::kMultiaxisError, 223));
}

TEST_F(TrsLinkTest, TheNextMoveForThePagesSplitsTheAxisValues) {
  BuildThreeAxisMachine();
  EXPECT_EQ(link->SetDefaultFeedrate(1, 80, nullptr), S_OK);
  const double point[3] = {4, 5, 6}, up[3] = {0, 0, 1};
  int isSet = 0;
  ASSERT_EQ(link->SetPosition(point, up, 1, &isSet), S_OK);
  // The angles start at -1 so that an untouched one can be told from an angle of 0.
  double angles[3] = {-1, -1, -1}, xyz[3], model[3], vector[3], feed = 0;
  int got = 0;
  ASSERT_EQ(link->GetNextLinearizedMove(&angles[0], &angles[1], &angles[2], xyz, model, vector, &feed, &got), S_OK);
  ASSERT_EQ(got, 1);
  EXPECT_NEAR(xyz[0], 4, 1e-12);
  EXPECT_NEAR(xyz[2], 6, 1e-12);
  EXPECT_NEAR(model[1], 5, 1e-12);
  EXPECT_EQ(vector[2], 1.0);
  EXPECT_EQ(angles[0], -1);  // no rotary axis
  got = 7;
  // With nothing waiting, the call accepts null for each output except got.
  ASSERT_EQ(link->GetNextLinearizedMove(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &got), S_OK);
  EXPECT_EQ(got, 0);
}

// Code 5 gives an error return together with a result of 1, and the length is stored all the same.
// The machine survives, so the positions below can be computed with the new tool length.
TEST_F(TrsLinkTest, GeometryCompensationWithAnUnknownOutputPointCompletesWithAnError) {
  BuildThreeAxisMachine();
  int result = 0;
  EXPECT_EQ(link->SetGeometryCompensation(5, 10.0, &result), ErrorCode(utlInfoOutput::kMultiaxisError, 2));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(LastText(), "Wrong setting of geometry compensation (unknown type of output point)");
  EXPECT_EQ(Joints(), 8u);  // not raised, so not cleared
  EXPECT_EQ(link->Configuration().toolLength, 10.0);
  EXPECT_EQ(link->Configuration().toolLengthMode, 2);

  // The tool is 10 long: the tip stands 10 below the gauge face.
  const double point[3] = {1, 2, 3}, up[3] = {0, 0, 1};
  int isSet = 0;
  ASSERT_EQ(link->SetPosition(point, up, 0, &isSet), S_OK);
  mtkMachineCoordSet coords;
  double outputPoint[3] = {-1, -1, -1};
  int got = 0;
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, outputPoint, nullptr, nullptr, &got), S_OK);
  // The tip is asked to stand at z = 3 and the tool adds 10, so the axis goes to 13.
  EXPECT_NEAR(coords.values[2], 13, 1e-12);
  EXPECT_EQ(outputPoint[0], 0.0);  // no output point for code 0

  // Changing the output point from the stored code to 3 queues the connected position again
  // without a new SetPosition. Its output point is then at z = 3 + 10 = 13.
  ASSERT_EQ(link->SetGeometryCompensation(3, 10.0, &result), S_OK);
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, outputPoint, nullptr, nullptr, &got), S_OK);
  ASSERT_EQ(got, 1);  // the connected position, recomputed
  EXPECT_NEAR(outputPoint[2], 13, 1e-12);
  // The same setting again leaves the connected position as it is.
  ASSERT_EQ(link->SetGeometryCompensation(3, 10.0, &result), S_OK);
  ASSERT_EQ(link->GoToNextLinearizedPosition(&coords, outputPoint, nullptr, nullptr, &got), S_OK);
  EXPECT_EQ(got, 0);
}

TEST_F(TrsLinkTest, AxisQueries) {
  BuildThreeAxisMachine();
  Bstr type;
  int typed = -1;
  EXPECT_EQ(link->GetAxisProperties(Bstr(u"Y"), &type, &typed), S_OK);
  EXPECT_EQ(type, u"linear");
  EXPECT_EQ(typed, 2);
  // Set back to -1 because an absent axis leaves the number unwritten; only the type text tells
  // that the axis was not found.
  typed = -1;
  EXPECT_EQ(link->GetAxisProperties(Bstr(u"Q"), &type, &typed), S_OK);
  EXPECT_EQ(type, u"absent");
  EXPECT_EQ(typed, -1);
  // PIVOT is known to the chain but is no axis, which is reported differently from a name that is
  // not there at all.
  EXPECT_EQ(link->GetAxisType(Bstr(u"PIVOT"), &type), S_OK);
  EXPECT_EQ(type, u"not_axis");

  qvcom::Variant info;
  ASSERT_EQ(link->GetAxisInfo(Bstr(u"STATIC_BITS"), &info), S_OK);
  ASSERT_TRUE(info.ArrayValue());
  // This refers into the array held by info, so it must not be used once info is filled again
  // below.
  const auto& items = info.ArrayValue()->Elements();
  ASSERT_EQ(items.size(), 12u);  // no place in the base
  EXPECT_EQ(items[1].ToBstr(), u"");
  EXPECT_EQ(items[2].ToBstr(), u"STATIC_BITS");
  ASSERT_EQ(link->GetAxisInfo(Bstr(u"X"), &info), S_OK);
  EXPECT_EQ(info.ArrayValue()->Elements()[0].ToBstr(), u"HEAD");
  EXPECT_EQ(info.ArrayValue()->Elements().size(), 13u);
  // An unknown name still returns S_OK with an array; its first element has to be checked before
  // the others are read.
  ASSERT_EQ(link->GetAxisInfo(Bstr(u"W"), &info), S_OK);
  EXPECT_EQ(info.ArrayValue()->Elements()[0].ToBstr(), u"absent");

  int count = -1;
  EXPECT_EQ(link->GetAxesNumber(&count), S_OK);
  // This is not the number of names: the three linear axes of the 8 joints are left out, though
  // GetAxesNames lists exactly those.
  EXPECT_EQ(count, 5);  // rotary and rigid joints
  EXPECT_EQ(link->GetNumOfHeadRotayAxes(&count), S_OK);
  EXPECT_EQ(count, 0);
  Bstr names;
  EXPECT_EQ(link->GetAxesNames(&names), S_OK);
  EXPECT_EQ(names, u"XYZ");
}

}  // namespace
