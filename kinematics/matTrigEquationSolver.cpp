/*
 * Finds the points where the line a·x + b·y = c meets the circle x² + y² = d. Solve tries doubles
 * first when a coefficient is large enough, and turns to matDecimal when it is not or when the
 * doubles leave the case undecided. Both paths run the same SolveCore, which divides by the larger
 * coefficient, the pivot; Place then maps pivot and partner back to x and y.
 */
#include "kinematics/matTrigEquationSolver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/foundation/geometry/matNumericFloors.h"

namespace {

constexpr double kDoublePathFloor = 0.001;   // a larger coefficient goes through doubles first
constexpr double kDoubleRootPivot = 0.01;    // a pivot above this takes a near-zero discriminant as a double root
constexpr double kNegativeBandFactor = 100;  // a discriminant down to −100·threshold counts as zero

// These overloads give SolveCore one spelling for double and matDecimal.
double Quotient(double a, double b) { return a / b; }
double Root(double a) { return std::sqrt(a); }
double Magnitude(double a) { return std::fabs(a); }
matDecimal Quotient(const matDecimal& a, const matDecimal& b) { return matDecimal::Divide(a, b); }
matDecimal Root(const matDecimal& a) { return a.Sqrt(); }
matDecimal Magnitude(const matDecimal& a) { return a.Abs(); }

// The solutions, pivot unknown and partner unknown each.
template <class Number>
struct Solutions {
  Number pivot1{}, partner1{}, pivot2{}, partner2{};
};

// Pivot A (the larger coefficient), partner B, right sides C and D,
// threshold E; doubleRootPivot and the band factor in the same number type.
template <class Number>
int SolveCore(const Number& A, const Number& B, const Number& C, const Number& D, const Number& E,
              const Number& negativeBand, const Number& doubleRootPivot, Solutions<Number>& out) {
  const Number S = A * A + B * B;
  // Putting pivot = (C − B·partner) / A into the circle gives S·partner² − 2BC·partner + C² − A²D
  // = 0, and Q is a quarter of its discriminant. With A = B = C = D = 1, S is 2 and Q is 1, so the
  // partners are 1 and 0 and the pivots 0 and 1.
  const Number Q = A * A * (S * D - C * C);  // the discriminant, scaled by A²
  if (Q > E) {
    const Number root = Root(Q);
    out.partner1 = Quotient(B * C + root, S);
    out.partner2 = Quotient(B * C - root, S);
    out.pivot1 = Quotient(C - B * out.partner1, A);
    out.pivot2 = Quotient(C - B * out.partner2, A);
    return matTrigEquationSolver::kTwoSolutions;
  }
  // Rounding can push the Q of a line that just touches the circle slightly below zero, so only a
  // clearly negative one means no solution.
  if (Q < negativeBand) return matTrigEquationSolver::kNoSolution;
  // Q shrinks with the coefficients: at A = B = 0.005 and D = 1 it cannot exceed 1.25e-9, so a
  // small Q says little about a double root.
  if (!(Magnitude(A) > doubleRootPivot)) return matTrigEquationSolver::kUndecided;
  // The root is left out and both solutions coincide: A = 4, B = 3, C = 5, D = 1 gives Q = 0,
  // partner 15 / 25 = 0.6 and pivot 0.8.
  out.partner1 = out.partner2 = Quotient(B * C, S);
  out.pivot1 = out.pivot2 = Quotient(C - B * out.partner1, A);
  return matTrigEquationSolver::kTwoSolutions;
}

// x belongs to a, y to b, whichever was the pivot.
template <class Number>
void Place(bool pivotIsA, const Solutions<Number>& s, Number& x1, Number& y1, Number& x2, Number& y2) {
  x1 = pivotIsA ? s.pivot1 : s.partner1;
  y1 = pivotIsA ? s.partner1 : s.pivot1;
  x2 = pivotIsA ? s.pivot2 : s.partner2;
  y2 = pivotIsA ? s.partner2 : s.pivot2;
}

}  // namespace

const matDecimal& matTrigEquationSolver::PreciseEpsilon() {
  static const matDecimal epsilon = matDecimal::FromDouble(1e-100);
  return epsilon;
}

int matTrigEquationSolver::Solve(double a, double b, double c, double d, double& x1, double& y1, double& x2,
                                 double& y2) const {
  const double m = std::max(std::fabs(a), std::fabs(b));
  // With both coefficients practically zero there is no line and nothing to divide by; the outputs
  // stay untouched.
  if (m <= matStrictZero) return kUndecided;
  if (m > kDoublePathFloor) {
    const int result = SolveInDoubles(a, b, c, d, x1, y1, x2, y2);
    // Finding no solution is final here; only an undecided case goes on to the decimals.
    if (result != kUndecided) return result;
  }
  return SolvePrecisely(a, b, c, d, x1, y1, x2, y2);
}

int matTrigEquationSolver::SolveInDoubles(double a, double b, double c, double d, double& x1, double& y1, double& x2,
                                          double& y2) const {
  // Equal magnitudes make a the pivot, as in SolvePrecisely.
  const bool pivotIsA = std::fabs(b) <= std::fabs(a);
  Solutions<double> s;
  const int result =
      SolveCore(pivotIsA ? a : b, pivotIsA ? b : a, c, d, epsilon, -kNegativeBandFactor * epsilon, kDoubleRootPivot, s);
  if (result == kTwoSolutions) Place(pivotIsA, s, x1, y1, x2, y2);
  return result;
}

int matTrigEquationSolver::SolvePrecisely(double a, double b, double c, double d, double& x1, double& y1, double& x2,
                                          double& y2) const {
  const matDecimal A = matDecimal::FromDouble(a), B = matDecimal::FromDouble(b);
  const bool pivotIsA = B.Abs() <= A.Abs();
  Solutions<matDecimal> s;
  const int result = SolveCore(pivotIsA ? A : B, pivotIsA ? B : A, matDecimal::FromDouble(c), matDecimal::FromDouble(d),
                               preciseEpsilon, matDecimal::FromDouble(-kNegativeBandFactor) * preciseEpsilon,
                               matDecimal::FromDouble(kDoubleRootPivot), s);
  matDecimal px1, py1, px2, py2;
  // Runs whatever the result, unlike in SolveInDoubles, so the outputs are overwritten even
  // without a solution and mean something only with kTwoSolutions.
  Place(pivotIsA, s, px1, py1, px2, py2);
  x1 = px1.ToDouble();
  y1 = py1.ToDouble();
  x2 = px2.ToDouble();
  y2 = py2.ToDouble();
  return result;
}
