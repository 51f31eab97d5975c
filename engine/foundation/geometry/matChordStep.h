#pragma once
// The chords of an arc or helix: how far round each chord may reach so that
// it stays within a tolerance of the arc, and how many chords a sweep takes.
// Every road that turns an arc into straight moves asks here, so that they
// all cut the same chords.

// Never more chords than this for one arc: only an arc of a radius of
// hundreds of kilometres would need more, and its chords then leave the
// tolerance rather than the output growing without bound.
inline constexpr double matMostChords = 1e6;

// The angle (radians) one chord of an arc of `radius` may span with its
// middle within `tolerance` of the arc: acos(1 − tolerance / radius).
// 0 where there is no such step: a radius of zero (within matZeroTolerance)
// or below, a tolerance of zero or below, a tolerance reaching the diameter,
// or a NaN.
double matChordStep(double radius, double tolerance);

// The number of chords of equal angle that cover `sweep` (radians, either
// sign): floor(|sweep| / step) + 1, never more than matMostChords; 1 where
// there is no chord step or the sweep is not finite.
int matChordCount(double sweep, double radius, double tolerance);
