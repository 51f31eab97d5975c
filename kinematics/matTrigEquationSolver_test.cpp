#include "kinematics/matTrigEquationSolver.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr double kUnset = 7.0;  // what the outputs hold before a call
constexpr double kRoot3Half = 0.8660254037844386;

struct Outputs {
  double x1 = kUnset, y1 = kUnset, x2 = kUnset, y2 = kUnset;
};

struct Case {
  const char* name;
  double a, b, c, d;
  int result;
  Outputs out;  // kUnset where the call leaves an output untouched
};

void ExpectOutputs(const Outputs& actual, const Outputs& expected) {
  EXPECT_EQ(actual.x1, expected.x1);
  EXPECT_EQ(actual.y1, expected.y1);
  EXPECT_EQ(actual.x2, expected.x2);
  EXPECT_EQ(actual.y2, expected.y2);
}

TEST(matTrigEquationSolver, Solve) {
  const Case cases[] = {
      {"no coefficients", 0, 0, 0.5, 1, 1, {}},
      {"coefficients within 1e-8 of zero", 5e-9, -1e-8, 0.5, 1, 1, {}},
      {"pivot a", 1, 0, 0.5, 1, 2, {0.5, kRoot3Half, 0.5, -kRoot3Half}},
      {"out of reach", 1, 0, 2, 1, 0, {}},
      {"tangent", 1, 0, 1, 1, 2, {1, 0, 1, 0}},
      {"pivot b: x and y keep their coefficients", 0, 1, 0.5, 1, 2, {kRoot3Half, 0.5, -kRoot3Half, 0.5}},
      {"tangent, both coefficients", 3, 4, 5, 1, 2, {0.6, 0.8, 0.6, 0.8}},
      {"a circle of radius 2", 1, 0, 1, 4, 2, {1, std::sqrt(3.0), 1, -std::sqrt(3.0)}},
      // Coefficients of at most 0.001 go to the precise path directly; its
      // results equal those in doubles.
      {"small coefficients", 0.0005, 0, 0.00025, 1, 2, {0.5, kRoot3Half, 0.5, -kRoot3Half}},
      {"small coefficients out of reach", 0.0005, 0, 0.001, 1, 0, {0, 0, 0, 0}},
      // Exactly tangent with a small pivot: undecided in either arithmetic;
      // the precise path leaves zeros.
      {"small pivot, tangent", 0.005, 0, 0.005, 1, 1, {0, 0, 0, 0}},
  };
  const matTrigEquationSolver solver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs out;
    EXPECT_EQ(solver.Solve(c.a, c.b, c.c, c.d, out.x1, out.y1, out.x2, out.y2), c.result);
    ExpectOutputs(out, c.out);
  }
}

// Near-degenerate equations whose discriminant the double path cannot tell
// from zero: the precise path decides them. Each solution checked by hand:
// x = c/a, y = ±√(1 − x²).
TEST(matTrigEquationSolver, ThePrecisePathDecidesWhatDoublesCannot) {
  const Case cases[] = {
      // Q = a²·(a² − c²) = 2.5e-5 · 9.999999e-12 = 2.49999975e-16, below the
      // double threshold 1e-14; y = √(1 − 0.9999998²) = √3.9999996e-7.
      {"moderate pivot, discriminant 2.5e-16",
       0.005,
       0,
       0.004999999,
       1,
       2,
       {0.9999998, 0.0006324555004108985, 0.9999998, -0.0006324555004108985}},
      // Q = 1e-10 · 1.99999999e-18; y = √1.99999998e-8.
      {"tiny coefficients, just within reach",
       1e-5,
       0,
       0.99999999e-5,
       1,
       2,
       {0.99999999, 0.0001414213558837561, 0.99999999, -0.0001414213558837561}},
      // Q = −2.00000001e-28: out of reach, which no double threshold shows.
      {"tiny coefficients, just out of reach", 1e-5, 0, 1.00000001e-5, 1, 0, {0, 0, 0, 0}},
  };
  const matTrigEquationSolver solver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs doubles;
    EXPECT_EQ(solver.SolveInDoubles(c.a, c.b, c.c, c.d, doubles.x1, doubles.y1, doubles.x2, doubles.y2),
              matTrigEquationSolver::kUndecided);
    ExpectOutputs(doubles, Outputs());

    Outputs out;
    EXPECT_EQ(solver.Solve(c.a, c.b, c.c, c.d, out.x1, out.y1, out.x2, out.y2), c.result);
    ExpectOutputs(out, c.out);
  }
}

TEST(matTrigEquationSolver, DoublesForcedToDecideLoseDigitsThePrecisePathKeeps) {
  // Without a threshold the double path takes the first case above as two
  // solutions, but the cancellation in a² − c² costs it ten digits.
  matTrigEquationSolver forced;
  forced.epsilon = 0.0;
  Outputs doubles;
  ASSERT_EQ(forced.SolveInDoubles(0.005, 0, 0.004999999, 1, doubles.x1, doubles.y1, doubles.x2, doubles.y2), 2);
  EXPECT_EQ(doubles.x1, 0.9999997999999999);
  EXPECT_EQ(doubles.y1, 0.0006324555005560094);  // exact: 0.00063245550041089…

  Outputs precise;
  ASSERT_EQ(forced.SolvePrecisely(0.005, 0, 0.004999999, 1, precise.x1, precise.y1, precise.x2, precise.y2), 2);
  EXPECT_EQ(precise.x1, 0.9999998);
  EXPECT_EQ(precise.y1, 0.0006324555004108985);
}

TEST(matTrigEquationSolver, ADoubleRootNeedsAPivotAboveOneHundredth) {
  // Q within [−1e-12, 1e-14]: with |pivot| > 0.01 a double root, else undecided.
  Outputs out;
  const matTrigEquationSolver solver;
  EXPECT_EQ(solver.SolveInDoubles(0.02, 0, 0.02, 1, out.x1, out.y1, out.x2, out.y2), 2);
  ExpectOutputs(out, {1, 0, 1, 0});
  Outputs untouched;
  EXPECT_EQ(solver.SolveInDoubles(0.01, 0, 0.01, 1, untouched.x1, untouched.y1, untouched.x2, untouched.y2), 1);
  ExpectOutputs(untouched, Outputs());
}

}  // namespace
