#pragma once
// Per-thread error information: what a failing call leaves for its caller
// (source, description, the interface that failed) beside its result code.
#include <optional>

#include "compat/object/bstr.h"
#include "compat/object/guid.h"

namespace qvcom {

struct ErrorInfo {
  Bstr source;
  Bstr description;
  IID iid;
  CLSID clsid;
  Bstr helpFile;
  std::uint32_t helpContext = 0;
};

// Replaces the calling thread's error information.
void SetErrorInfo(ErrorInfo info);
// Takes the calling thread's error information, leaving none.
std::optional<ErrorInfo> TakeErrorInfo();
// Reads it without taking it.
std::optional<ErrorInfo> PeekErrorInfo();
void ClearErrorInfo();

}  // namespace qvcom
