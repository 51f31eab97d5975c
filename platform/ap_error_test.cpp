/*
 * Checks what the default error handler writes and how a replacement handler is called. The
 * fixture points the default handler at the string stream out_; the tests raise errors through
 * apError::error and compare the text, the answer or the recorded arguments. The error state
 * belongs to the whole process, so it is put back after each test.
 */
#include "platform/ap_error.h"

#include <errno.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"

namespace {

// Routes the default handler to a string and puts everything back afterwards.
class ApErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    apError::set_default_handler_stream(out_);
    apError::set_default_handler_behaviour(0);
    apError::set_error_text(nullptr);
  }
  void TearDown() override {
    apError::set_handler(&apError::default_handler, nullptr);
    // out_ dies with the fixture, so the state must stop pointing to it before then.
    apError::set_default_handler_stream(std::cerr);
    apError::set_default_handler_behaviour(0);
    apError::set_error_text(nullptr);
  }
  std::ostringstream out_;
};

TEST_F(ApErrorTest, DefaultHandlerWritesOneLinePerKind) {
  // The kept text shows only for kind 1 with number 0; with number 5 the text "ignored" gives way
  // to the failure message. A null file leaves the place before the colon empty.
  struct Case {
    const char* file;
    int line, number, kind;
    const char* kept;
    const char* want;
  } cases[] = {
      {"a.c", 7, 0, 1, "disk full", "disk full(a.c:7)\n"},
      {"a.c", 7, 0, 1, nullptr, "(a.c:7)\n"},
      {"x.c", 1, 17, 2, nullptr, "Application error number 17(x.c:1)\n"},
      {"k.c", 3, 5, 1, "ignored", "(apError::default_handler) failed to find message text(k.c:3)\n"},
      {"u.c", 9, 0, 5, nullptr, "Unknown error type(u.c:9)\n"},
      {"s.c", 2, ENOENT, 0, nullptr, "No such file or directory(s.c:2)\n"},
      {"s.c", 2, 99999, 0, nullptr, "(apError::default_handler) failed to find message text(s.c:2)\n"},
      {nullptr, -4, 1, 2, nullptr, "Application error number 1(:-4)\n"},
  };
  for (const Case& c : cases) {
    // Empties the stream so that each row is compared with its own line alone.
    out_.str("");
    apError::set_error_text(c.kept);
    EXPECT_EQ(apError::error(c.file, c.line, c.number, c.kind, 0), 4);
    EXPECT_EQ(out_.str(), c.want) << c.want;
  }
}

TEST_F(ApErrorTest, SystemTextsAreEnglishInAnyLocale) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  // EACCES goes in as kind 0, the one kind whose text comes from the C library.
  apError::error("s.c", 1, EACCES, 0, 0);
  EXPECT_EQ(out_.str(), "Permission denied(s.c:1)\n");
}

TEST_F(ApErrorTest, KeptTextIsAPrivateCopyAndEmptyClearsIt) {
  char text[] = "first";
  apError::set_error_text(text);
  // Changing the caller's buffer must not show in the kept text, which proves that it was copied.
  text[0] = 'X';
  EXPECT_STREQ(apError::get_error_text(), "first");
  apError::set_error_text("");
  EXPECT_EQ(apError::get_error_text(), nullptr);
  apError::set_error_text("again");
  apError::set_error_text(nullptr);
  EXPECT_EQ(apError::get_error_text(), nullptr);
}

struct Seen {
  std::string file;
  int line = 0, number = 0, kind = 0, style = 0;
  void* data = nullptr;
};

// data must point to a live Seen. The answer 42 differs from the default handler's 4, so a test
// can tell whose answer error() passed on.
apErrorResponse Recording(const char* file, int line, int number, apErrorType kind, int style, void* data) {
  Seen* seen = static_cast<Seen*>(data);
  *seen = {file, line, number, kind, style, data};
  return 42;
}

TEST_F(ApErrorTest, HandlerReplacementAndNullHandler) {
  Seen seen;
  // set_handler gives back the handler it replaces: the default one here, Recording further down.
  EXPECT_EQ(apError::set_handler(Recording, &seen), &apError::default_handler);
  EXPECT_EQ(apError::error("h.c", 5, 6, 2, 0x10), 42);
  EXPECT_EQ(seen.file, "h.c");
  EXPECT_EQ(seen.line, 5);
  EXPECT_EQ(seen.number, 6);
  EXPECT_EQ(seen.style, 0x10);
  EXPECT_EQ(seen.data, &seen);
  EXPECT_EQ(apError::set_handler(nullptr, nullptr), &Recording);
  // With no handler installed, error() answers 4 by itself, and nothing reaches out_.
  EXPECT_EQ(apError::error("n.c", 1, 1, 2, 0), 4);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(ApErrorTest, MessageBoxBehaviourWritesToStandardError) {
  apError::set_default_handler_behaviour(1);
  // Behaviour 1 passes over the stream set in SetUp, so the line must land in the captured
  // standard error and out_ must stay empty.
  testing::internal::CaptureStderr();
  apError::error("b.c", 8, 3, 2, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Application error number 3(b.c:8)\n");
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
