// The fed processing interface: a run that the toolpath input drives
// command by command.
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::E_NOTIMPL;
using qvcom::HRESULT;

HRESULT qvlEngineLink::StartProcessing(std::u16string_view, std::u16string_view, std::int32_t) { return E_NOTIMPL; }
HRESULT qvlEngineLink::EndProcessing() { return E_NOTIMPL; }
HRESULT qvlEngineLink::BeginCommand(std::u16string_view) { return E_NOTIMPL; }
HRESULT qvlEngineLink::EndCommand(std::u16string_view) { return E_NOTIMPL; }
HRESULT qvlEngineLink::AddParam(std::u16string_view, std::u16string_view) { return E_NOTIMPL; }
HRESULT qvlEngineLink::AbortProcessing() { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetXmlModel(qvcom::IUnknown*) { return E_NOTIMPL; }
