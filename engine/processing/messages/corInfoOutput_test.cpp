#include "engine/processing/messages/corInfoOutput.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/MockTrsLink.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/processors/corProcessorBase.h"

namespace {

using qvtest::RecordingLocale;

// The engine object is its processor base and its own message output: a
// processing mode of its own and hooks that record.
class EngineOutput : public corProcessorBase {
 public:
  // Cast to corProcessingMode as it is; the cases below use 1 for preview and 2 for debug.
  int mode = 0;
  std::vector<std::pair<std::int32_t, std::u16string>> errors, messages;
  std::vector<std::uint32_t> completions;

  void ResetState() override {}
  corProcessingMode GetProcessingMode() override { return static_cast<corProcessingMode>(mode); }
  void fire_on_error(std::int32_t code, const utlBstring& text) override { errors.emplace_back(code, text); }
  void fire_on_message(std::int32_t code, const utlBstring& text) override { messages.emplace_back(code, text); }
  void fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) override {
    // Each completion adds three numbers to one flat list, so a single firing is compared as
    // {step, total, code}.
    completions.insert(completions.end(), {step, total, code});
  }

  // Ignores the result of PushCommand: a pair given twice would be refused and leave the stack
  // shorter than the list.
  void Stack(std::initializer_list<std::pair<const char16_t*, int>> entries) {
    for (const auto& [code, allow] : entries) PushCommand(code, allow);
  }
};

// The base class with nothing but a message hook, to compare its plain text with the derived
// class's.
class CapturingBase : public utlInfoOutput {
 public:
  std::u16string text;
  void fire_on_message(std::int32_t, const utlBstring& message) override { text = message; }
};

// Covers each part alone, both together and neither. Without a toolpath the commands follow the
// line break directly, and with neither part the result is empty, without even a line break.
TEST(corInfoOutput, ContextNamesToolpathAndCommandChain) {
  const struct {
    std::u16string toolpath;
    std::vector<std::u16string> stack;
    std::u16string context;
  } cases[] = {
      {u"R1", {u"PS"}, u"\nToolpath: R1; Commands: %br(PS)%"},
      {u"", {u"TP", u"CI"}, u"\nCommands: %br(TP)% --> %br(CI)%"},
      {u"T1", {}, u"\nToolpath: T1"},
      {u"", {}, u""},
      {u"", {u"PS", u"TP", u"LM"}, u"\nCommands: %br(PS)% --> %br(TP)% --> %br(LM)%"},
  };
  for (const auto& c : cases) {
    EngineOutput out;
    out.SetToolpathName(c.toolpath);
    for (const auto& code : c.stack) out.PushCommand(code, 1);
    EXPECT_EQ(out.ContextText(), c.context);
  }
}

// The two labels are looked up one by one, so the name, the separators and the %br( )% marks
// around a code stay as they are.
TEST(corInfoOutput, ContextWordsAreLocalized) {
  EngineOutput out;
  auto locale = qvcom::MakeObject<RecordingLocale>();
  locale->translations = {{u"Toolpath:", u"Werkzeugweg:"}, {u"Commands:", u"Befehle:"}};
  out.SetLocale(locale.Get(), 1);
  out.SetToolpathName(u"R1");
  out.PushCommand(u"PS", 0);
  EXPECT_EQ(out.ContextText(), u"\nWerkzeugweg: R1; Befehle: %br(PS)%");
}

// Number 98 is 0x62. Unflagged it gives result code 0x00040062 and stored code 98; flagged, the
// top bit is set and the stored code is -98. The preview case asks for no flag and gets both the
// flagged codes and the context.
TEST(corInfoOutput, ErrorsWithoutTheFlagCarryTheContext) {
  const struct {
    const char* what;
    int mode;
    int isError;
    std::u16string localizedByBase;  // the format the base is given
    std::uint32_t resultCode;
    std::int32_t storedCode;
  } cases[] = {
      {"processing error gets context", 0, 0,
       u"Cyclical nesting of %br(CI)% command\nToolpath: T1; Commands: %br(TP)% --> %br(CI)%", 0x00040062u, 98},
      {"error flag: no context", 0, 1, u"Cyclical nesting of %br(CI)% command", 0x80040062u, -98},
      {"preview forces the flag and keeps the context", 1, 0,
       u"Cyclical nesting of %br(CI)% command\nToolpath: T1; Commands: %br(TP)% --> %br(CI)%", 0x80040062u, -98},
      {"debug mode files as asked", 2, 0,
       u"Cyclical nesting of %br(CI)% command\nToolpath: T1; Commands: %br(TP)% --> %br(CI)%", 0x00040062u, 98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineOutput out;
    auto locale = qvcom::MakeObject<RecordingLocale>();
    out.SetLocale(locale.Get(), 1);
    out.mode = c.mode;
    out.SetToolpathName(u"T1");
    out.Stack({{u"TP", 1}, {u"CI", 1}});
    out.Error(c.isError, 98, u"Cyclical nesting of %br(%1)% command", u"CI");
    ASSERT_FALSE(locale->calls.empty());
    // The locale's last call comes from the base, which is handed the finished text as its format:
    // %1 is already replaced by CI, the context is appended, and no arguments are passed along.
    EXPECT_EQ(locale->calls.back().text, c.localizedByBase);
    EXPECT_FALSE(locale->calls.back().args.has_value());
    EXPECT_EQ(out.LastMsgText(), u"Error!\n" + c.localizedByBase);
    EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), c.resultCode);
    EXPECT_EQ(out.GetStoredCode(), c.storedCode);
  }
}

// The heading follows the message category, and the flag keeps the PS command on the stack out of
// the text.
TEST(corInfoOutput, FlaggedErrorWithoutLocaleKeepsItsPlaceholders) {
  EngineOutput out;
  out.Stack({{u"PS", 1}});
  out.SetMessageCategory(utlInfoOutput::kCommandProcessingError);
  out.Error(1, 92, u"Output file isn't set.");
  EXPECT_EQ(out.LastMsgText(), u"Command processing error!\nOutput file isn't set.");
}

// The hook's code joins kind and number: number 3 as a warning gives 0x4003, number 4 as
// information 0x4804. The first message is sent before any toolpath or command is set and so ends
// without context. Having no locale, the second keeps its %1 although an argument is given.
TEST(corInfoOutput, MessagesCarryTheContext) {
  EngineOutput out;
  out.Message(utlInfoOutput::kWarningKind, 3, u"Impossible to get system time");
  out.SetToolpathName(u"R2");
  out.Stack({{u"TP", 1}});
  out.Message(utlInfoOutput::kInformationKind, 4, u"%1 ready", u"Tool");
  const std::vector<std::pair<std::int32_t, std::u16string>> expected = {
      {0x4003, u"Warning!\nImpossible to get system time"},
      {0x4804, u"Information!\n%1 ready\nToolpath: R2; Commands: %br(TP)%"},
  };
  EXPECT_EQ(out.messages, expected);
  // Messages go to the hook only and leave no error stored.
  EXPECT_FALSE(out.IsReported());

  // With an empty context the text equals the base class's.
  CapturingBase base;
  base.Message(utlInfoOutput::kWarningKind, 3, u"Impossible to get system time");
  EXPECT_EQ(base.text, expected[0].second);
}

TEST(corInfoOutput, NestingStackRefusesTheSameCommandWithTheSameFlag) {
  EngineOutput out;
  EXPECT_EQ(out.TopCommand(), u"");
  out.PopCommand();  // nothing to pop: nothing happens
  EXPECT_EQ(out.NestingDepth(), 0u);

  const struct {
    const char16_t* code;
    int allow;
    // The second LM differs from the first by its flag and is accepted, the third repeats the
    // second and is refused. The lower-case lm counts as another command. The last LM is refused
    // because of the outermost entry, so the whole stack is searched, not just its top.
    int refused;
  } steps[] = {{u"LM", 0, 0}, {u"LM", 1, 0}, {u"LM", 1, 1}, {u"lm", 1, 0}, {u"LM", 0, 1}};
  for (const auto& s : steps) EXPECT_EQ(out.PushCommand(s.code, s.allow), s.refused) << std::string(s.code, s.code + 2);
  ASSERT_EQ(out.NestingDepth(), 3u);
  EXPECT_EQ(out.NestingEntry(0).code, u"LM");
  EXPECT_EQ(out.NestingEntry(0).allowAdvanced, 0);
  EXPECT_EQ(out.NestingEntry(1).allowAdvanced, 1);
  // Three entries stand on the stack, so index 3 is the first one past the end.
  EXPECT_EQ(out.NestingEntry(3).code, u"");
  EXPECT_EQ(out.TopCommand(), u"lm");
  out.PopCommand();
  EXPECT_EQ(out.TopCommand(), u"LM");
  // A place left by a pop holds the next command, not what stood there.
  EXPECT_EQ(out.PushCommand(u"CY", 0), 0);
  ASSERT_EQ(out.NestingDepth(), 3u);
  EXPECT_EQ(out.NestingEntry(2).code, u"CY");
  EXPECT_EQ(out.NestingEntry(2).allowAdvanced, 0);
  // CY took the place of the popped lm, so no entry matches and this push becomes the fourth.
  EXPECT_EQ(out.PushCommand(u"lm", 1), 0);  // no longer executing
  out.ClearNesting();
  EXPECT_EQ(out.NestingDepth(), 0u);
  EXPECT_EQ(out.TopCommand(), u"");
  // The clear only sets the depth to zero; the old entry still lies in the vector but is out of
  // reach by index.
  EXPECT_EQ(out.NestingEntry(0).code, u"");
  EXPECT_EQ(out.PushCommand(u"LM", 0), 0);  // nothing executes after the clear
}

// The stack and the stop kind must outlast Clear, while the error filed just before it has to be
// gone, text and reported state alike.
TEST(corInfoOutput, ClearEmptiesToolpathButNotStackOrStopKind) {
  EngineOutput out;
  out.SetToolpathName(u"T1");
  out.PushCommand(u"TP", 1);
  out.SetTerminateIsError(true);
  out.Error(1, 5, u"x");
  EXPECT_EQ(out.Clear(), 0);
  EXPECT_EQ(out.GetToolpathName(), u"");
  EXPECT_EQ(out.LastMsgText(), u"");
  EXPECT_FALSE(out.IsReported());
  EXPECT_EQ(out.NestingDepth(), 1u);
  EXPECT_TRUE(out.GetTerminateIsError());
}

// Only number 75, filed without the flag and with terminateIsError off, goes out as a completion.
// Each of the other cases breaks one of these conditions and must reach the error hook instead.
TEST(corInfoOutput, FireStoredErrorTellsBreakFromTerminate) {
  const struct {
    const char* what;
    bool terminateIsError;
    int mode;
    int number;
    bool completes;
  } cases[] = {
      {"break ends as a completion", false, 0, corInfoOutput::kProcessingTerminated, true},
      {"terminate ends as an error", true, 0, corInfoOutput::kProcessingTerminated, false},
      {"other errors after a break", false, 0, 74, false},
      // Preview files the stop with the error flag; the negated code has other low bits.
      {"stop in preview mode", false, 1, corInfoOutput::kProcessingTerminated, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineOutput out;
    out.mode = c.mode;
    out.SetTerminateIsError(c.terminateIsError);
    out.SetMessageCategory(utlInfoOutput::kCommandProcessingError);
    out.Error(0, c.number, u"Processing has terminated");
    // Read before firing, as firing an error also forgets its reported state.
    const std::int32_t code = out.GetStoredCode();
    out.FireStoredError();
    if (c.completes) {
      EXPECT_EQ(out.completions, (std::vector<std::uint32_t>{0, 0, static_cast<std::uint32_t>(code)}));
      EXPECT_TRUE(out.errors.empty());
      // The completion path returns before the error is forgotten, unlike the error path below.
      EXPECT_TRUE(out.IsReported());  // nothing else changes
    } else {
      ASSERT_EQ(out.errors.size(), 1u);
      EXPECT_EQ(out.errors[0].first, code);
      // The text outlives the firing; the reported state and the category word do not.
      EXPECT_EQ(out.errors[0].second, out.LastMsgText());
      EXPECT_TRUE(out.completions.empty());
      EXPECT_FALSE(out.IsReported());
      EXPECT_EQ(out.GetCategoryWord(), 0u);
      out.FireStoredError();
      EXPECT_EQ(out.errors.size(), 1u);  // fired once
    }
  }
}

// The number is the code's low ten bits: 0x1432 gives 0x32 and 0x800420D5 gives 0xD5. The top bit
// of the result follows isError or preview mode, not the transformer's own code, so the second
// case loses it.
TEST(corInfoOutput, TransformerMessagesAreFiledAsTheyCome) {
  const struct {
    const char* what;
    int mode;
    int isError;
    std::uint32_t code;
    const char16_t* text;  // null: the transformer gives no text
    std::uint32_t resultCode;
    std::u16string stored;
  } cases[] = {
      {"number from the low ten bits", 0, 1, 0x1432u, u"Axis A out of limits", 0x80042032u, u"Axis A out of limits"},
      {"an error code of the transformer", 0, 0, 0x800420D5u, u"Zero tool vector", 0x000420D5u, u"Zero tool vector"},
      {"preview files with the error flag", 1, 0, 0x00040002u, u"Wrong argument", 0x80042002u, u"Wrong argument"},
      {"no text appends nothing", 0, 1, 0x80040005u, nullptr, 0x80042005u, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EngineOutput out;
    out.mode = c.mode;
    out.SetToolpathName(u"T1");
    out.Stack({{u"GL", 1}});  // no context for transformer messages
    out.SetMessageCategory(utlInfoOutput::kMultiaxisError);
    // A strict mock fails on any call but the expected one, so the text must be asked for exactly
    // once and nothing else of the transformer used.
    auto transformer = qvcom::MakeObject<::testing::StrictMock<qvtest::MockTrsLink>>();
    EXPECT_CALL(*transformer, get_LastMsgText(::testing::_)).WillOnce([&](qvcom::Bstr* text) {
      // Left untouched for a null text, though the call still reports success.
      if (c.text) *text = qvcom::Bstr(c.text);
      return qvcom::S_OK;
    });
    out.ReportTransformerMessage(transformer.Get(), c.isError, static_cast<int>(c.code));
    EXPECT_EQ(static_cast<std::uint32_t>(out.GetResultCode()), c.resultCode);
    // Neither a category heading nor the toolpath and command set above may show up in the text.
    EXPECT_EQ(out.LastMsgText(), c.stored);
    EXPECT_TRUE(out.IsReported());
  }
}

// The second report adds its text to the first error but replaces its number: the stored code goes
// from that of 50 to -0x11, the low ten bits of 0x80040011, negated for the flag. The mock's text
// brings its own leading space, as none is put between the two.
TEST(corInfoOutput, TransformerMessageIsAppendedToTheStoredText) {
  EngineOutput out;
  out.Error(1, 50, u"Multi-Axis transformer cannot get a solution for this position.");
  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  ON_CALL(*transformer, get_LastMsgText(::testing::_)).WillByDefault([](qvcom::Bstr* text) {
    *text = qvcom::Bstr(u" Axis B");
    return qvcom::S_OK;
  });
  out.ReportTransformerMessage(transformer.Get(), 1, 0x80040011);
  EXPECT_EQ(out.LastMsgText(), u"Error!\nMulti-Axis transformer cannot get a solution for this position. Axis B");
  EXPECT_EQ(out.GetStoredCode(), -0x11);
}

// With nothing filed, the stored code is not that of a stop and nothing is reported, so both paths
// are passed over.
TEST(corInfoOutput, FireStoredErrorOnACleanObjectFiresNothing) {
  EngineOutput out;
  out.FireStoredError();
  EXPECT_TRUE(out.errors.empty());
  EXPECT_TRUE(out.completions.empty());
}

}  // namespace
