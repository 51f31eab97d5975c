#pragma once
// The batch program's console: every text it shows goes to the standard
// error stream, each in one write under one lock, so that the ticker's dots
// from another thread can fall between two texts but never inside one.
// Texts are written as UTF-8, the terminal's encoding.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class qvlConsole {
 public:
  // Receives each text whole; the default writes it to stderr and flushes.
  using Writer = std::function<void(std::string_view text)>;

  qvlConsole();
  explicit qvlConsole(Writer writer);
  qvlConsole(const qvlConsole&) = delete;
  qvlConsole& operator=(const qvlConsole&) = delete;

  // The process's console, on the standard error stream.
  static qvlConsole& Process();

  // The format with each "%s" replaced by the next text ("%%" gives "%").
  void Print(std::u16string_view format, std::u16string_view first = {}, std::u16string_view second = {});
  // ASCII text as it stands: the progress line and the dots.
  void Write(std::string_view text);

 private:
  std::mutex mutex_;
  Writer writer_;
};

// The format with each "%s" replaced by the next text; a "%s" without a text
// left becomes empty, any other "%" stays.
std::u16string FormatConsoleText(std::u16string_view format, std::u16string_view first = {},
                                 std::u16string_view second = {});

// Prints on the process's console.
void PrintConsole(std::u16string_view format, std::u16string_view first = {}, std::u16string_view second = {});
