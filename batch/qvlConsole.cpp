/*
 * Formats UTF-16 texts, converts them to UTF-8 and passes them to a writer, which is stderr unless
 * the constructor is given another. Print formats and converts before Write takes the lock, so
 * only the writer call is serialized.
 */
#include "batch/qvlConsole.h"

#include <cstdio>

#include "compat/text/unicode.h"

namespace {

void WriteToStderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

qvlConsole::qvlConsole() : writer_(WriteToStderr) {}

qvlConsole::qvlConsole(Writer writer) : writer_(std::move(writer)) {}

qvlConsole& qvlConsole::Process() {
  static qvlConsole console;
  return console;
}

void qvlConsole::Print(std::u16string_view format, std::u16string_view first, std::u16string_view second) {
  Write(qvtext::Utf16ToUtf8(FormatConsoleText(format, first, second)));
}

void qvlConsole::Write(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The writer runs with the mutex held, and std::mutex is not recursive: it must not print on the
  // same console.
  writer_(text);
}

std::u16string FormatConsoleText(std::u16string_view format, std::u16string_view first, std::u16string_view second) {
  const std::u16string_view texts[] = {first, second};
  std::size_t next = 0;
  std::u16string out;
  out.reserve(format.size() + first.size() + second.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u's') {
        // Inserted texts are not scanned again, so a "%s" inside one stays as it is.
        if (next < std::size(texts)) out += texts[next++];
        ++i;
        continue;
      }
      if (format[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

void PrintConsole(std::u16string_view format, std::u16string_view first, std::u16string_view second) {
  qvlConsole::Process().Print(format, first, second);
}
