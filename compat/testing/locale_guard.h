#pragma once
// Test helper: switches LC_ALL to a locale whose decimal separator is a comma,
// so that a number conversion that consults the C library's locale shows up.
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace qvtest {

class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        break;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

// Fails in CI (where the locale is generated) and skips elsewhere.
#define QV_REQUIRE_COMMA_LOCALE(guard)                                                 \
  do {                                                                                 \
    if (!(guard).Active()) {                                                           \
      if (std::getenv("CI")) FAIL() << "de_DE.UTF-8 locale missing on the CI machine"; \
      GTEST_SKIP() << "de_DE.UTF-8 locale not installed";                              \
    }                                                                                  \
  } while (0)

}  // namespace qvtest
