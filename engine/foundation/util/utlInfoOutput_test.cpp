/*
 * Exercises utlInfoOutput: the text, codes and thread error information an error leaves behind,
 * the hooks it reaches, and utlReportingMethod, which runs a call on such an object. Small
 * subclasses override a hook or the error identifiers so that a test can see what was passed.
 * RecordingLocale notes each localization and fills in the placeholders, whereas without a locale
 * manager a format comes back as it stands. Expected result codes are the category shifted left by
 * 11, OR the number, OR 0x00040000, with 0x80000000 added for the error flag.
 */
#include "engine/foundation/util/utlInfoOutput.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compat/object/diagnostics.h"
#include "compat/object/errorinfo.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlReportingMethod.h"

namespace {

using qvtest::RecordingLocale;

// Keeps what the message hook receives.
class CapturingOutput : public utlInfoOutput {
 public:
  // Holds copies, since the text Message passes to the hook is a temporary.
  std::vector<std::pair<std::int32_t, std::u16string>> messages;
  void fire_on_message(std::int32_t code, const utlBstring& text) override { messages.emplace_back(code, text); }
};

// Wraps the array so that a case can give all, some or none of the arguments; the slots left out
// stay null and count as no argument.
struct Args {
  const char16_t* a[7] = {};
};

// One call of Error: the fields up to args set up the object and the call, the last three are what
// it must leave behind. resultCode is unsigned so that values with the top bit set can be written
// in hex.
struct ErrorCase {
  const char* what;
  int category;
  bool withLocale;
  int isError;
  int number;
  const char16_t* format;
  Args args;
  std::u16string text;
  std::uint32_t resultCode;
  std::int32_t storedCode;
};

TEST(utlInfoOutput, ErrorFilesTextAndCodes) {
  // In the first case 2 << 11 = 4096, and 4096 + 73 = 4169, or 0x1049; the flag makes that
  // 0x80041049 and -4169. The last case takes 2047, the largest number that fits below the
  // category bits: 0x5800 | 0x7FF = 0x5FFF, which is 24575.
  const ErrorCase cases[] = {
      {"option file error, no locale",
       2,
       false,
       1,
       73,
       u"Impossible to define format twice",
       {},
       u"Option file reading error!\nImpossible to define format twice",
       0x80041049u,
       -4169},
      {"untranslated text gets its argument",
       0,
       true,
       1,
       5,
       u"Parameter %pr(%1)% isn't initialised",
       {{u"X"}},
       u"Error!\nParameter %pr(X)% isn't initialised",
       0x80040005u,
       -5},
      {"no locale leaves placeholders",
       0,
       false,
       1,
       5,
       u"Parameter %pr(%1)% isn't initialised",
       {{u"X"}},
       u"Error!\nParameter %pr(%1)% isn't initialised",
       0x80040005u,
       -5},
      {"without the error flag",
       0,
       false,
       0,
       5,
       u"Parameter %pr(%1)% isn't initialised",
       {{u"X"}},
       u"Error!\nParameter %pr(%1)% isn't initialised",
       0x00040005u,
       5},
      {"null first argument moves the second up",
       0,
       true,
       1,
       7,
       u"%1 and %2",
       {{nullptr, u"B"}},
       u"Error!\nB and %2",
       0x80040007u,
       -7},
      {"seventh argument",
       9,
       true,
       1,
       1,
       u"%1%2%3%4%5%6%7",
       {{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}},
       u"Information!\nabcdefg",
       0x80044801u,
       -18433},
      {"category 12 has no category line", 12, true, 1, 3, u"Plain", {}, u"Plain", 0x80046003u, -24579},
      {"category 13 has no category line", 13, false, 1, 3, u"Plain", {}, u"Plain", 0x80046803u, -26627},
      {"category 14 has no category line", 14, true, 0, 3, u"Plain", {}, u"Plain", 0x00047003u, 28675},
      {"category 15 has no category line", 15, false, 1, 3, u"Plain", {}, u"Plain", 0x80047803u, -30723},
      {"last named category", 11, false, 1, 2047, u"W", {}, u"User warning!\nW", 0x80045FFFu, -24575},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    utlInfoOutput out;
    auto locale = qvcom::MakeObject<RecordingLocale>();
    // Linked only on request: without it the placeholders stay in the expected text.
    if (c.withLocale) out.SetLocale(locale.Get(), 7);
    out.SetMessageCategory(c.category);
    const auto* a = c.args.a;
    out.Error(c.isError, c.number, c.format, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    EXPECT_EQ(out.LastMsgText(), c.text);
    EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), c.resultCode);
    EXPECT_EQ(out.GetStoredCode(), c.storedCode);
    EXPECT_TRUE(out.IsReported());
  }
}

TEST(utlInfoOutput, LocaleReceivesCookieKeysAndArguments) {
  utlInfoOutput out;
  auto locale = qvcom::MakeObject<RecordingLocale>();
  // The category name and the format are separate keys. The exclamation mark and line feed are
  // added after the translation, so they are not part of the key.
  locale->translations = {{u"Warning", u"Warnung"}, {u"Tool %1 missing", u"Werkzeug %1 fehlt"}};
  out.SetLocale(locale.Get(), 42);
  out.SetMessageCategory(utlInfoOutput::kWarning);
  out.Error(1, 4, u"Tool %1 missing", nullptr, u"T7");
  EXPECT_EQ(out.LastMsgText(), u"Warnung!\nWerkzeug T7 fehlt");

  // One call for the category name and one for the format, in that order, because the heading is
  // built first.
  ASSERT_EQ(locale->calls.size(), 2u);
  const auto& name = locale->calls[0];
  EXPECT_EQ(name.cookie, 42);
  EXPECT_EQ(name.text, u"Warning");
  EXPECT_FALSE(name.args.has_value());  // a name goes without arguments
  const auto& message = locale->calls[1];
  EXPECT_EQ(message.cookie, 42);
  EXPECT_EQ(message.args, std::vector<std::u16string>{u"T7"});

  // Categories without a name ask with a null text; a null format goes null too.
  locale->calls.clear();
  out.SetMessageCategory(12);
  out.Error(1, 1, nullptr);
  ASSERT_EQ(locale->calls.size(), 2u);
  EXPECT_TRUE(locale->calls[0].textNull);
  EXPECT_TRUE(locale->calls[1].textNull);
  EXPECT_EQ(out.LastMsgText(), u"");
}

TEST(utlInfoOutput, ErrorTextAppendsWithoutHeadingOrLocalization) {
  utlInfoOutput out;
  auto locale = qvcom::MakeObject<RecordingLocale>();
  out.SetLocale(locale.Get(), 1);
  out.SetMessageCategory(utlInfoOutput::kMultiaxisError);
  // The placeholder has to survive although a locale manager is linked, as ErrorText does not
  // localize.
  out.ErrorText(1, 0x32, u"first %1");
  out.ErrorText(0, 0x33, u" second");
  // A null text adds nothing but still files its codes: category 4 is 0x2000, so 0x34 gives 0x2034
  // and, with the flag, 0x80042034.
  out.ErrorText(1, 0x34, nullptr);
  EXPECT_EQ(out.LastMsgText(), u"first %1 second");
  EXPECT_TRUE(locale->calls.empty());
  EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), 0x80042034u);
  EXPECT_EQ(out.GetStoredCode(), -0x2034);
}

TEST(utlInfoOutput, ReportUnexpectedErrorOnlyOnACleanObject) {
  utlInfoOutput out;
  // Nothing was reported yet, so the category becomes Assertion: 1 << 11 = 2048, and with number 2
  // the code is 2050.
  out.ReportUnexpectedError();
  EXPECT_EQ(out.LastMsgText(), u"Assertion!\nUnexpected error");
  EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), 0x80040802u);
  EXPECT_EQ(out.GetStoredCode(), -2050);

  utlInfoOutput reported;
  reported.SetMessageCategory(utlInfoOutput::kScriptError);
  reported.Error(1, 9, u"Script failed");
  // Returns at once because Error has set the reported flag; text, code and category must stay
  // those of the script error.
  reported.ReportUnexpectedError();
  EXPECT_EQ(reported.LastMsgText(), u"Script error!\nScript failed");
  EXPECT_EQ(reported.GetStoredCode(), -(0x3000 | 9));
  EXPECT_EQ(reported.GetMessageCategory(), utlInfoOutput::kScriptError);
}

TEST(utlInfoOutput, MessageGoesToTheHookAndLeavesTheStoredErrorAlone) {
  CapturingOutput out;
  out.SetMessageCategory(utlInfoOutput::kOptionFileReadingError);
  out.Error(1, 73, u"Impossible to define format twice");
  // A copy, since LastMsgText returns a reference that would follow any change and make the
  // comparison below compare the text with itself.
  const utlBstring before = out.LastMsgText();

  out.Message(utlInfoOutput::kWarningKind, 6, u"Block increment value is zero. All block numbers will be equal.");
  out.Message(utlInfoOutput::kInformationKind, 1, u"%1 done", u"Run");
  // 0x6000 is category 12, which has no heading, so only the format arrives.
  out.Message(0x6000, 2, u"no heading");
  ASSERT_EQ(out.messages.size(), 3u);
  EXPECT_EQ(out.messages[0].first, 16390);
  EXPECT_EQ(out.messages[0].second, u"Warning!\nBlock increment value is zero. All block numbers will be equal.");
  EXPECT_EQ(out.messages[1].first, 0x4801);
  EXPECT_EQ(out.messages[1].second, u"Information!\n%1 done");
  EXPECT_EQ(out.messages[2].second, u"no heading");

  EXPECT_EQ(out.LastMsgText(), before);
  EXPECT_EQ(out.GetStoredCode(), -4169);
  EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), 0x80041049u);
  EXPECT_EQ(out.GetMessageCategory(), utlInfoOutput::kOptionFileReadingError);
  EXPECT_TRUE(out.IsReported());
}

TEST(utlInfoOutput, ResetKeepsTheTextClearEmptiesIt) {
  utlInfoOutput out;
  out.SetMessageCategory(utlInfoOutput::kScriptError);
  out.Error(1, 4, u"Broken");
  EXPECT_EQ(out.Reset(), 0);
  EXPECT_EQ(out.LastMsgText(), u"Script error!\nBroken");
  EXPECT_EQ(out.GetResultCode(), 0);
  EXPECT_EQ(out.GetStoredCode(), 0);
  EXPECT_EQ(out.GetCategoryWord(), 0u);
  EXPECT_FALSE(out.IsReported());
  EXPECT_EQ(out.Clear(), 0);
  EXPECT_EQ(out.LastMsgText(), u"");
}

TEST(utlInfoOutput, SetErrorTextReplacesTextAndKeepsCodes) {
  utlInfoOutput out;
  out.Error(0, 12, u"old");
  // Leaves the text but zeroes the codes and the flag, so the checks below show that SetErrorText
  // sets the flag itself and files no code.
  out.Reset();
  out.SetErrorText(u"new text");
  EXPECT_EQ(out.LastMsgText(), u"new text");
  EXPECT_TRUE(out.IsReported());
  EXPECT_EQ(out.GetStoredCode(), 0);
  out.SetErrorText(nullptr);
  EXPECT_EQ(out.LastMsgText(), u"");
}

// Gives the two identifiers different values, so that a swap of them in the published information
// would show.
class NamedOutput : public utlInfoOutput {
 public:
  static constexpr qvcom::IID kIid = qvcom::MakeGuid("{11111111-2222-3333-4444-555555555555}");
  static constexpr qvcom::CLSID kClsid = qvcom::MakeGuid("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  qvcom::IID GetErrorIID() override { return kIid; }
  qvcom::CLSID GetErrorCLSID() override { return kClsid; }
};

TEST(utlInfoOutput, ErrorsSetTheThreadsErrorInformation) {
  NamedOutput out;
  // The information belongs to the thread and may remain from an earlier error, so it is emptied
  // first.
  qvcom::ClearErrorInfo();
  out.Error(1, 5, u"Parameter %pr(%1)% isn't initialised", u"X");
  auto info = qvcom::TakeErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, u"Error!\nParameter %pr(%1)% isn't initialised");
  EXPECT_EQ(static_cast<std::int32_t>(info->helpContext), -5);
  EXPECT_EQ(info->iid, NamedOutput::kIid);
  EXPECT_EQ(info->clsid, NamedOutput::kClsid);
  EXPECT_TRUE(info->helpFile.IsEmpty());

  // An empty report describes itself with a null text.
  out.SetMessageCategory(12);
  out.Error(0, 1, u"");
  info = qvcom::TakeErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->description.IsNull());

  // The plus sign turns each lambda into a plain function pointer, which gives both list elements
  // the one type the loop needs. Both calls have to publish the error information just as Error
  // does.
  for (auto fill :
       {+[](utlInfoOutput& o) { o.ErrorText(1, 2, u"t"); }, +[](utlInfoOutput& o) { o.SetErrorText(u"t"); }}) {
    qvcom::ClearErrorInfo();
    fill(out);
    EXPECT_TRUE(qvcom::PeekErrorInfo().has_value());
  }
}

TEST(utlInfoOutput, ReportSystemErrorNamesTheLastErrorCode) {
  const struct {
    int code;
    std::u16string reason;
  } cases[] = {
      {ENOENT, utlBstring::FromUtf8(std::strerror(ENOENT))},
      {EACCES, utlBstring::FromUtf8(std::strerror(EACCES))},
      {987654, utlBstring::FromUtf8(std::strerror(987654))},  // no system text: the library says so
  };
  for (const auto& c : cases) {
    utlInfoOutput out;
    auto locale = qvcom::MakeObject<RecordingLocale>();
    out.SetLocale(locale.Get(), 1);
    // Set right before the call, as creating and linking the locale manager could change errno.
    errno = c.code;
    out.ReportSystemError();
    EXPECT_EQ(out.LastMsgText(), u"Error!\nInternal error: " + c.reason);
    // The errno value goes into the text only; the code comes from category 0 and number 1, so it
    // is -1 in each case.
    EXPECT_EQ(out.GetStoredCode(), -1);
  }
}

TEST(utlInfoOutput, MessageTableKeepsFirstLocalizedText) {
  utlInfoOutput out;
  auto locale = qvcom::MakeObject<RecordingLocale>();
  locale->translations = {{u"Open", u"Offen"}};
  out.SetLocale(locale.Get(), 3);
  out.AddMessage(10, u"Open");
  // The second text for id 10 is ignored. Id 12 is not added at all and has to yield the empty
  // text.
  out.AddMessage(10, u"Closed");
  out.AddMessage(11, u"Closed");
  EXPECT_EQ(out.GetMessageText(10), u"Offen");
  EXPECT_EQ(out.GetMessageText(11), u"Closed");
  EXPECT_EQ(out.GetMessageText(12), u"");
}

TEST(utlInfoOutput, HoldsOneReferenceToTheLinkedLocale) {
  auto first = qvcom::MakeObject<RecordingLocale>();
  auto second = qvcom::MakeObject<RecordingLocale>();
  {
    utlInfoOutput out;
    EXPECT_EQ(out.SetLocale(first.Get(), 1), 0);
    EXPECT_EQ(first->RefCount(), 2u);
    // Linking another manager gives the reference to the first one back at once, not when the
    // object is destroyed.
    out.SetLocale(second.Get(), 2);
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(second->RefCount(), 2u);
    EXPECT_EQ(out.GetCookie(), 2);
    out.SetLocale(second.Get(), 3);  // relinking the same manager keeps it alive
    EXPECT_EQ(second->RefCount(), 2u);
  }
  EXPECT_EQ(second->RefCount(), 1u);

  utlInfoOutput out;
  out.SetLocale(first.Get(), 1);
  out.SetLocale(nullptr, 0);
  EXPECT_EQ(out.GetLocale(), nullptr);
  EXPECT_EQ(first->RefCount(), 1u);
}

TEST(utlInfoOutput, SettingTheCategoryReplacesOnlyItsBits) {
  utlInfoOutput out;
  out.SetMessageCategory(utlInfoOutput::kUserWarning);
  // The first category left 11 << 11 = 0x5800. Adding 0x0800 without clearing the old bits would
  // leave 0x5800, so the check shows that they are cleared.
  out.SetMessageCategory(utlInfoOutput::kAssertion);
  EXPECT_EQ(out.GetCategoryWord(), 0x0800u);
  out.SetMessageCategory(15);
  EXPECT_EQ(out.GetCategoryWord(), 0x7800u);
}

TEST(utlInfoOutput, DefaultHooksShowNoticesCaptionedWithTheirName) {
  std::vector<std::pair<std::u16string, std::u16string>> notices;
  auto previous = qvcom::SetNoticeSink(
      [&](std::u16string_view caption, std::u16string_view text) { notices.emplace_back(caption, text); });
  utlInfoOutput out;
  out.fire_on_error(-5, u"Error!\nbad");
  out.Message(utlInfoOutput::kWarningKind, 1, u"careful");
  // The total lies above the signed 32-bit range, so it would come out negative if it were
  // formatted as a signed number.
  out.fire_on_progress(3, 4000000000u);
  out.fire_on_completed(1, 2, 4294967295u);
  // The sink refers to the local list of notices, so the previous sink is put back before that
  // list goes out of scope.
  qvcom::SetNoticeSink(previous);

  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"fire_on_error", u"Error!\nbad"},
      {u"fire_on_message", u"Warning!\ncareful"},
      {u"fire_on_progress", u"3,4000000000"},
      {u"fire_on_completed", u"1,2,4294967295"},
  };
  EXPECT_EQ(notices, expected);
}

// Keeps what the error hook receives.
class ErrorHookOutput : public utlInfoOutput {
 public:
  std::vector<std::pair<std::int32_t, std::u16string>> errors;
  void fire_on_error(std::int32_t code, const utlBstring& text) override { errors.emplace_back(code, text); }
};

TEST(utlInfoOutput, FireStoredErrorHandsTheErrorToTheHookOnce) {
  ErrorHookOutput out;
  out.FireStoredError();
  EXPECT_TRUE(out.errors.empty());
  out.Error(1, 199, u"Menu item '%1' not found.", u"Open");
  out.FireStoredError();
  // The first call cleared the reported flag, so this one returns without reaching the hook.
  out.FireStoredError();
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_EQ(out.errors[0].first, -199);
  EXPECT_EQ(out.errors[0].second, u"Error!\nMenu item '%1' not found.");    // no locale: placeholders stay
  EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), 0x800400C7u);  // kept for the caller
  EXPECT_FALSE(out.IsReported());
}

TEST(utlReportingMethod, ClearsRunsCatchesFiresAndReturnsTheStoredResult) {
  // The result is what utlReportingMethod returns, and fired is what the error hook received; an
  // empty list means that the hook was not called.
  struct Case {
    const char* what;
    std::function<qvcom::HRESULT(utlInfoOutput&)> body;
    std::uint32_t result;
    std::vector<std::pair<std::int32_t, std::u16string>> fired;
  };
  const Case cases[] = {
      {"reported and thrown",
       [](utlInfoOutput& o) -> qvcom::HRESULT {
         o.Error(1, 400, u"Cannot load Locale");
         throw utlReportedError();
       },
       0x80040190u,
       {{-400, u"Error!\nCannot load Locale"}}},
      {"thrown without a report",
       [](utlInfoOutput&) -> qvcom::HRESULT { throw std::runtime_error("x"); },
       0x80040802u,
       {{-2050, u"Assertion!\nUnexpected error"}}},
      {"reported error thrown without a report",
       [](utlInfoOutput&) -> qvcom::HRESULT { throw utlReportedError(); },
       0x80040802u,
       {{-2050, u"Assertion!\nUnexpected error"}}},
      // A warning stored before the failure did not cause it: the failure
      // is said, and the call fails.
      {"unforeseen after a warning",
       [](utlInfoOutput& o) -> qvcom::HRESULT {
         // Marks the object as reported before the throw, yet only the unforeseen error may come
         // out: code -2050, with no trace of the 7 or its text.
         o.Error(0, 7, u"a warning");
         throw std::out_of_range("x");
       },
       0x80040802u,
       {{-2050, u"Assertion!\nUnexpected error"}}},
      {"reported and returned",
       [](utlInfoOutput& o) {
         // An error filed without a throw outweighs the S_OK the body returns: 0x80040000 | 199 =
         // 0x800400C7.
         o.Error(1, 199, u"Button '%1' was not found", u"ok");
         return qvcom::S_OK;
       },
       0x800400C7u,
       {{-199, u"Error!\nButton '%1' was not found"}}},
      {"the body's own result", [](utlInfoOutput&) { return qvcom::S_FALSE; }, 1u, {}},
  };
  for (const Case& c : cases) {
    ErrorHookOutput out;
    // Left reported on purpose: it has to be cleared before the body runs, or the last case would
    // fire this error and not return the body's own 1.
    out.Error(1, 5, u"left from an earlier call");
    const qvcom::HRESULT hr = utlReportingMethod(out, [&] { return c.body(out); });
    EXPECT_EQ(static_cast<std::uint32_t>(hr), c.result) << c.what;
    EXPECT_EQ(out.errors, c.fired) << c.what;
  }
  ErrorHookOutput out;
  int runs = 0;
  // A body that returns nothing works too and yields S_OK; the counter shows that it runs exactly
  // once.
  EXPECT_EQ(utlReportingMethod(out, [&] { ++runs; }), qvcom::S_OK);
  EXPECT_EQ(runs, 1);
}

}  // namespace
