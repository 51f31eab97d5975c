/*
 * Checks the relay classes, the random numbers, the folder change and the stored argument vector.
 * The spaceball settings, the working folder and the argument vector are process-wide, so the
 * tests that change them put them back or clear them at their end. The argument test also needs a
 * process in which argsgi has not yet stored anything, because it first expects a count of 0 and a
 * null vector.
 */
#include "platform/ap_relays.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"

namespace {

TEST(Relays, DynamicObjectsAreNotImplemented) {
  // Starts as success, so the expected value can only come from the constructor.
  apDynError error = apDYN_OK;
  apDynObj object("/usr/lib/libm.so.6", apDYN_NOW, &error);
  EXPECT_EQ(error, apDYN_NOT_IMPLEMENTED);
  EXPECT_EQ(object.symbol_address("cos"), nullptr);
  EXPECT_EQ(object.error_text(), nullptr);
  apDynObj without_out("x", apDYN_LAZY, nullptr);

  // Each number is tried as both enums: 0 and 1 name a member of each, 2 to 5 only an error, and 9
  // neither.
  struct Case {
    int value;
    const char* error;
    const char* mode;
  } cases[] = {{0, "apDYN_OK", "apDYN_LAZY"},
               {1, "apDYN_NOT_IMPLEMENTED", "apDYN_NOW"},
               {2, "apDYN_FILE_NOT_FOUND", "ERROR: apDynOpenMode type unknown"},
               {3, "apDYN_PROBLEM_IN_OPEN", "ERROR: apDynOpenMode type unknown"},
               {4, "apDYN_NO_SUCH_SYMBOL", "ERROR: apDynOpenMode type unknown"},
               {5, "apDYN_ERROR_FROM_FUNCTION", "ERROR: apDynOpenMode type unknown"},
               {9, "ERROR: apDynError type unknown", "ERROR: apDynOpenMode type unknown"}};
  for (const Case& c : cases) {
    std::ostringstream e, m;
    e << static_cast<apDynError>(c.value);
    m << static_cast<apDynOpenMode>(c.value);
    EXPECT_EQ(e.str(), c.error);
    EXPECT_EQ(m.str(), c.mode);
  }
}

TEST(Relays, FloatingPointGuardLeavesDivisionAlone) {
  apIeee guard;
  apIeee::zero_divide(1);
  // Volatile keeps the compiler from working out the division in advance, so it really runs.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));  // no trap
}

TEST(Relays, SpaceballDispatch) {
  EXPECT_EQ(apSpaceballInput::dispatch_event(1, 2, 3), 0);
  int window = 0;
  apSpaceballInput::set_window(&window);
  EXPECT_EQ(apSpaceballInput::get_window(), &window);
  apSpaceballInput::set_callback(
      [](unsigned m, uintptr_t w, intptr_t l) { return static_cast<int>(m * 100 + w * 10) + static_cast<int>(l); });
  // 1 * 100 + 2 * 10 - 3 = 117: each argument has its own decimal place, so a swapped pair would
  // show, and the negative one shows that the sign survives.
  EXPECT_EQ(apSpaceballInput::dispatch_event(1, 2, -3), 117);
  apSpaceballInput::set_callback(nullptr);
  apSpaceballInput::set_window(nullptr);
}

TEST(Relays, RandomCoversTheWholeRange) {
  // A fixed seed repeats the same sequence on a given C library, so the bounds below do not pass
  // or fail by chance.
  srand(1);
  double low = 1, high = 0;
  for (int i = 0; i < 10000; ++i) {
    double r = ap_random();
    ASSERT_GE(r, 0.0);
    ASSERT_LE(r, 1.0);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

// Changes the working folder; restores it afterwards.
TEST(Relays, Chdir) {
  std::filesystem::path before = std::filesystem::current_path();
  qvtest::TempFolder temp;
  qvtest::EnvironmentGuard env;
  EXPECT_EQ(apchdir(temp.Path().c_str()), 0);
  // The canonical form is compared because the system reports the working folder with symbolic
  // links resolved.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp.Path()));
  EXPECT_EQ(apchdir((temp.Path() / "missing").c_str()), -1);
  env.Set("HOME", nullptr);
  EXPECT_EQ(apchdir(nullptr), -1);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp.Path()));
  // HOME now names the starting folder, so the null-path call both tests the fallback and restores
  // the working folder.
  env.Set("HOME", before.c_str());
  EXPECT_EQ(apchdir(nullptr), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(Arguments, StoredVector) {
  int count = -1;
  nargq(&count);
  EXPECT_EQ(count, 0);  // before any argsgi
  EXPECT_EQ(get_argv(), nullptr);
  char program[] = "prog", first[] = "alpha";
  char* vector[] = {program, first, nullptr};
  argsgi(2, vector);
  nargq_(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(get_argc(), 2);
  // The same pointer comes back, not a copy, so the caller's array has to live as long as the
  // arguments are used.
  EXPECT_EQ(argsge(&count), vector);
  EXPECT_EQ(get_argv(), vector);

  struct Case {
    // A buffer of 3 takes "al" and the terminator. A buffer of 1 holds just the terminator and
    // gives length 0, which stays distinct from the -1 of a bad index.
    int index, buffer_length;
    std::string text;
    int length;
  } cases[] = {
      {0, 16, "prog", 4}, {1, 16, "alpha", 5}, {1, 3, "al", 2},       {1, 1, "", 0},
      {2, 16, "", -1},    {-1, 16, "", -1},    {INT_MAX, 16, "", -1},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The filler and the -9 are values that no case expects, so a result that was never written
    // fails the comparison.
    memset(buffer, '#', sizeof buffer);
    int length = -9;
    argget(&c.index, buffer, c.buffer_length, &length);
    EXPECT_EQ(std::string(buffer), c.text) << c.index << "/" << c.buffer_length;
    EXPECT_EQ(length, c.length) << c.index << "/" << c.buffer_length;
  }
  char untouched[2] = {'#', '#'};
  int index = 0, length = -9;
  // With no room even for a terminator, the buffer must stay untouched.
  argget(&index, untouched, 0, &length);
  EXPECT_EQ(untouched[0], '#');
  argget_(&index, untouched, &length, 2);
  EXPECT_STREQ(untouched, "p");
  // The stored pointer refers to this test's local array and is cleared before that array goes out
  // of scope.
  argsgi(0, nullptr);
}

}  // namespace
