// A reader's unit tests make faulty NC from good NC by one replacement.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace qvtest {

// `nc` with the first `from` replaced by `to`; a `from` that is not there
// fails the test, so that a case never passes on unchanged NC.
inline std::string Edited(std::string nc, const std::string& from, const std::string& to) {
  const std::size_t at = nc.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) nc.replace(at, from.size(), to);
  return nc;
}

}  // namespace qvtest
