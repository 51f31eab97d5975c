/*
 * Drives a coordinate register through both of its value sets and checks what a reader can see
 * afterwards: marker, update flags, current values and last outputs. The fixture tests each take
 * one register through a short chain of assignments and outputs, where a later expectation depends
 * on the state the earlier lines left. The last test runs twins instead: one register takes the
 * in-place shortcut, the other the plain assignments, and the two must agree.
 */
#include "engine/foundation/registers/corRegCoord.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

// The register is built from the addresses of the shared state and the output, so both are
// declared before it. GoogleTest makes a new fixture for each test, so no state carries over.
class CoordTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;
  corRegCoord x{u"X", 1, &shared, &output};
};

// A set assigned twice keeps its marker; the other set's assignment completes it. From -1, set 0
// gives 2 and again 2, then set 1 finds 2 and gives 0. Set 1 once more starts a new round with 1.
TEST_F(CoordTest, MarkerTellsWhichSetWasAssignedLast) {
  EXPECT_EQ(x.GetMarker(), corRegCoord::kNoneAssigned);
  const struct {
    int which;
    int marker;
  } steps[] = {{0, 2}, {0, 2}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {1, 1}};
  for (const auto& s : steps) {
    // Each set gets the same value every time (1.0 or 2.0), which shows that the marker moves even
    // when SetReal returns early on an unchanged value.
    x.SetReal(s.which + 1.0, 3, s.which);
    EXPECT_EQ(x.GetMarker(), s.marker);
  }
}

TEST_F(CoordTest, SetsAreKeptApartButOutputTogether) {
  x.SetReal(10.0, 3, 0);
  x.SetReal(4.0, 3, 1);
  EXPECT_EQ(x.GetReal(0), 10.0);
  EXPECT_EQ(x.GetReal(1), 4.0);
  EXPECT_EQ(x.IsUpdated(0), 0);

  // An output of one set commits both rounded values, and the raw value of the set read.
  EXPECT_EQ(x.GetRealForOutput(1), 4.0);
  EXPECT_EQ(x.IsUpdated(0), 1);
  EXPECT_EQ(x.IsUpdated(1), 1);
  EXPECT_EQ(x.GetRealEx(1, 1, 0, 1, 1), 10.0);
  EXPECT_EQ(x.GetRealEx(2, 1, 0, 1, 1), 4.0);
  EXPECT_EQ(x.GetRealEx(2, 1, 0, 1, 0), 4.0);
  EXPECT_EQ(x.GetRealEx(1, 1, 0, 1, 0), 0.0);  // the first set's raw last output is not committed

  // Only the assigned set is compared with its last output: 11.0 against 10.0 clears the first
  // flag, while the second set stays up to date.
  x.SetReal(11.0, 3, 0);
  EXPECT_EQ(x.IsUpdated(0), 0);
  EXPECT_EQ(x.IsUpdated(1), 1);
  EXPECT_EQ(x.GetRealEx(1, 1, 1, 0, 1), 1.0);  // difference to the last output
  EXPECT_EQ(*x.GetRawRealRef(0), 11.0);
  EXPECT_EQ(*x.GetRawRealRef(1), 4.0);
}

// The first output is the step from the initial 0, so 5.0; the next is 7.5 - 5.0 = 2.5. That
// output commits 7.5, so a further read gives a step of 0.0.
TEST_F(CoordTest, IncrementalOutputOfTheChosenSet) {
  x.SetFormat(1, u"X", u"", 1, 3);
  x.SetReal(5.0, 3, 0);
  EXPECT_EQ(x.GetRealForOutput(0), 5.0);
  x.SetReal(7.5, 3, 0);
  EXPECT_EQ(x.GetRealForOutput(0), 2.5);
  EXPECT_EQ(x.GetReal(0), 0.0);
}

// Setting the flag also turns the current value into the last output, which is why the previous
// value of the second set reads 1.0.
TEST_F(CoordTest, UpdatedFlagsPerSet) {
  x.SetReal(1.0, 3, 1);
  EXPECT_EQ(x.SetUpdated(1, 1), 1);
  EXPECT_EQ(x.IsUpdated(1), 1);
  EXPECT_EQ(x.IsUpdated(0), 0);
  EXPECT_EQ(x.GetRealEx(2, 1, 0, 1, 1), 1.0);
  EXPECT_EQ(x.SetUpdated(0, 0), 0);  // the first set was not up to date: no change
  EXPECT_EQ(x.IsUpdated(1), 0);      // but nothing counts as on the machine now
}

TEST_F(CoordTest, LastOutputAssignedPerSet) {
  x.SetReal(2.0, 3, 1);
  // With `previous` 1 only the last output changes, kept both rounded (2.0) and raw (2.00049); the
  // current value and the marker stay.
  EXPECT_EQ(x.SetRealEx(2.00049, 3, 2, 1, 0, 0, 0), 0);
  EXPECT_EQ(x.GetRealEx(2, 1, 0, 1, 1), 2.0);
  EXPECT_EQ(x.GetRealEx(2, 1, 0, 1, 0), 2.00049);
  // With `previous` 0 this counts as an assignment of the first set. The marker was still
  // kLocalLast from the opening SetReal, so it becomes kConsistent.
  x.SetRealEx(6.0, 3, 1, 0, 0, 0, 0);
  EXPECT_EQ(x.GetReal(0), 6.0);
  EXPECT_EQ(x.GetMarker(), corRegCoord::kConsistent);
  x.SetRealEx(9.0, 3, 3, 0, 0, 0, 0);  // no such set: nothing
  EXPECT_EQ(x.GetReal(0), 6.0);
  EXPECT_EQ(x.GetReal(1), 2.0);
}

TEST_F(CoordTest, OnlyRealsAndStartsDefined) {
  EXPECT_EQ(x.GetKind(), 1);
  EXPECT_EQ(x.GetPointGroup(), 1);
  EXPECT_EQ(x.GetInitState(), corRegBase::kDefined);
  const struct {
    std::function<void()> action;
    int number;
    std::u16string requested;
  } guards[] = {
      {[&] { x.SetString(u"1"); }, 70, u"string"},
      {[&] { x.SetLong(1); }, 70, u"int"},
      {[&] { x.GetString(1); }, 69, u"string"},
      {[&] { x.GetLong(); }, 69, u"int"},
  };
  for (const auto& g : guards) {
    const auto report = ExpectRaised(output, g.number, g.action);
    EXPECT_EQ(report.args, (std::vector<std::u16string>{u"X", u"real", g.requested}));
  }
}

// The point groups' in-place copies against the assignments they stand for,
// on twins with the same history: every field a reader can see agrees.
TEST(CoordInPlaceTest, CopiesAndReassignmentsAreTheAssignmentsTheyStandFor) {
  // NaN never equals itself, so assigning it again is not skipped, and its update flag becomes 0
  // even if NaN was the last output.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Step {
    int which;
    double value;
  };
  const struct {
    const char* name;
    std::vector<Step> history;
    bool committed;  // whether an output read committed both sets afterwards
  } cases[] = {
      {"nothing assigned", {}, false},
      {"global last, rounded", {{0, 1.23456}}, false},
      {"local last", {{1, 2.5}}, false},
      {"consistent and output", {{0, 4.0}, {1, 4.0}}, true},
      {"the same value again", {{0, 3.0}, {1, 3.0}, {0, 3.0}}, true},
      {"zeros of either sign", {{1, 1.0}, {1, 0.0}, {0, -0.0}}, false},
      {"not a number", {{0, nan}}, false},
      {"not a number in both", {{0, nan}, {1, nan}, {0, nan}}, true},
  };
  // Compared as bit patterns, because == would fail for two equal NaNs and would not tell 0.0 from
  // -0.0.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const auto& c : cases) {
    for (int operation = 0; operation < 3; ++operation) {  // copy from set 0, from set 1, reassign
      SCOPED_TRACE(std::string(c.name) + " operation " + std::to_string(operation));
      // Each twin has its own shared state, so that the groups they mark can be compared.
      corSharedData sharedA, sharedB;
      RecordingOutput output;
      corRegCoord a{u"X", 3, &sharedA, &output}, b{u"X", 3, &sharedB, &output};
      for (corRegCoord* r : {&a, &b}) {
        r->SetDecimals(3);
        for (const Step& s : c.history) r->SetReal(s.value, 3, s.which);
        if (!c.committed) continue;
        r->GetRealForOutput(0);
        r->GetReal(0);
      }
      // Of the histories above only "local last" ends with this marker, so it runs just the two
      // copies.
      if (operation == 2 && a.GetMarker() == corRegCoord::kLocalLast) continue;  // never asked then
      // Clears the marks left by the history, so that only those of the operation itself are
      // compared.
      sharedA.MarkedPointGroups = sharedB.MarkedPointGroups = 0;
      if (operation < 2) {
        a.CopyRawToOtherSet(operation);
        b.SetReal(*b.GetRawRealRef(operation), b.GetDecimals(), 1 - operation);
        // SetReal alone may leave another marker. With nothing assigned, a copy from set 0 passes
        // through kLocalLast and marks group 3 (bit value 8); the mark must remain although the
        // marker ends as kConsistent.
        b.SetMarker(corRegCoord::kConsistent);
      } else {
        a.ReassignRawGlobal();
        b.SetReal(*b.GetRawRealRef(0), b.GetDecimals(), 0);
        b.SetMarker(corRegCoord::kGlobalLast);
      }
      EXPECT_EQ(a.GetMarker(), b.GetMarker());
      EXPECT_EQ(sharedA.MarkedPointGroups, sharedB.MarkedPointGroups);
      EXPECT_EQ(a.GetInitState(), b.GetInitState());
      // GetRealEx counts the sets from 1, IsUpdated from 0.
      for (int set = 1; set <= 2; ++set) {
        EXPECT_EQ(a.IsUpdated(set - 1), b.IsUpdated(set - 1)) << set;
        for (int previous = 0; previous <= 1; ++previous)
          for (int rounded = 0; rounded <= 1; ++rounded)
            EXPECT_EQ(bits(a.GetRealEx(set, 1, 0, previous, rounded)), bits(b.GetRealEx(set, 1, 0, previous, rounded)))
                << set << previous << rounded;
      }
    }
  }
}

}  // namespace
