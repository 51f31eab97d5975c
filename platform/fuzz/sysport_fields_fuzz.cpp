// Fuzz target: libsysport's string functions and its entries on fixed-length
// fields, in both forms. Every field is a heap block of exactly its length,
// with nothing after it, so a read or write past the field is a sanitizer
// finding; the explicit lengths and counts the entries are given come from
// the input and may claim more than the field holds, or less than nothing.
// The file commands run only where they read (status, dates, access): the
// others act on the same path reading and would change the file system.
//
// Input: byte 0 the claimed length (signed, times 4), byte 1 a selector
// (case mode, argument index, the split of the rest), the rest the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sysport.h"

namespace {

// A field of exactly `length` bytes (none after it), filled from `text`.
class Field {
 public:
  Field(std::string_view text, std::size_t length) : bytes_(new char[length]), length_(length) {
    std::memcpy(bytes_.get(), text.data(), text.size() < length ? text.size() : length);
    if (text.size() < length) std::memset(bytes_.get() + text.size(), ' ', length - text.size());
  }
  char* data() { return bytes_.get(); }
  std::size_t size() const { return length_; }
  int length() const { return static_cast<int>(length_); }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t length_;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

int Sign(int value) { return (value > 0) - (value < 0); }

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

// The entries that read a field: the count they give stays inside it.
void ReadFields(std::string_view text, int claimed) {
  Field field(text, text.size());
  Check(ncha(field.data(), field.length()) <= field.length());
  Check(static_cast<std::size_t>(ncha_(field.data(), field.size())) <= field.size());
  Field mode(text.substr(0, 1), text.empty() ? 0 : 1);
  accessc(field.data(), field.length(), mode.data(), mode.length());
  accessc_(field.data(), mode.data(), field.size(), mode.size());

  int identity[2] = {}, kind = 0, error = 0, date[7] = {}, which = 1 + (claimed & 1), error_class = 0, unused = 0;
  fcusta(field.data(), field.length(), &claimed, identity, &kind, &error);
  fcusta_(field.data(), &claimed, identity, &kind, &error, field.size());
  fcudat(field.data(), field.length(), &claimed, &which, date, &error);
  fcudat_(field.data(), &claimed, &which, date, &error, field.size());
  fcdate(field.data(), field.length(), &claimed, &unused, &which, date, &error_class);
  fcdate_(field.data(), &claimed, &unused, &which, date, &error_class, field.size());

  // The expansion reads its source up to the length given, the field's own.
  auto destination = std::make_unique<char[]>(1024);
  fc_env_variable(field.data(), field.length(), destination.get());
  Check(std::memchr(destination.get(), '\0', 1024) != nullptr);
  fc_process_pathname(field.data(), field.length(), destination.get());
  Check(std::strchr(destination.get(), '\\') == nullptr);
}

// The entries that write a field: never past it, and what they promise.
void WriteFields(std::string_view text, int claimed, int selector) {
  {
    Field field(text, text.size());
    iochsl(field.data(), field.length(), &claimed);
    const std::size_t changed = claimed < 0 ? 0 : std::min(field.size(), static_cast<std::size_t>(claimed));
    Check(std::memchr(field.data(), '\\', changed) == nullptr);
    Field other(text, text.size());
    iochsl_(other.data(), &claimed, other.size());
    Check(std::memcmp(field.data(), other.data(), field.size()) == 0);
  }
  {
    Field field(text, text.size());
    const int upper = 1, lower = selector;
    ccase(field.data(), field.length(), &upper);
    for (std::size_t i = 0; i < field.size(); ++i) Check(!IsLowerAscii(field.data()[i]));
    ccase_(field.data(), &lower, field.size());
    if (lower != 1)
      for (std::size_t i = 0; i < field.size(); ++i) Check(!IsUpperAscii(field.data()[i]));
  }
  const std::size_t length = text.size() % 48;
  {
    Field field(text, length);
    apdate(field.data(), field.length());
    apdate_(field.data(), field.size());
    ddate(field.data(), field.length());
    ddate_(field.data(), field.size());
    int count = -1;
    apghnm(field.data(), field.length(), &count);
    Check(count >= 0 && count <= field.length());
    apghnm_(field.data(), &count, field.size());
    apghtp(field.data(), field.length(), &count);
    apghtp_(field.data(), &count, field.size());
    Field name(text, length / 2);
    apgtun(field.data(), field.length(), name.data(), name.length());
    apgtun_(field.data(), name.data(), field.size(), name.size());
  }
  {
    // The text itself as the argument at index 1.
    std::string argument(text);
    char program[] = "sysport_fields_fuzz";
    char* vector[] = {program, argument.data(), nullptr};
    argsgi(2, vector);
    Field buffer(text, length);
    const int index = selector % 4 - 1;
    int copied = -2;
    argget(&index, buffer.data(), buffer.length(), &copied);
    if (copied >= 0 && buffer.length() > 0) Check(copied < buffer.length() && buffer.data()[copied] == '\0');
    argget_(&index, buffer.data(), &copied, buffer.size());
    argsgi(0, nullptr);
  }
}

// The functions on NUL-terminated texts: the text split in two at the selector.
void Strings(std::string_view text, int claimed, int selector) {
  const std::size_t cut = text.empty() ? 0 : static_cast<std::size_t>(selector) % (text.size() + 1);
  const std::string a = std::string(text.substr(0, cut)).c_str();
  const std::string b = std::string(text.substr(cut)).c_str();
  Check(Sign(apstrcasecmp(a.c_str(), b.c_str())) == -Sign(apstrcasecmp(b.c_str(), a.c_str())));
  Check(Sign(apstrncasecmp(a.c_str(), b.c_str(), claimed)) == -Sign(apstrncasecmp(b.c_str(), a.c_str(), claimed)));
  if (!a.empty() && !b.empty()) Check(apchcasecmp(a[0], b[0]) == -apchcasecmp(b[0], a[0]) || a[0] == b[0]);
  const int found = appos(a.c_str(), b.c_str());
  Check(found >= 0 && static_cast<std::size_t>(found) <= b.size());

  char* joined = apconcat(3, a.c_str(), b.c_str(), a.c_str());
  Check(joined && std::strlen(joined) == 2 * a.size() + b.size());
  std::free(joined);

  // Replaces a range of b by a in a block of exactly the room it needs.
  const int first = claimed < 0 ? claimed : claimed % static_cast<int>(b.size() + 2);
  const int last = first + selector % 5 - 1;
  const bool valid = first >= 0 && last >= first - 1 && static_cast<std::size_t>(last) + 1 <= b.size();
  const std::size_t room =
      valid ? std::max(b.size(), b.size() - static_cast<std::size_t>(last + 1 - first) + a.size()) + 1 : b.size() + 1;
  Field replaced(std::string_view(b.c_str(), b.size() + 1), room);
  apstrrep(replaced.data(), first, last, a.c_str());
  if (valid) Check(std::strlen(replaced.data()) == b.size() - static_cast<std::size_t>(last + 1 - first) + a.size());

  std::string swapped(b);
  if (!a.empty()) {
    apgsub(swapped.data(), a[0], '_');
    if (a[0] != '_') Check(swapped.find(a[0]) == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int claimed = static_cast<std::int8_t>(data[0]) * 4;
  const int selector = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  ReadFields(text, claimed);
  WriteFields(text, claimed, selector);
  Strings(text, claimed, selector);
  return 0;
}
