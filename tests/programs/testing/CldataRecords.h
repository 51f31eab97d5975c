#pragma once
// Test helper: the records of an ASCII CLDATA file as typed words, to write
// the same toolpath as binary CLDATA and to know the points, circles and
// cycles a golden NC program must follow.
#include <optional>
#include <string>
#include <vector>

#include "pathinput/testing/CldataBinary.h"

namespace qvtest {

struct CldataRecord {
  int recordClass = 0;
  int code = 0;
  std::vector<trdtest::Word> words;  // the data words after class and code

  // Word `index` (1-based) as a number; nothing when absent or a text.
  std::optional<double> Number(std::size_t index) const;
};

// The records of an ASCII CLDATA file with a declaration such as ";I6A8F29;"
// (a run of A fields one text, its trailing blanks dropped); nothing when
// the text is not such a file.
std::optional<std::vector<CldataRecord>> ReadAsciiCldata(const std::string& text);

// The same records as binary CLDATA (texts one word per character, reals in
// single precision).
std::string BinaryCldata(const std::vector<CldataRecord>& records);

}  // namespace qvtest
