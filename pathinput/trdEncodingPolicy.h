#pragma once
// Where the two CLDATA encodings differ in how the shared record logic
// treats a record, beyond how a word is read.
struct trdEncodingPolicy {
  // The hand-coded records and the motion records check their word counts
  // (error 418), and SPINDL takes only its two forms.
  bool checksWordCounts = false;
  // MarkExpandedCycle first withdraws the command the record started.
  bool cancelsBeforeExpandedCycle = false;
  // FROM reads its point as a motion point does (with the further vector)
  // and writes the binary values; otherwise it writes the words' own text.
  bool fromReadsMotionPoint = false;
};

inline constexpr trdEncodingPolicy kTrdAsciiPolicy{true, true, false};
inline constexpr trdEncodingPolicy kTrdBinaryPolicy{false, false, true};
