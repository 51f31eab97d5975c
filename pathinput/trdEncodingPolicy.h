#pragma once
// Where the two CLDATA encodings differ in how the shared record logic
// treats a record, beyond how a word is read.
#include "pathinput/trdMessages.h"

struct trdEncodingPolicy {
  // FROM reads its point as a motion point does (with the further vector)
  // and writes the binary values; otherwise it writes the words' own text.
  bool fromReadsMotionPoint = false;
  // The text of error 418 where the encoding itself is at fault (a record
  // too short for what it must hold, a file that ends inside a record).
  const char16_t* syntaxErrorText = nullptr;
  // The words a record's word count counts before its data words.
  int countedHeaderWords = 0;
};

inline constexpr trdEncodingPolicy kTrdAsciiPolicy{false, trdMessages::kSyntaxErrorText, 3};
inline constexpr trdEncodingPolicy kTrdBinaryPolicy{true, trdMessages::kBinarySyntaxErrorText, 0};
