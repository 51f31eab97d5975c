// Loading an option file and running a program model.
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::E_NOTIMPL;
using qvcom::HRESULT;

HRESULT qvlEngineLink::SetParamExternally(const Bstr&, const Bstr&, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::SetOptionFile(qvcom::IUnknown*, std::int32_t*) { return E_NOTIMPL; }
HRESULT qvlEngineLink::ProcessFile(Variant*, std::int32_t, std::int32_t*) { return E_NOTIMPL; }

void qvlEngineLink::ResetState() {
  stopEvent_.Reset();
  endEvent_.Reset();
  commandsRead_ = 0;
  commandsTotal_ = 0;
}

void qvlEngineLink::CleanupAfterRun() { ResetState(); }
