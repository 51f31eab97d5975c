/*
 * Reads the loader's entries straight from an ELF file's bytes, without running a tool or loading
 * the library. ReadDynamicSection checks the header, takes in the whole file and follows the
 * section headers to the dynamic section and its string table. Structures are copied out through
 * At, which checks bounds, and search paths are cut up by Split.
 */
#include "tests/installation/DynamicSection.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace qvtest {
namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(text.substr(start, colon - start));
  // The rest after the last colon is added even when empty: `a::b` gives three parts, and an empty
  // text gives one empty part, not none.
  parts.push_back(text.substr(start));
  return parts;
}

// A T read at `offset` of `bytes`, when it lies inside.
template <typename T>
std::optional<T> At(const std::string& bytes, std::uint64_t offset) {
  // Subtracting instead of adding `sizeof(T)` to `offset` keeps a huge offset from wrapping round
  // and passing.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  // Copied because the offset need not be aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<DynamicSection> ReadDynamicSection(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Only the header is read at first, so other files are turned away without being loaded whole.
  std::string bytes(sizeof(Elf64_Ehdr), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  const auto header = At<Elf64_Ehdr>(bytes, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
    return std::nullopt;
  // An ELF file: the whole of it.
  std::error_code ec;
  bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(file, ec)));
  in.seekg(0);
  if (ec || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  DynamicSection result;
  for (unsigned i = 0; i < header->e_shnum; ++i) {
    const auto section = At<Elf64_Shdr>(bytes, header->e_shoff + std::uint64_t{i} * header->e_shentsize);
    if (!section || section->sh_type != SHT_DYNAMIC) continue;
    // For a dynamic section, `sh_link` is the index of the section that holds its strings.
    const auto strings = At<Elf64_Shdr>(bytes, header->e_shoff + std::uint64_t{section->sh_link} * header->e_shentsize);
    if (!strings || strings->sh_offset > bytes.size()) return std::nullopt;
    const auto text = [&](std::uint64_t at) {
      const std::uint64_t from = strings->sh_offset + at;
      // The copy ends at the first NUL, or at the string's own terminator when the file ends
      // first.
      return from < bytes.size() ? std::string(bytes.c_str() + from) : std::string();
    };
    for (std::uint64_t at = section->sh_offset; at + sizeof(Elf64_Dyn) <= section->sh_offset + section->sh_size;
         at += sizeof(Elf64_Dyn)) {
      const auto entry = At<Elf64_Dyn>(bytes, at);
      // DT_NULL ends the list, even if the section has room for more entries.
      if (!entry || entry->d_tag == DT_NULL) break;
      if (entry->d_tag == DT_NEEDED) result.needed.push_back(text(entry->d_un.d_val));
      if (entry->d_tag == DT_RUNPATH) result.runpath = Split(text(entry->d_un.d_val));
      if (entry->d_tag == DT_RPATH) result.rpath = Split(text(entry->d_un.d_val));
    }
  }
  return result;
}

}  // namespace qvtest
