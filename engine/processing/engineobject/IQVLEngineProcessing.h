#pragma once
// The engine's fed interface: the toolpath input hands the engine one
// program command by command, without building the program model first. It
// reaches the interface by querying the engine object it was given. The
// interface is internal: called through the virtual table only, never by name.
//
// Calling order: SetXmlModel (optional), StartProcessing, then per command
// BeginCommand, AddParam for each parameter in order, EndCommand; then
// EndProcessing, or AbortProcessing when the caller stops early. Every method
// answers the engine's stored result; a caller stops feeding at the first
// answer other than S_OK and calls AbortProcessing.
//
// Texts are borrowed for the call only (as an [in] string is): the engine
// copies what it keeps, so a caller may pass views of its own buffers.
#include <cstdint>
#include <string_view>

#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/unknown.h"

struct IQVLEngineProcessing : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{0D36DD5C-B7F9-41A6-8FBB-EE734062EE01}");
  using Base = qvcom::IUnknown;

  // Starts a run; `multiaxis` is non-zero for a multi-axis program.
  virtual qvcom::HRESULT StartProcessing(std::u16string_view programName, std::u16string_view units,
                                         std::int32_t multiaxis) = 0;
  // The normal end of the run.
  virtual qvcom::HRESULT EndProcessing() = 0;
  // Opens a command.
  virtual qvcom::HRESULT BeginCommand(std::u16string_view code) = 0;
  // Closes the open command and processes it (the code is not used).
  virtual qvcom::HRESULT EndCommand(std::u16string_view code) = 0;
  // One parameter of the open command.
  virtual qvcom::HRESULT AddParam(std::u16string_view name, std::u16string_view value) = 0;
  // Ends the run after a failure or a stop.
  virtual qvcom::HRESULT AbortProcessing() = 0;
  // Hands over the input's program model: an object offering
  // qvxml::IDocumentObject (compat/xml/document_object.h). Anything else, or
  // null, leaves the engine without a model.
  virtual qvcom::HRESULT SetXmlModel(qvcom::IUnknown* model) = 0;
};
