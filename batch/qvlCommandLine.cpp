#include "batch/qvlCommandLine.h"

#include <string>
#include <vector>

#include "batch/qvlConsoleTexts.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

// The switch names of the parser, after the switch character.
constexpr std::u16string_view kUsageSwitches[] = {u"?", u"h"};
constexpr std::u16string_view kDirectorySwitch = u"d";
constexpr std::u16string_view kSaxSwitch = u"performance:sax";
constexpr std::u16string_view kDomSwitch = u"performance:dom";
constexpr std::u16string_view kOutputSwitch = u"t";
constexpr std::u16string_view kDeltaWorkplaneSwitch = u"w";
// The only names compared without regard to case.
constexpr std::u16string_view kEmbeddingSwitch = u"embedding";
constexpr std::u16string_view kRegisterSwitch = u"RegServer";
constexpr std::u16string_view kUnregisterSwitch = u"UnregServer";

bool IsUsageSwitch(std::u16string_view name) {
  for (std::u16string_view usage : kUsageSwitches)
    if (name == usage) return true;
  return false;
}

bool IsKnownSwitchName(std::u16string_view name) {
  return IsUsageSwitch(name) || name == kDirectorySwitch || name == kSaxSwitch || name == kDomSwitch ||
         name == kOutputSwitch || name == kDeltaWorkplaneSwitch ||
         qvtext::EqualsIgnoreAsciiCase(name, kEmbeddingSwitch) ||
         qvtext::EqualsIgnoreAsciiCase(name, kRegisterSwitch) || qvtext::EqualsIgnoreAsciiCase(name, kUnregisterSwitch);
}

// '-' always starts a switch. '/' and '\' only when a known switch name
// follows, so that absolute paths stay paths.
bool IsSwitch(std::u16string_view argument) {
  if (argument.empty()) return false;
  if (argument.front() == u'-') return true;
  if (argument.front() == u'/' || argument.front() == u'\\') return IsKnownSwitchName(argument.substr(1));
  return false;
}

// Self-registration counts only as the whole last argument, after '-' or '/'.
bool IsLastArgumentSwitch(const std::vector<std::u16string>& arguments, std::u16string_view name) {
  if (arguments.size() < 2) return false;
  const std::u16string_view last = arguments.back();
  return !last.empty() && (last.front() == u'-' || last.front() == u'/') &&
         qvtext::EqualsIgnoreAsciiCase(last.substr(1), name);
}

}  // namespace

std::u16string ProgramNameOf(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u"/\\");
  std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::u16string(name);
}

qvlCommandLine qvlCommandLine::Parse(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return Parse(arguments);
}

qvlCommandLine qvlCommandLine::Parse(std::span<const std::string> arguments) {
  std::vector<std::u16string> wide;
  wide.reserve(arguments.size());
  // Each argument as its bytes (a file name need not be UTF-8), and whole:
  // the shell has removed its quoting, so a quote left in a name is part of
  // it.
  for (const std::string& argument : arguments) wide.push_back(qvtext::PathToUtf16(argument));

  qvlCommandLine line;
  if (IsLastArgumentSwitch(wide, kUnregisterSwitch)) {
    line.action = Action::kUnregisterServer;
    return line;
  }
  if (IsLastArgumentSwitch(wide, kRegisterSwitch)) {
    line.action = Action::kRegisterServer;
    return line;
  }
  if (!wide.empty()) line.programName = ProgramNameOf(wide.front());

  bool usageAsked = false;
  bool server = false;
  // Where the output came from: -t beside a positional output is refused,
  // and so is a second -t (or -w): which one was meant?
  bool outputByKey = false;
  bool outputByPosition = false;
  bool deltaByKey = false;
  const auto refuse = [&](std::u16string text) {
    if (line.refusal.empty()) line.refusal = std::move(text);
  };
  // The name after a key; a key without one (the last argument, or an
  // empty one) is refused.
  auto takeName = [&](std::size_t& i, std::u16string_view key) {
    std::u16string name = ++i < wide.size() ? wide[i] : std::u16string();
    if (name.empty()) refuse(std::u16string(kKeyWithoutNameText) + std::u16string(key));
    return name;
  };

  for (std::size_t i = 1; i < wide.size(); ++i) {
    const std::u16string& argument = wide[i];
    if (!IsSwitch(argument)) {
      const std::u16string& positional = argument;
      // An empty argument leaves its slot empty for the next one.
      if (line.optionFile.empty()) {
        line.optionFile = positional;
      } else if (line.input.empty()) {
        line.input = positional;
      } else if (line.output.empty() && !outputByKey) {
        line.output = positional;
        outputByPosition = true;
      } else if (outputByKey) {
        refuse(kOutputTwiceText);
      }
      // Keys may follow the output, as the usage text puts them.
      continue;
    }
    const std::u16string_view name = std::u16string_view(argument).substr(1);
    if (IsUsageSwitch(name)) {
      usageAsked = true;
      break;
    }
    if (name == kDirectorySwitch) {
      line.directoryMode = true;
    } else if (name == kSaxSwitch) {
      line.requestedAccess = kXmlAccessNone;
    } else if (name == kDomSwitch) {
      line.requestedAccess = kXmlAccessFull;
    } else if (name == kOutputSwitch) {
      if (outputByPosition) refuse(kOutputTwiceText);
      if (outputByKey) refuse(kOutputKeyTwiceText);
      line.output = takeName(i, argument);
      outputByKey = true;
    } else if (name == kDeltaWorkplaneSwitch) {
      if (deltaByKey) refuse(kDeltaWorkplaneTwiceText);
      line.deltaWorkplaneFile = takeName(i, argument);
      deltaByKey = true;
    } else if (qvtext::EqualsIgnoreAsciiCase(name, kEmbeddingSwitch)) {
      server = true;
      break;
    } else if (!qvtext::EqualsIgnoreAsciiCase(name, kRegisterSwitch) &&
               !qvtext::EqualsIgnoreAsciiCase(name, kUnregisterSwitch)) {
      // Self-registration counts only as the last argument (above); elsewhere
      // it is no unknown key.
      refuse(std::u16string(kUnknownKeyText) + qvtext::PathForMessage(argument));
    }
  }

  if (server) {
    line.action = Action::kServer;
  } else if (usageAsked) {
    line.action = Action::kUsage;
    line.usageExitCode = kExitSucceeded;
    line.refusal.clear();
  } else if (!line.refusal.empty() || line.optionFile.empty() || line.input.empty()) {
    line.action = Action::kUsage;
    line.usageExitCode = kExitUsage;
  }
  return line;
}
