#pragma once
// The numeric floors of the geometry: where a number stops counting. One
// place for each, so that the engine and the transformer agree on them.

// A length, a coordinate difference or a determinant at most this counts as
// zero: a million times finer than the finest output digit, and far above
// the rounding of the doubles of a part's coordinates.
inline constexpr double matZeroTolerance = 1e-12;

// The smallest tolerance taken: a chord or positional tolerance at or below
// it would ask for more points than any output could carry, so it is refused
// (linearisation) or ignored (the tolerance setters). A length given below
// it (a tool's further length) is no length at any tolerance taken, and
// counts as not given.
inline constexpr double matSmallestTolerance = 1e-8;

// A quantity built from unit vectors through several operations (a cross
// product, a squared length, a pair of trigonometric coefficients) at most
// this counts as zero: their rounding is far coarser than a single
// coordinate's, so this floor lies well above matZeroTolerance.
inline constexpr double matStrictZero = 1e-8;

// A tool or workplane axis shorter than this is none: an axis the input
// gives has unit length, one never set is all zeros, so anything between
// is neither and the floor need only lie far below 1.
inline constexpr double matZeroAxisLength = 1e-9;

// A change of the tool's direction smaller than this (radians) is none: a
// machine without rotary axes takes the new direction, where a larger change
// is one it cannot reach. 1e-5 is 0.00057 degrees, under one step of an
// axis written to 0.001 degrees. The general solve and the solve of a
// machine without rotary axes both take it, so that both refuse alike.
inline constexpr double matSmallestTurn = 1e-5;
