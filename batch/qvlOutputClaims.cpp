/*
 * Claim remembers the first input for each output path, and the functions below word the refusals
 * by filling message templates.
 */
#include "batch/qvlOutputClaims.h"

#include "batch/qvlConsoleTexts.h"
#include "batch/qvlFileIdentity.h"

std::optional<std::u16string> qvlOutputClaims::Claim(std::u16string_view input, std::u16string_view output) {
  // emplace leaves an existing entry alone, so `at` is the new pair or the earlier claim:
  // /in/p.cxm asking for /out/p.tap is answered /in/p.cut.
  const auto [at, isFirst] = inputOfOutput_.emplace(std::u16string(output), std::u16string(input));
  if (isFirst || at->second == input) return std::nullopt;
  return at->second;
}

std::u16string SameOutputRefusal(std::u16string_view input, std::u16string_view earlierInput) {
  std::u16string text(kSameOutputFormat);
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  for (std::u16string_view value : {input, earlierInput}) {
    const std::size_t at = text.find(u"%s");
    if (at == std::u16string::npos) break;
    text.replace(at, 2, value);
  }
  return text;
}

std::u16string OutputIsOptionFileRefusal(std::u16string_view output, std::u16string_view optionFile) {
  if (!NameSameFile(output, optionFile)) return {};
  std::u16string text(kOutputIsOptionFileText);
  text.replace(text.find(u"%1"), 2, output);
  text.replace(text.find(u"%2"), 2, optionFile);
  return text;
}
