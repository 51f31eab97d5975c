/*
 * Keeps at most one error record per thread in a thread-local optional, so these functions need no
 * lock.
 */
#include "compat/object/errorinfo.h"

namespace qvcom {
namespace {
thread_local std::optional<ErrorInfo> tCurrent;
}

void SetErrorInfo(ErrorInfo info) { tCurrent = std::move(info); }

std::optional<ErrorInfo> TakeErrorInfo() {
  std::optional<ErrorInfo> out = std::move(tCurrent);
  // Moving from an optional leaves it engaged, so without this reset a second take would return a
  // hollow record instead of nothing.
  tCurrent.reset();
  return out;
}

std::optional<ErrorInfo> PeekErrorInfo() { return tCurrent; }

void ClearErrorInfo() { tCurrent.reset(); }

}  // namespace qvcom
