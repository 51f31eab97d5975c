#pragma once
// The interface a client of the automation object implements to hear of a
// run without connecting to its events. The results are ignored.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/unknown.h"

struct IQuorvelProcessorCallback : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{9CBDD974-7974-45E5-802C-2463CF880BC1}");
  using Base = qvcom::IUnknown;

  // `stage`: 0 when the translator reports, 1 when the engine does.
  virtual qvcom::HRESULT OnProgress(std::int32_t step, std::int32_t total, std::int32_t stage) = 0;
  // `errorCode`: 0 after a clean run, negative after an error.
  virtual qvcom::HRESULT OnCompleted(std::int32_t step, std::int32_t total, std::int32_t stage,
                                     std::int32_t errorCode) = 0;
  virtual qvcom::HRESULT OnError(std::int32_t errorCode, qvcom::Bstr description, std::int32_t stage) = 0;
};
