#pragma once
// The numeric floors of the geometry: where a number stops counting. One
// place for each, so that the engine and the transformer agree on them.

// A length, a coordinate difference or a determinant at most this counts as
// zero: a million times finer than the finest output digit, and far above
// the rounding of the doubles of a part's coordinates.
inline constexpr double matZeroTolerance = 1e-12;

// The smallest tolerance taken: a chord or positional tolerance at or below
// it would ask for more points than any output could carry, so it is refused
// (linearisation) or ignored (the tolerance setters).
inline constexpr double matSmallestTolerance = 1e-8;

// A quantity built from unit vectors through several operations (a cross
// product, a squared length, a pair of trigonometric coefficients) at most
// this counts as zero: their rounding is far coarser than a single
// coordinate's, so this floor lies well above matZeroTolerance.
inline constexpr double matStrictZero = 1e-8;
