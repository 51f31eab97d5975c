#pragma once
// The reason why a text was refused as XML (or as valid XML): where and why,
// as the parser tells it. Lines count from 1; 0 means "no position" (for
// example a file that could not be opened).
#include "compat/object/bstr.h"

namespace qvxml {

struct ParseError {
  int code = 0;        // libxml2's error number, or -1 for a failure of our own
  long line = 0;       // line of the first failure
  long column = 0;     // column (1-based) when the parser knows it, else 0
  qvcom::Bstr reason;  // the parser's message, without a trailing line break

  bool IsError() const noexcept { return code != 0; }
  void Clear() { *this = ParseError{}; }
};

}  // namespace qvxml
