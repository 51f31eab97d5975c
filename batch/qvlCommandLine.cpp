#include "batch/qvlCommandLine.h"

#include <string>
#include <vector>

#include "batch/qvlConsoleTexts.h"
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
         qvtext::EqualsIgnoreAsciiCase(name, kRegisterSwitch) ||
         qvtext::EqualsIgnoreAsciiCase(name, kUnregisterSwitch);
}

// '-' always starts a switch. '/' and '\' only when a known switch name
// follows, so that absolute paths stay paths.
bool IsSwitch(std::u16string_view argument) {
  if (argument.empty()) return false;
  if (argument.front() == u'-') return true;
  if (argument.front() == u'/' || argument.front() == u'\\') return IsKnownSwitchName(argument.substr(1));
  return false;
}

// Positional arguments and the names after -t and -w lose every double
// quote, wherever it stands: a name quoted for a shell that keeps the quotes
// still names the file.
std::u16string WithoutQuotes(std::u16string text) {
  std::erase(text, u'"');
  return text;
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
  for (const std::string& argument : arguments) wide.push_back(qvtext::Utf8ToUtf16(argument));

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
  // Where the output came from: -t beside a positional output is refused.
  bool outputByKey = false;
  bool outputByPosition = false;
  // The next argument, or empty after the last one.
  auto takeNext = [&](std::size_t& i) { return ++i < wide.size() ? wide[i] : std::u16string(); };

  for (std::size_t i = 1; i < wide.size(); ++i) {
    const std::u16string& argument = wide[i];
    if (!IsSwitch(argument)) {
      const std::u16string positional = WithoutQuotes(argument);
      // An empty argument leaves its slot empty for the next one.
      if (line.optionFile.empty()) {
        line.optionFile = positional;
      } else if (line.input.empty()) {
        line.input = positional;
      } else if (line.output.empty() && !outputByKey) {
        line.output = positional;
        outputByPosition = true;
      } else if (outputByKey && line.refusal.empty()) {
        line.refusal = kOutputTwiceText;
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
      if (outputByPosition && line.refusal.empty()) line.refusal = kOutputTwiceText;
      line.output = WithoutQuotes(takeNext(i));
      outputByKey = true;
    } else if (name == kDeltaWorkplaneSwitch) {
      line.deltaWorkplaneFile = WithoutQuotes(takeNext(i));
    } else if (qvtext::EqualsIgnoreAsciiCase(name, kEmbeddingSwitch)) {
      server = true;
      break;
    } else if (line.refusal.empty() && !qvtext::EqualsIgnoreAsciiCase(name, kRegisterSwitch) &&
               !qvtext::EqualsIgnoreAsciiCase(name, kUnregisterSwitch)) {
      // Self-registration counts only as the last argument (above); elsewhere
      // it is no unknown key.
      line.refusal = std::u16string(kUnknownKeyText) + argument;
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
