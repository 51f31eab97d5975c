#pragma once
// Per-thread error information: what a failing call leaves for its caller
// (source, description, the interface that failed) beside its result code.
#include <optional>

#include "compat/object/bstr.h"
#include "compat/object/guid.h"
#include "compat/object/unknown.h"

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

// Which of an object's interfaces leave error information on failure.
struct ISupportErrorInfo : IUnknown {
  static constexpr IID iid = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  using Base = IUnknown;
  // S_OK when failures of `iid` set it, S_FALSE otherwise.
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;
};

}  // namespace qvcom
