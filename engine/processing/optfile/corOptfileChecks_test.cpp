// Broken variants of the example option file, each a mistake that a user
// makes in an editor and that would otherwise write wrong NC without a word:
// the read ends with a message that names the element and its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"

namespace {

namespace msg = corOptfileMessage;

// A row is one edit to the example file together with the failure it must cause. The test finds
// `find`, puts `replace` in its place, reads the result and compares the reported message with
// `number` and `args`. The placeholders in `args` are resolved only after the edit, so a row holds
// no line numbers that would go stale when the example changes.
struct Variant {
  // Shown with a failed check through SCOPED_TRACE, which is how a failure in the shared loop is
  // traced back to its row.
  const char* what;
  // The text has to be in the example. Where it occurs more than once, as a short attribute may,
  // the edit lands on the first occurrence, so the example's order decides which element is
  // broken.
  const char* find;     // the example's text, replaced at its first occurrence
  const char* replace;  // the broken text; "" removes up to `until`
  // The test looks at this pointer alone to choose the length of the cut. With nullptr only `find`
  // itself is replaced, so an empty `replace` then removes just that text, as in the row that
  // drops the TN parameter.
  const char* until;    // with an empty `replace`: the end of what is removed
  int number;
  // The message's arguments; "{line}" is the line where the change starts,
  // "{line before}" the line before it, "{line:<text>}" the line where <text>
  // first stands in the broken file.
  std::vector<std::string> args;
};

// Gives the 1-based line by counting the newlines before `position`; a newline at `position`
// itself still belongs to the line it ends. In "a\nb\nc" position 4 has two newlines before it and
// gives "3". The position must lie within the text, so a search result of npos must not be passed.
std::string LineOf(const std::string& text, std::size_t position) {
  return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// `text` is the file after the edit and `changed` the offset where the edit starts. An argument
// that is none of the three placeholders, such as an id or a limit, is returned as it stands.
std::string Expand(const std::string& arg, const std::string& text, std::size_t changed) {
  if (arg == "{line}") return LineOf(text, changed);
  // Serves the row whose cut begins on the line after the element that the message names: the
  // definition is removed, but the command above it is reported. A change on the first line would
  // give 0.
  if (arg == "{line before}") return std::to_string(std::stoi(LineOf(text, changed)) - 1);
  // The 7 is the six characters of "{line:" plus the closing brace. For {line:<qvl:param id="X"}
  // the size is 24, so 17 characters from offset 6 are taken: <qvl:param id="X". The search starts
  // at the top of the file, so for a duplicate id it yields the first holder, not the copy. The
  // text must occur in the broken file.
  if (arg.starts_with("{line:")) return LineOf(text, text.find(arg.substr(6, arg.size() - 7)));
  return arg;
}

// The order of `args` is that of the message: a duplicate gives element, line, id and the first
// holder's line, a range gives attribute, element, line, both limits and the value. In the raw
// strings \r\n is backslashes and letters; the row that needs a real newline uses an ordinary
// literal and must match the example's indentation exactly. The maxRadius row moves the old value
// into an attribute x, so the XML stays well formed whatever that value is.
const Variant kVariants[] = {
    {"a copied parameter line keeps its id",
     R"(<qvl:param id="Y" prefix="Y"/>)",
     R"(<qvl:param id="X" prefix="Y"/>)",
     nullptr,
     msg::kDuplicateId,
     {"qvl:param", "{line}", "X", R"({line:<qvl:param id="X"})"}},
    {"a group id used twice",
     R"(<qvl:group id="CU">)",
     R"(<qvl:group id="CO">)",
     nullptr,
     msg::kDuplicateId,
     {"qvl:group", "{line}", "CO", R"({line:<qvl:group id="CO">})"}},
    {"a user parameter id used twice",
     R"(<qvl:user-param id="DREG")",
     R"(<qvl:user-param id="PNUM")",
     nullptr,
     msg::kDuplicateId,
     {"qvl:user-param", "{line}", "PNUM", R"({line:<qvl:user-param id="PNUM"})"}},
    {"a group value without its state",
     R"(<qvl:group-value state="RAP">)",
     R"(<qvl:group-value>)",
     nullptr,
     msg::kAttributeMissing,
     {"qvl:group-value", "{line}", "state"}},
    {"a group's state given twice",
     R"(<qvl:group-value state="CCW">G3)",
     R"(<qvl:group-value state="CW">G3)",
     nullptr,
     msg::kDuplicateId,
     {"qvl:group-value", "{line}", "CW", R"({line:<qvl:group-value state="CW">G2})"}},
    {"a metric scale of 0", R"(mScale="1")", R"(mScale="0")", nullptr, msg::kZero, {"mScale", "qvl:format", "{line}"}},
    {"an inch scale of 0", R"(iScale="1")", R"(iScale="0.0")", nullptr, msg::kZero, {"iScale", "qvl:format", "{line}"}},
    {"a scale in words",
     R"(mScale="1")",
     R"(mScale="one")",
     nullptr,
     msg::kNotANumber,
     {"mScale", "qvl:format", "{line}", "one"}},
    {"40 decimal places",
     R"(mDecPlaces="3")",
     R"(mDecPlaces="40")",
     nullptr,
     msg::kOutOfRange,
     {"mDecPlaces", "qvl:format", "{line}", "0", "15", "40"}},
    {"16 decimal places for inches",
     R"(iDecPlaces="4")",
     R"(iDecPlaces="16")",
     nullptr,
     msg::kOutOfRange,
     {"iDecPlaces", "qvl:format", "{line}", "0", "15", "16"}},
    {"negative decimal places",
     R"(mDecPlaces="3")",
     R"(mDecPlaces="-1")",
     nullptr,
     msg::kOutOfRange,
     {"mDecPlaces", "qvl:format", "{line}", "0", "15", "-1"}},
    {"a format's output rule in words",
     R"(<qvl:format outputToTape="2")",
     R"(<qvl:format outputToTape="yes")",
     nullptr,
     msg::kNotANumber,
     {"outputToTape", "qvl:format", "{line}", "yes"}},
    {"a format field wider than its bits",
     R"(decZero="1")",
     R"(decZero="4")",
     nullptr,
     msg::kOutOfRange,
     {"decZero", "qvl:format", "{line}", "0", "3", "4"}},
    {"a width in words",
     R"(width="9")",
     R"(width="nine")",
     nullptr,
     msg::kNotANumber,
     {"width", "qvl:format", "{line}", "nine"}},
    {"an output state in words",
     R"(<qvl:param id="F" prefix="F"/>)",
     R"(<qvl:param id="F" prefix="F" outputted="yes"/>)",
     nullptr,
     msg::kNotAWord,
     {"outputted", "qvl:param", "{line}", "'0', '1', '2'", "yes"}},
    {"a block number step in words",
     R"(step="10")",
     R"(step="ten")",
     nullptr,
     msg::kNotANumber,
     {"step", "qvl:config-frame-number", "{line}", "ten"}},
    {"a feed rate with a thousands separator",
     R"(maxRapid="15000")",
     R"(maxRapid="15,000")",
     nullptr,
     msg::kNotANumber,
     {"maxRapid", "qvl:config-feedrates", "{line}", "15,000"}},
    {"an item's output rule in words",
     R"(<qvl:cmd-item-param id="S" outputToTape="1"/>)",
     R"(<qvl:cmd-item-param id="S" outputToTape="yes"/>)",
     nullptr,
     msg::kNotANumber,
     {"outputToTape", "qvl:cmd-item-param", "{line}", "yes"}},
    {"an item's dependency in words",
     R"(dependency="0")",
     R"(dependency="always")",
     nullptr,
     msg::kNotANumber,
     {"dependency", "qvl:cmd-item-param", "{line}", "always"}},
    {"a command id used twice",
     R"(<qvl:command id="RM">)",
     R"(<qvl:command id="BR">)",
     nullptr,
     msg::kDuplicateId,
     {"qvl:command", "{line}", "BR", R"({line:<qvl:command id="BR"})"}},
    {"a structure id used twice",
     R"(<qvl:structure id="arc">)",
     R"(<qvl:structure id="rapid">)",
     nullptr,
     msg::kDuplicateId,
     {"qvl:structure", "{line}", "rapid", R"({line:<qvl:structure id="rapid">})"}},
    {"the tool-change structure removed",
     R"(<qvl:structure id="tool-change">)",
     "",
     "</qvl:structure>",
     msg::kUnknownStructure,
     {"qvl:cmd-item-struct", R"({line:<qvl:cmd-item-struct id="tool-change"/>})", "tool-change"}},
    {"a misspelt structure id",
     R"(<qvl:cmd-item-struct id="xyz"/>)",
     R"(<qvl:cmd-item-struct id="xzy"/>)",
     nullptr,
     msg::kUnknownStructure,
     {"qvl:cmd-item-struct", "{line}", "xzy"}},
    {"a nested command that is not there",
     R"(<qvl:cmd-item-text><qvl:text>M30\r\n%\r\n</qvl:text></qvl:cmd-item-text>)",
     R"(<qvl:cmd-item-cmd id="0F"/>)",
     nullptr,
     msg::kUnknownCommand,
     {"qvl:cmd-item-cmd", "{line}", "0F"}},
    {"a parameter item whose register no format defines",
     R"(<qvl:param id="TN" prefix="T"/>)",
     "",
     nullptr,
     msg::kParameterWithoutFormat,
     {"qvl:cmd-item-param", R"({line:<qvl:cmd-item-param id="TN"/>})", "TN"}},
    {"a command without its id",
     R"(<qvl:command id="RM">)",
     R"(<qvl:command>)",
     nullptr,
     msg::kAttributeMissing,
     {"qvl:command", "{line}", "id"}},
    {"a command without its definition",
     "<qvl:definition>\n        <qvl:block><qvl:cmd-item-struct id=\"rapid\"/>",
     "",
     "</qvl:definition>",
     msg::kChildMissing,
     {"qvl:command", "{line before}", "qvl:definition"}},
    {"an item outside its block",
     R"(<qvl:block><qvl:cmd-item-struct id="rapid"/></qvl:block>)",
     R"(<qvl:cmd-item-struct id="rapid"/>)",
     nullptr,
     msg::kItemOutsideBlock,
     {"qvl:cmd-item-struct", "{line}", "qvl:block"}},
    {"no command for linear moves", R"(<qvl:command id="LM">)", "", "</qvl:command>", msg::kNoLinearMove, {"LM"}},
    {"a link to a parameter the file does not define",
     R"(<qvl:cmd-item-param id="F"/>)",
     R"(<qvl:cmd-item-param id="F"><qvl:item-links><qvl:item-link id="FEED"/></qvl:item-links></qvl:cmd-item-param>)",
     nullptr,
     msg::kUnknownRegister,
     {"qvl:item-link", "{line}", "FEED"}},
    {"a value taken from a parameter the file does not define",
     R"(<qvl:cmd-item-param id="F"/>)",
     R"(<qvl:cmd-item-param id="F"><qvl:item-value type="2">FEED</qvl:item-value></qvl:cmd-item-param>)",
     nullptr,
     msg::kUnknownRegister,
     {"qvl:item-value", "{line}", "FEED"}},
    {"a text as a whole number's start value",
     "<qvl:init-value>1000</qvl:init-value>",
     "<qvl:init-value>one thousand</qvl:init-value>",
     nullptr,
     msg::kBadStartValue,
     {"qvl:init-value", "{line}", "PNUM", "one thousand"}},
    {"a start value of 20 digits",
     "<qvl:init-value>1000</qvl:init-value>",
     "<qvl:init-value>12345678901234567890</qvl:init-value>",
     nullptr,
     msg::kBadStartValue,
     {"qvl:init-value", "{line}", "PNUM", "12345678901234567890"}},
    {"a scale that writes every value as 0",
     R"(mScale="1")",
     R"(mScale="1e-300")",
     nullptr,
     msg::kScaleOutOfRange,
     {"mScale", "qvl:format", "{line}", "0.000001", "1000000", "1e-300"}},
    {"a scale beyond any machine",
     R"(iScale="1")",
     R"(iScale="-1e7")",
     nullptr,
     msg::kScaleOutOfRange,
     {"iScale", "qvl:format", "{line}", "0.000001", "1000000", "-1e7"}},
    {"decimal places with a fraction",
     R"(mDecPlaces="3")",
     R"(mDecPlaces="3.5")",
     nullptr,
     msg::kNotAWholeNumber,
     {"mDecPlaces", "qvl:format", "{line}", "3.5"}},
    {"an arc tolerance in words",
     R"(<qvl:config-arc-tolerance mode="1" value="0.01"/>)",
     R"(<qvl:config-arc-tolerance mode="1" value="abc"/>)",
     nullptr,
     msg::kNotANumber,
     {"value", "qvl:config-arc-tolerance", "{line}", "abc"}},
    {"a largest arc radius in words",
     R"(maxRadius=")",
     R"(maxRadius="big" x=")",
     nullptr,
     msg::kNotANumber,
     {"maxRadius", "qvl:config-circular", "{line}", "big"}},
    {"a text item without its text",
     R"(<qvl:cmd-item-text><qvl:text>M30\r\n%\r\n</qvl:text></qvl:cmd-item-text>)",
     R"(<qvl:cmd-item-text/>)",
     nullptr,
     msg::kChildMissing,
     {"qvl:cmd-item-text", "{line}", "qvl:text"}},
};

TEST(BrokenExampleOptionFile, EachMistakeEndsTheReadNamingTheElementAndItsLine) {
  // Kept unchanged, so that each row breaks a new copy and has exactly one mistake.
  const std::string example = qvtest::ExampleOptionFileText();
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    std::string text = example;
    const std::size_t at = text.find(v.find);
    // A row whose text is no longer in the example ends the whole test here, before replace()
    // would throw on npos; the rows after it are not run.
    ASSERT_NE(at, std::string::npos);
    std::size_t length = std::string(v.find).size();
    // The search starts at `at`, so an end tag earlier in the file is not taken, and the end tag
    // is cut as well. With `find` at 100 and the 16 characters of </qvl:structure> at 180, the
    // length is 180 + 16 - 100 = 96. Every `until` must therefore follow its `find` in the
    // example.
    if (v.until) length = text.find(v.until, at) + std::string(v.until).size() - at;
    // Nothing before `at` moves, so the offset still marks the start of the change in the broken
    // text, which "{line}" relies on.
    text.replace(at, length, v.replace);

    // A new engine for each row, so that nothing a failed read left behind reaches the next one.
    qvtest::OptfileEngine e;
    const auto report = e.ReadFailing(text, v.number);
    std::vector<std::string> expected;
    // Expanded against the edited text, because a cut over several lines shifts the lines below it
    // and the reader counts the lines it is given.
    for (const std::string& arg : v.args) expected.push_back(Expand(arg, text, at));
    std::vector<std::string> args;
    // The report holds UTF-16 and the table UTF-8; both sides must be the same string type to be
    // compared.
    for (const auto& arg : report.args) args.push_back(qvtext::Utf16ToUtf8(arg));
    // Compares count, order and text at once. As an EXPECT it lets the remaining rows run after a
    // mismatch.
    EXPECT_EQ(args, expected);
    EXPECT_EQ(report.flagOrKind, 1);
  }
}

// What the checks allow: absent attributes keep their defaults, blanks
// around a number and an explicit -1 (the default) of an item flag are
// read as before, a format of texts needs no scale, and a count written
// as "0.0" is 0.
TEST(BrokenExampleOptionFile, WellFormedSpellingsStillRead) {
  // The changes below pile up in this one text, which is read once at the end, so each of them
  // also has to be valid beside the others.
  std::string text = qvtest::ExampleOptionFileText();
  // The ASSERT returns from the lambda only: if a text is missing, the test is marked as failed
  // but goes on with the later changes and the read.
  const auto change = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  change(R"(step="10")", R"(step=" 10 ")");
  change(R"(<qvl:cmd-item-param id="S" outputToTape="1"/>)", R"(<qvl:cmd-item-param id="S" outputToTape="-1"/>)");
  // 15 is the upper limit named by the refused values 40 and 16 above, so this checks that the
  // limit itself is allowed.
  change(R"(mDecPlaces="3")", R"(mDecPlaces="15")");
  // A whole number written with a fraction of zeros is that number.
  change(R"(mDecPlaces="0")", R"(mDecPlaces="0.0")");
  // The smallest scale allowed, the lower limit in the message that refuses 1e-300.
  change(R"(iScale="1")", R"(iScale="0.000001")");
  // A listed word on the same parameter for which "yes" is refused above.
  change(R"(<qvl:param id="F" prefix="F"/>)", R"(<qvl:param id="F" prefix="F" outputted="2"/>)");
  qvtest::OptfileEngine e;
  // On a failure the reader's message is printed, which helps tell which of the combined changes
  // was refused.
  EXPECT_TRUE(e.Read(text)) << e.LastError();
}

}  // namespace
