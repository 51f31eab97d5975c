/*
 * Builds the progress line and reduces marked codes in message texts to the bare code.
 */
#include "batch/qvlConsoleTexts.h"

std::string ProgressLine(std::uint32_t step, std::uint32_t total) {
  if (step == 0 || total == 0) return {};
  // 64 bits: 100 times any 32-bit step fits.
  const std::uint64_t percent = std::uint64_t{100} * step / total;
  return "\n" + std::to_string(step) + " Records Processed (" + std::to_string(percent) + " percent complete).";
}

std::u16string ConsoleMessageText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::u16string_view rest = text.substr(at);
    const bool mark = rest.starts_with(u"%br(") || rest.starts_with(u"%pr(");
    // The search starts behind the four-character opening; without a closing ")%" the text is
    // copied one character at a time.
    const std::size_t close = mark ? rest.find(u")%", 4) : std::u16string_view::npos;
    if (close == std::u16string_view::npos) {
      out += text[at++];
      continue;
    }
    out += rest.substr(4, close - 4);
    // For "%br(CD)%" close is 6: two characters are kept and 8 skipped.
    at += close + 2;
  }
  return out;
}
