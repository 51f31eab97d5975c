#pragma once
// The engine's dual interface: what clients (the user-interface pages, the
// batch front end) and the option file's script call, by virtual table or
// by name. Every method answers a result code and gives its value through
// its last argument.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"
#include "compat/object/variant.h"
#include "engine/processing/services/corFormatPreviewSettings.h"

struct IqvlEngineLink : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{767F9FC0-A5F1-4CFC-B0AD-3FAAF6C04976}");
  using Base = qvcom::IDispatch;
  using HRESULT = qvcom::HRESULT;
  using Bstr = qvcom::Bstr;
  using Variant = qvcom::Variant;

  virtual HRESULT ParseBlock(const Bstr& command, Bstr* text) = 0;
  virtual HRESULT SetParamExternally(const Bstr& registerId, const Bstr& value, std::int32_t* result) = 0;
  virtual HRESULT SetMultiaxisTransformerPtr(Variant* transformer, std::int32_t* result) = 0;
  virtual HRESULT GetCoordinate(const Bstr& registerId, std::int32_t global, double* result) = 0;
  virtual HRESULT GetCoordinateForOutput(const Bstr& registerId, std::int32_t global, Bstr* result) = 0;
  virtual HRESULT get_LastMsgText(Bstr* text) = 0;
  virtual HRESULT LinkLocale(Variant* locale, std::int32_t table, std::int32_t* result) = 0;
  virtual HRESULT get_ProcessingMode(Bstr* mode) = 0;
  virtual HRESULT put_ProcessingMode(const Bstr& mode) = 0;
  virtual HRESULT get_CommandsRead(std::int32_t* count) = 0;
  virtual HRESULT get_Version(Bstr* version) = 0;
  // The 25 settings of a word format in the order of the format editor.
  using FormatPreviewSettings = corFormatPreviewSettings;
  virtual HRESULT FormatPreviewDefine(const FormatPreviewSettings& settings, std::int32_t* result) = 0;
  virtual HRESULT FormatPreviewGet(const Bstr& value, Bstr* formatted) = 0;
  virtual HRESULT GetCoreProgID(Bstr* progId) = 0;
  virtual HRESULT IsUpdated(const Bstr& registerId, std::int32_t* updated) = 0;
  virtual HRESULT SetUpdatedProperty(const Bstr& registerId, std::int32_t flag, std::int32_t* result) = 0;
  virtual HRESULT ParseBlockRaw(const Bstr& command, Bstr* text) = 0;
  virtual HRESULT SetParam(const Bstr& registerId, const Variant& value, std::int32_t outputMode,
                           std::int32_t* result) = 0;
  virtual HRESULT GetParam(const Bstr& registerId, std::int32_t rounding, Variant* value) = 0;
  virtual HRESULT get_node(qvcom::ComPtr<qvcom::IUnknown>* node) = 0;
  virtual HRESULT StandardResponse(const Bstr& command, Bstr* text) = 0;
  virtual HRESULT AdvancedResponse(const Bstr& command, Bstr* text) = 0;
  virtual HRESULT GetParamPrevValue(const Bstr& registerId, std::int32_t rounding, Variant* value) = 0;
  virtual HRESULT SetLabelValue(const Bstr& label, const Bstr& text) = 0;
  virtual HRESULT GetModulePath(Variant* path) = 0;
  // `document`: an object offering qvxml::IDocumentObject.
  virtual HRESULT SetOptionFile(qvcom::IUnknown* document, std::int32_t* access) = 0;
  // `model`: a document object (document walk), a stream, or an array of a
  // stream and a document object (stream processing).
  virtual HRESULT ProcessFile(Variant* model, std::int32_t inputMode, std::int32_t* result) = 0;
  virtual HRESULT SetNCFileExplicit(const Bstr& fileName) = 0;
  virtual HRESULT TerminateProcessing(std::int32_t timeoutMs) = 0;
  virtual HRESULT get_IsBusy(std::int32_t* busy) = 0;
  virtual HRESULT get_Threading(std::int32_t* threading) = 0;
  virtual HRESULT put_Threading(std::int32_t threading) = 0;
  virtual HRESULT get_Output(Bstr* text) = 0;
  virtual HRESULT get_CommandsTotal(std::int32_t* count) = 0;
  virtual HRESULT SetDeltaWorkplaneFile(const Bstr& fileName) = 0;
  virtual HRESULT SetDeltaWorkplaneDocument(Variant* document) = 0;
  virtual HRESULT UserError(const Bstr& text) = 0;
  virtual HRESULT UserWarning(const Bstr& text) = 0;
  virtual HRESULT get_xml(qvcom::ComPtr<qvcom::IDispatch>* document) = 0;
  virtual HRESULT get_BlockPreviewMsgText(Bstr* text) = 0;
  virtual HRESULT Break() = 0;
  virtual HRESULT PromptParam(const Bstr& registerId, const Variant& value) = 0;
  virtual HRESULT PreviewTable(qvcom::IUnknown* model) = 0;
  virtual HRESULT GetCurDate(const Bstr& format, Bstr* date) = 0;
  virtual HRESULT ResetMachineCoordinates(std::int32_t* isSuccessful) = 0;
  // The positioning planner's way for the command under way, one part of it
  // by name, and the option file's heights it plans with.
  virtual HRESULT PositioningWay(const Bstr& part, Variant* value) = 0;
  virtual HRESULT PositioningHeights(double clearance, double approach) = 0;
};
