// Directive lines (the text of record 2000/1079): toolpath values, the start
// of a toolpath, records to ignore; any other text is printed (PP).
#include <array>
#include <optional>

#include "compat/text/numbers.h"

#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

// The first tokens of a text, separated by runs of spaces.
struct Tokens {
  static constexpr std::size_t kKept = 4;
  std::array<std::u16string_view, kKept> token{};
  std::size_t count = 0;

  explicit Tokens(std::u16string_view text) {
    std::size_t i = 0;
    while (count < kKept) {
      while (i < text.size() && text[i] == u' ') ++i;
      if (i >= text.size()) break;
      const std::size_t start = i;
      while (i < text.size() && text[i] != u' ') ++i;
      token[count++] = text.substr(start, i - start);
    }
  }
  bool Has(std::size_t index) const { return index < count; }
  std::u16string_view At(std::size_t index) const { return Has(index) ? token[index] : std::u16string_view(); }
};

}  // namespace

void trdCLDATAReaderBase::TranslatePPrint(const utlBstring& text) {
  const Tokens tokens(text);
  const std::u16string_view keyword = tokens.At(0);
  auto require = [&](std::size_t index) {
    if (!tokens.Has(index)) Fail(trdMessages::kSyntaxError, trdMessages::kSyntaxErrorText);
    return tokens.At(index);
  };

  if (keyword == u"FEDRAT") {
    const std::u16string_view rapid = require(1), plunge = require(2), cutting = require(3);
    writer->AddRealText(u"RS", rapid, corCode::kToolpathStart);
    writer->AddRealText(u"RP", plunge, corCode::kToolpathStart);
    writer->AddRealText(u"RC", cutting, corCode::kToolpathStart);
  } else if (keyword == u"CODEBASE") {
    const std::u16string_view version = require(1);
    if (toolpathStarted) writer->AddRealText(u"VE", version, corCode::kToolpathStart);
    else
      SetNamedText(u"VE", utlBstring(version));
    if (!versionWrittenToProgramStart) {
      versionWrittenToProgramStart = true;
      writer->AddRealText(u"VE", version, corCode::kProgramStart);
    }
  } else if (keyword == u"IGNORE") {
    const std::u16string_view count = require(2);
    const std::optional<std::int64_t> records = qvtext::ParseInt(count);
    if (!records) FailTextForNumber(count);
    SkipRecords(trdClampToInt32(*records));
  } else if (keyword == u"HOLETOP") {
    require(1);
  } else if (keyword == u"CUTTIM" || keyword == u"CUTLEN") {
    // Without its number the time or length is none: 0, never an empty
    // number, which the engine would refuse.
    const std::u16string_view value = tokens.Has(1) ? tokens.At(1) : u"0";
    writer->AddRealText(keyword == u"CUTTIM" ? u"TM" : u"CL", value, corCode::kToolpathStart);
  } else if (keyword == u"DRILLDWELL") {
    // Kept for the next cycle as a number: without one, no dwell; a text
    // that is no number is refused, not read by its leading digits.
    double dwell = 0.0;
    if (tokens.Has(1)) {
      const std::optional<double> number = qvtext::ParseDouble(tokens.At(1));
      if (!number) FailTextForNumber(tokens.At(1));
      dwell = *number;
    }
    SetNamedNumber(u"DW", dwell);
  } else if (keyword == u"TOOLPATH") {
    toolpathStarted = true;
    ForgetCycleSettings();
    const std::size_t space = text.find(u' ');
    const std::u16string_view name =
        space == utlBstring::npos ? std::u16string_view(text) : std::u16string_view(text).substr(space + 1);
    StartCommand(corCode::kToolpathStart);
    writer->AddString(u"TP", name, {});
    FlushStoredText(u"SF", kValueString);
    FlushStoredText(u"VE", kValueReal);
  } else {
    StartCommand(corCode::kPrintedText);
    writer->AddString(u"PP", text, {});
  }
}

void trdCLDATAReaderBase::FlushStoredText(const utlBstring& name, int type) {
  bool stored = false;
  const utlBstring value = GetNamedText(name, true, &stored);
  if (stored) writer->AddTypedParameter(name, value, type, {});
}
