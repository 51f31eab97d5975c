#pragma once
// The batch program's automation interface: a CAM system sets the option
// file, the input and the output, and runs the post-processor through it.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"

struct IQuorvelProcessor : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{49DD0D2E-B935-4E9C-AAB1-31222C72F0A5}");
  using Base = qvcom::IDispatch;

  virtual qvcom::HRESULT Hello() = 0;
  virtual qvcom::HRESULT get_OptionFile(qvcom::Bstr* path) = 0;
  virtual qvcom::HRESULT put_OptionFile(qvcom::Bstr path) = 0;
  virtual qvcom::HRESULT get_SourceFile(qvcom::Bstr* path) = 0;
  virtual qvcom::HRESULT put_SourceFile(qvcom::Bstr path) = 0;
  virtual qvcom::HRESULT get_OutputFile(qvcom::Bstr* path) = 0;
  virtual qvcom::HRESULT put_OutputFile(qvcom::Bstr path) = 0;
  // `callback` (may be null) answers IQuorvelProcessorCallback; `result`
  // receives 0, or the negative error code of the run.
  virtual qvcom::HRESULT Process(qvcom::IUnknown* callback, std::int32_t* result) = 0;
  virtual qvcom::HRESULT put_SourceFileDocument(qvcom::IDispatch* document) = 0;
  virtual qvcom::HRESULT get_Async(std::int32_t* async) = 0;
  virtual qvcom::HRESULT put_Async(std::int32_t async) = 0;
  virtual qvcom::HRESULT Terminate(std::int32_t timeoutMs) = 0;
  virtual qvcom::HRESULT put_DeltaWPFile(qvcom::Bstr path) = 0;
  virtual qvcom::HRESULT put_DeltaWPDocument(qvcom::IDispatch* document) = 0;
  virtual qvcom::HRESULT get_ProductVersion(qvcom::Bstr* version) = 0;
};
