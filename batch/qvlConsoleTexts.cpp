#include "batch/qvlConsoleTexts.h"

std::string ProgressLine(std::uint32_t step, std::uint32_t total) {
  if (step == 0 || total == 0) return {};
  // 64 bits: 100 times any 32-bit step fits.
  const std::uint64_t percent = std::uint64_t{100} * step / total;
  return "\n" + std::to_string(step) + " Records Processed (" + std::to_string(percent) + " percent complete).";
}
