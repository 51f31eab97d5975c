/*
 * Passes notices to one process-wide sink, or to standard error when none is set. A mutex guards
 * the sink, which ShowNotice copies and SetNoticeSink replaces.
 */
#include "compat/object/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "compat/text/unicode.h"

namespace qvcom {
namespace {

void WriteToStderr(std::u16string_view caption, std::u16string_view text) {
  std::string line = qvtext::Utf16ToUtf8(caption);
  line += ": ";
  line += qvtext::Utf16ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::mutex gMutex;
NoticeSink gSink;

}  // namespace

void ShowNotice(std::u16string_view caption, std::u16string_view text) {
  NoticeSink sink;
  {
    std::lock_guard lock(gMutex);
    // The copy is called without the lock, so a sink may itself call ShowNotice or SetNoticeSink.
    sink = gSink;
  }
  if (sink) sink(caption, text);
  else
    WriteToStderr(caption, text);
}

NoticeSink SetNoticeSink(NoticeSink sink) {
  std::lock_guard lock(gMutex);
  NoticeSink old = std::move(gSink);
  gSink = std::move(sink);
  return old;
}

}  // namespace qvcom
