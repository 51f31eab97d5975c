#pragma once
// A second internal interface of the engine beside IQVLEngineProcessing, for
// a caller in the same process: a parameter of the open command given under
// a binding of its name instead of by the name, and a real as a number
// instead of as its "%.20g" text. The caller binds a parameter name once and
// then hands over values under the binding; the engine stores each as
// IQVLEngineProcessing::AddParam would store the name with the value's text.
//
// Reached by querying the engine object; called through the virtual table
// only. A caller that does not find it uses AddParam.
#include <cstdint>
#include <string_view>

#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/unknown.h"

struct IQVLEngineNumbers : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{6A1F3C52-2E8B-4D07-9C45-8B1D2F7E3A90}");
  using Base = qvcom::IUnknown;

  // The binding of a parameter name, valid for the engine's lifetime (the
  // same name gives the same binding). Creates no register.
  virtual qvcom::HRESULT BindParam(std::u16string_view name, std::int32_t* param) = 0;
  // One real parameter of the open command, as AddParam with the value's
  // "%.20g" text; answers as AddParam does.
  virtual qvcom::HRESULT AddRealParam(std::int32_t param, double value) = 0;
  // AddRealParam of each binding with its value, in order, in one call (a
  // point's coordinates); stops at the first that fails, answering as it.
  virtual qvcom::HRESULT AddRealParams(const std::int32_t* params, const double* values, std::int32_t count) = 0;
  // One parameter of the open command, as AddParam with the bound name and
  // this text; answers as AddParam does.
  virtual qvcom::HRESULT AddTextParam(std::int32_t param, std::u16string_view value) = 0;
  // The calls that pass one command of a move, in one: EndCommand of the
  // open command when `endOpen` is non-zero, BeginCommand of `code`, then
  // AddTextParam of the binding with `value`; stops at the first that fails,
  // answering as it.
  virtual qvcom::HRESULT NextCommandWithText(std::int32_t endOpen, std::u16string_view code, std::int32_t param,
                                             std::u16string_view value) = 0;
  // The same with AddRealParams of the bindings and values.
  virtual qvcom::HRESULT NextCommandWithReals(std::int32_t endOpen, std::u16string_view code,
                                              const std::int32_t* params, const double* values, std::int32_t count) = 0;
  // The CLDATA record (its sequence number) that the commands begun from now
  // on came from, for the messages that name it; 0: none known.
  virtual qvcom::HRESULT BeginRecord(std::int32_t record) = 0;
};
