// Fuzz target: translation (PO) files, loaded from disk and asked for a
// translation as the locale manager does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "compat/testing/fuzz_scratch.h"
#include "locale/LangFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = qvfuzz::ScratchFolder() / "quorveldeu.po";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
  LangFile translations;
  if (!translations.Load(file.string(), 1, "quorvel")) return 0;
  for (const LangFileEntry& entry : translations.Entries()) translations.Translate(entry.msgid, entry.variant);
  return 0;
}
