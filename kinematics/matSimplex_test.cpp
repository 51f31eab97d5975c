/*
 * Runs matSimplexMinimize on points of the plane scored by a function of each test's choice.
 * PlanePoint supplies the vertex arithmetic and counts its evaluations; Search owns the points,
 * gives the simplex pointers to them and holds the result and trial vertices. The tests go from
 * refused settings through convergence to the ways a search stops without it, and end with Reset.
 */
#include "kinematics/matSimplex.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A point of the plane scored by a function of the test's choice.
class PlanePoint : public matSimplexElementBase {
 public:
  using Objective = std::function<double(double, double)>;
  // Marks itself valid, since validation refuses a vertex whose flag is 0.
  PlanePoint(double px, double py, Objective f) : matSimplexElementBase(u"PlanePoint"), x(px), y(py), objective(f) {
    isValid = 1;
  }
  void Reset() override { x = y = 0; }
  double Evaluate() override {
    ++evaluations;
    return objective(x, y);
  }
  void Assign(const matSimplexElementBase& other) override {
    const auto& p = static_cast<const PlanePoint&>(other);
    x = p.x;
    y = p.y;
    // The objective travels with the coordinates, while `evaluations` and `neverClose` stay with
    // the object they were set on.
    objective = p.objective;
  }
  void Add(const matSimplexElementBase& other) override {
    x += static_cast<const PlanePoint&>(other).x;
    y += static_cast<const PlanePoint&>(other).y;
  }
  void Subtract(const matSimplexElementBase& other) override {
    x -= static_cast<const PlanePoint&>(other).x;
    y -= static_cast<const PlanePoint&>(other).y;
  }
  void Scale(double factor) override {
    x *= factor;
    y *= factor;
  }
  double Distance(const matSimplexElementBase& other) const override {
    // 1.0 exceeds half of every tolerance that validation accepts, so such a vertex never counts
    // as collapsed onto another.
    if (neverClose) return 1.0;
    const auto& p = static_cast<const PlanePoint&>(other);
    // This is the squared distance: with a tolerance of 1e-6, points count as together up to about
    // 7e-4 apart, the root of 5e-7.
    return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
  }

  double x, y;
  Objective objective;
  int evaluations = 0;
  bool neverClose = false;  // every other vertex counts as far away
};

// Lowest at (1, 2) with value 0; the origin scores 1 + 4 = 5.
double Bowl(double x, double y) { return (x - 1) * (x - 1) + (y - 2) * (y - 2); }

// A simplex over the given points with its result and trial vertices.
struct Search {
  Search(std::initializer_list<std::pair<double, double>> points, PlanePoint::Objective f, std::int32_t mode,
         double tolerance)
      : result(0, 0, f), trial(0, 0, f) {
    for (const auto& [x, y] : points) owned.push_back(std::make_unique<PlanePoint>(x, y, f));
    for (const auto& p : owned) simplex.vertices.emplace_back(p.get());
    // The index of the last vertex, not the count: three points give 2.
    simplex.lastIndex = static_cast<std::int32_t>(owned.size()) - 1;
    simplex.mode = mode;
    simplex.tolerance = tolerance;
  }
  qvcom::HRESULT Run() { return matSimplexMinimize(simplex, result, trial); }

  // Declared before `simplex` and so destroyed after it, which lets the points outlive the
  // pointers to them.
  std::vector<std::unique_ptr<PlanePoint>> owned;
  matSimplex simplex;
  PlanePoint result, trial;
};

TEST(matSimplex, ValidationRefusesBadSettings) {
  const struct {
    const char* name;
    std::function<void(Search&)> spoil;
    std::int32_t status;
  } cases[] = {
      {"tolerance 1.0", [](Search& s) { s.simplex.tolerance = 1.0; }, matSimplex::kBadTolerance},
      {"tolerance below 1e-12", [](Search& s) { s.simplex.tolerance = 5e-13; }, matSimplex::kBadTolerance},
      {"a vertex too many", [](Search& s) { s.simplex.lastIndex = 1; }, matSimplex::kBadVertexCount},
      {"no vertices at all",
       [](Search& s) {
         // The count and lastIndex agree here, so the case reaches the test for a negative index.
         s.simplex.vertices.clear();
         s.simplex.lastIndex = -1;
       },
       matSimplex::kBadVertexCount},
      {"an empty vertex", [](Search& s) { s.simplex.vertices[1] = nullptr; }, matSimplex::kMissingVertex},
      {"a vertex not valid", [](Search& s) { s.owned[0]->isValid = 0; }, matSimplex::kInvalidVertex},
      {"mode 3", [](Search& s) { s.simplex.mode = 3; }, matSimplex::kBadMode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from settings that would pass, so the one thing spoiled must account for
    // the status.
    Search s({{0, 0}, {1, 0}, {0, 1}}, Bowl, matSimplex::kMinimise, 1e-6);
    c.spoil(s);
    EXPECT_EQ(s.Run(), qvcom::E_FAIL);
    EXPECT_EQ(s.simplex.status, c.status);
    // A refusal comes before any vertex is evaluated.
    EXPECT_EQ(s.result.evaluations + s.owned.back()->evaluations, 0);
  }
}

TEST(matSimplex, OneVertex) {
  Search atGoal({{1, 2}}, Bowl, matSimplex::kReachGoal, 1e-6);
  // Bowl gives 0 at (1, 2), so finding 0.25 in the result shows that the value was copied and not
  // worked out again.
  atGoal.owned[0]->value = 0.25;  // the cached value goes along
  EXPECT_EQ(atGoal.Run(), qvcom::S_OK);
  EXPECT_EQ(atGoal.simplex.status, matSimplex::kValidated);
  EXPECT_EQ(atGoal.result.x, 1);
  EXPECT_EQ(atGoal.result.y, 2);
  EXPECT_EQ(atGoal.result.value, 0.25);

  // The only vertex scores 5, far above the tolerance, and one vertex cannot move. Minimising
  // below accepts the same point without a look at its value.
  Search off({{0, 0}}, Bowl, matSimplex::kReachGoal, 1e-6);
  EXPECT_EQ(off.Run(), qvcom::E_FAIL);
  Search minimise({{0, 0}}, Bowl, matSimplex::kMinimise, 1e-6);
  EXPECT_EQ(minimise.Run(), qvcom::S_OK);
  EXPECT_EQ(minimise.result.x, 0);
}

TEST(matSimplex, AGoalAlreadyReachedConvergesBeforeAnyIteration) {
  // The points score 0, 4 and 9. The first is already below the tolerance, and the convergence
  // test runs before the iteration count goes up.
  Search s({{1, 2}, {3, 2}, {1, 5}}, Bowl, matSimplex::kReachGoal, 1e-6);
  EXPECT_EQ(s.Run(), qvcom::S_OK);
  EXPECT_EQ(s.simplex.iterations, 0);
  EXPECT_EQ(s.result.x, 1);
  EXPECT_EQ(s.result.y, 2);
  EXPECT_EQ(s.result.value, 0);
  EXPECT_EQ(s.result.isValid, 1);
}

TEST(matSimplex, MinimisingFindsTheBottomOfABowl) {
  // The start values are 5, 4.25 and 3.25, and the bottom lies outside the triangle, so the
  // simplex has to travel before it can shrink.
  Search s({{0, 0}, {0.5, 0}, {0, 0.5}}, Bowl, matSimplex::kMinimise, 1e-10);
  EXPECT_EQ(s.Run(), qvcom::S_OK);
  EXPECT_EQ(s.simplex.status, matSimplex::kValidated);
  EXPECT_GT(s.simplex.iterations, 0);
  // Collapse at this tolerance means points about 7e-6 apart, so 1e-4 leaves room.
  EXPECT_NEAR(s.result.x, 1, 1e-4);
  EXPECT_NEAR(s.result.y, 2, 1e-4);
  EXPECT_LT(s.result.value, 1e-8);

  Search goal({{0, 0}, {0.5, 0}, {0, 0.5}}, Bowl, matSimplex::kReachGoal, 1e-10);
  EXPECT_EQ(goal.Run(), qvcom::S_OK);
  // A goal search ends on the best value alone, strictly below the tolerance, without waiting for
  // a collapse.
  EXPECT_LT(goal.result.value, 1e-10);
}

TEST(matSimplex, AGoalOutOfReachStopsAfterAThousandIterationsWithTheBestVertex) {
  // The lowest value is 1: the simplex collapses, yet a goal search keeps
  // going to 1000 iterations and then delivers the best vertex it has.
  auto raised = [](double x, double y) { return Bowl(x, y) + 1.0; };
  Search s({{0, 0}, {0.5, 0}, {0, 0.5}}, raised, matSimplex::kReachGoal, 1e-6);
  EXPECT_EQ(s.Run(), qvcom::E_FAIL);
  EXPECT_EQ(s.simplex.status, matSimplex::kGoalMissed);
  // From iteration 1000 on the search may stop, but only once the simplex has collapsed, hence "at
  // least".
  EXPECT_GE(s.simplex.iterations, 1000);
  EXPECT_NEAR(s.result.x, 1, 1e-2);
  EXPECT_NEAR(s.result.y, 2, 1e-2);

  // Minimising the same function may stop at once on a collapsed simplex.
  Search tiny({{1, 2}, {1 + 1e-9, 2}, {1, 2 + 1e-9}}, raised, matSimplex::kMinimise, 1e-6);
  // The squared distances are about 1e-18, and value differences of that size vanish when added to
  // 1.0, so both collapse tests pass at once.
  EXPECT_EQ(tiny.Run(), qvcom::S_OK);
  EXPECT_EQ(tiny.simplex.iterations, 0);
}

TEST(matSimplex, ACollapsedSimplexOverAStepFails) {
  // Vertices within half the tolerance of each other on both sides of a step.
  auto step = [](double x, double) { return x < 0 ? 0.0 : 0.5; };
  // The values are 0, 0.5 and 0.5, while the squared distances from the best are about 5e-16 at
  // most: together in place, 0.5 apart in value.
  Search s({{-1e-8, 0}, {1e-8, 0}, {1e-8, 1e-8}}, step, matSimplex::kMinimise, 1e-6);
  EXPECT_EQ(s.Run(), qvcom::E_FAIL);
  EXPECT_EQ(s.simplex.status, matSimplex::kCollapsedApart);
}

TEST(matSimplex, ASimplexThatNeverCollapsesStopsAfterFiveThousandIterations) {
  Search s({{0, 0}, {1, 0}, {0, 1}}, Bowl, matSimplex::kMinimise, 1e-6);
  // Marking the three vertices is enough: the search measures distances between them only, and
  // overwriting their coordinates leaves the mark in place.
  for (const auto& p : s.owned) p->neverClose = true;
  EXPECT_EQ(s.Run(), qvcom::E_FAIL);
  EXPECT_EQ(s.simplex.status, matSimplex::kTooManyIterations);
  // The search goes on while the count is at most 5000, so it stops when it reads 5001.
  EXPECT_EQ(s.simplex.iterations, 5001);
}

TEST(matSimplex, ResetEmptiesTheVertices) {
  Search s({{0, 0}, {1, 0}}, Bowl, matSimplex::kMinimise, 1e-6);
  // Gives these two fields values other than their initial ones, so that the checks below can tell
  // a reset from no change.
  s.simplex.iterations = 4;
  s.simplex.status = 9;
  s.simplex.Reset();
  EXPECT_TRUE(s.simplex.vertices.empty());
  EXPECT_EQ(s.simplex.tolerance, 0.0);
  EXPECT_EQ(s.simplex.iterations, 0);
  EXPECT_EQ(s.simplex.lastIndex, -1);
  EXPECT_EQ(s.simplex.mode, 0);
  EXPECT_EQ(s.simplex.status, 0);
}

}  // namespace
