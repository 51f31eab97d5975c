// The engine's services for its clients: word-format and table previews,
// delta workplanes, the date text and the machine's reset.
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::HRESULT;

// Works on the same formatPreview_ that FormatPreviewGet passes on, so a format defined here
// carries over to later previews.
HRESULT qvlEngineLink::FormatPreviewDefine(const FormatPreviewSettings& settings, std::int32_t* result) {
  Clear();
  const HRESULT hr = Guard(Boundary::kReporting, [&] {
    WaitIfRunning();
    services_.FormatPreviewDefine(settings, formatPreview_, engineState_);
  });
  // Read after Guard has returned, so the code of a failed call reaches the client too.
  if (result) *result = GetStoredCode();
  return hr;
}

HRESULT qvlEngineLink::FormatPreviewGet(const Bstr& value, Bstr* formatted) {
  Clear();
  return Guard(Boundary::kReporting, [&] {
    WaitIfRunning();
    const utlBstring text = services_.FormatPreviewGet(value, formatPreview_, engineState_);
    // Skipped when the service throws: the client's string then stays as it was.
    if (formatted) *formatted = text.ToBstr();
  });
}

HRESULT qvlEngineLink::PreviewTable(qvcom::IUnknown* model) {
  Clear();
  const HRESULT hr = Guard(Boundary::kFullStateKept, [&] {
    WaitIfRunning();
    outputText_ = services_.PreviewTable(model);
  });
  // Every failure becomes the one code 0xFFFFFFFF, while success codes pass unchanged.
  return qvcom::Failed(hr) ? qvcom::MakeResult(0xFFFFFFFFu) : hr;
}

HRESULT qvlEngineLink::SetDeltaWorkplaneFile(const Bstr& fileName) {
  Clear();
  return Guard(Boundary::kFull, [&] {
    RefuseFromScript();
    // The workplane waits here until PrepareRun applies it, if deltaPending_ is not 0, and then
    // clears both, so it serves one run.
    services_.ReadDeltaWorkplaneFile(fileName, deltaWorkplane_, deltaPending_);
  });
}

HRESULT qvlEngineLink::SetDeltaWorkplaneDocument(Variant* document) {
  Clear();
  return Guard(Boundary::kFull, [&] {
    RefuseFromScript();
    // A null pointer is read as an empty Variant.
    services_.ReadDeltaWorkplaneDocument(document ? *document : Variant(), deltaWorkplane_, deltaPending_);
  });
}

HRESULT qvlEngineLink::GetCurDate(const Bstr& format, Bstr* date) {
  // Checked by hand, as this method uses neither Clear nor Guard.
  if (!date) return qvcom::E_POINTER;
  *date = services_.GetCurDate(format).ToBstr();
  return qvcom::S_OK;
}

HRESULT qvlEngineLink::ResetMachineCoordinates(std::int32_t* isSuccessful) {
  std::int32_t ok = 0;
  const HRESULT hr = Guard(Boundary::kFullStateKept, [&] { ok = services_.ResetMachineCoordinates(); });
  if (isSuccessful) *isSuccessful = qvcom::Failed(hr) ? 0 : ok;
  // S_OK even after a failure, which shows as 0 in isSuccessful.
  return qvcom::S_OK;
}
