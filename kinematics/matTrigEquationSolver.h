#pragma once
// Solves a·x + b·y = c together with x² + y² = d: the form to which the
// calculation engines reduce "which angle turns this vector into that one"
// (x and y its cosine and sine, d = 1, or a circle of squared radius d).
//
// Equations with well-scaled coefficients are solved in doubles without
// allocating; coefficients of at most 0.001, or a discriminant too close to
// 0 to decide with a small pivot, are solved again in decimal arithmetic
// of high precision.
#include "kinematics/matDecimal.h"

class matTrigEquationSolver {
 public:
  // Results of Solve.
  static constexpr int kNoSolution = 0;
  static constexpr int kUndecided = 1;     // both coefficients zero, or a discriminant near 0 with a small pivot
  static constexpr int kTwoSolutions = 2;  // they coincide for a double root

  double epsilon = 1e-14;                        // zero threshold of the discriminant in doubles
  matDecimal preciseEpsilon = PreciseEpsilon();  // the same in the precise path

  // Solves the pair and gives (x1, y1) and (x2, y2) for kTwoSolutions. With
  // both coefficients zero within 1e-8 the outputs stay untouched; when the
  // double path decides there is no solution they stay too; a result of the
  // precise path sets all four (0 where it found nothing).
  int Solve(double a, double b, double c, double d, double& x1, double& y1, double& x2, double& y2) const;

  // The two paths of Solve on their own. The double path answers
  // kUndecided when its discriminant is too close to 0; the precise path
  // rounds the coefficients to 15 significant digits.
  int SolveInDoubles(double a, double b, double c, double d, double& x1, double& y1, double& x2, double& y2) const;
  int SolvePrecisely(double a, double b, double c, double d, double& x1, double& y1, double& x2, double& y2) const;

 private:
  static const matDecimal& PreciseEpsilon();
};
