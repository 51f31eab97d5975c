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
// middle no further than `sag` from the arc: the chord whose sagitta is
// `sag`, 2·acos(1 − sag / radius), computed as 4·asin(√(sag / 2·radius)),
// which keeps its digits where the sag is a tiny share of the radius
// (there 1 − sag / radius rounds to 1).
// 0 where there is no such step: a radius of zero (within matZeroTolerance)
// or below, a sag of zero or below, a sag past the diameter, or a NaN.
double matChordStep(double radius, double sag);

// The sagitta a chord may take so that, written, it keeps `tolerance`:
// the tolerance less matChordRoundingMargin, the most by which the
// output's rounding to `resolution` (a digit of its lengths) moves a
// written chord's middle: half a digit in each of three axes. A tolerance
// under twice that margin, which written points cannot keep, gives half
// of itself: chords at least as fine as the rounding, not chords without end.
double matChordRoundingMargin(double resolution);
double matChordSag(double tolerance, double resolution);

// The fewest chords of equal angle that cover `sweep` (radians, either
// sign) and, written at `resolution`, keep `tolerance`: ceil(|sweep| /
// step) for the sag matChordSag gives, at least 1, never more than
// matMostChords; 1 where there is no chord step or the sweep is not finite.
int matChordCount(double sweep, double radius, double tolerance, double resolution);
