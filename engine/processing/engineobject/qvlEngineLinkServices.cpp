// The client and script services of the engine that are not built yet:
// each answers E_NOTIMPL until its body lands here.
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::E_NOTIMPL;
using qvcom::HRESULT;

HRESULT qvlEngineLink::ParseBlock(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::GetCoordinate(const Bstr&, std::int32_t, double*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::GetCoordinateForOutput(const Bstr&, std::int32_t, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::FormatPreviewDefine(const FormatPreviewSettings&, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::FormatPreviewGet(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::IsUpdated(const Bstr&, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetUpdatedProperty(const Bstr&, std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::ParseBlockRaw(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetParam(const Bstr&, const Variant&, std::int32_t, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::GetParam(const Bstr&, std::int32_t, Variant*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::get_node(qvcom::ComPtr<qvcom::IUnknown>*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::StandardResponse(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::AdvancedResponse(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::GetParamPrevValue(const Bstr&, std::int32_t, Variant*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetLabelValue(const Bstr&, const Bstr&) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetDeltaWorkplaneFile(const Bstr&) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetDeltaWorkplaneDocument(Variant*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::UserError(const Bstr&) { return E_NOTIMPL; }
HRESULT qvlEngineLink::UserWarning(const Bstr&) { return E_NOTIMPL; }
HRESULT qvlEngineLink::get_xml(qvcom::ComPtr<qvcom::IDispatch>*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::get_BlockPreviewMsgText(Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::PromptParam(const Bstr&, const Variant&) { return E_NOTIMPL; }
HRESULT qvlEngineLink::PreviewTable(qvcom::IUnknown*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::GetCurDate(const Bstr&, Bstr*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::ResetMachineCoordinates(std::int32_t*) { return E_NOTIMPL; }
