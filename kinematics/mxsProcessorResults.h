#pragma once
// What a calculation of one position gives, from the multi-axis processor
// and from the rotary calculation engines alike.
inline constexpr int mxsUnsolved = 1;  // the aim cannot be reached
inline constexpr int mxsSolved = 2;
inline constexpr int mxsPartlySolved = 3;        // an intermediate position; the move goes on from it
inline constexpr int mxsSolvedUnlinearized = 4;  // solved; the move is not subdivided
inline constexpr int mxsBeyondLimits = 5;        // a rotary value lies outside its limits
