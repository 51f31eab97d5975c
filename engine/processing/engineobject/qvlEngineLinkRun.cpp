// Loading an option file and running a program model: the set-up, the run
// on the caller's thread or on a worker thread, and the clean-up after it.
#include "compat/xml/document_object.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::HRESULT;

namespace {

const char16_t* InputModeName(int mode) {
  switch (mode) {
    case qvlEngineLink::kAccessFull: return u"full";
    case qvlEngineLink::kAccessNone: return u"none";
    case qvlEngineLink::kAccessSimplified: return u"simplified";
    default: return nullptr;
  }
}

}  // namespace

HRESULT qvlEngineLink::SetOptionFile(qvcom::IUnknown* document, std::int32_t* access) {
  Clear();
  SetMessageCategory(kOptionFileReadingError);
  std::int32_t needed = corOptfileReader::kNone;
  // Taken before the guard, which counts this call as a change: after a
  // run's clean-up the state is as the reset leaves it, and resetting it
  // again would cost as much as the reading.
  const bool asReset = stateAsReset_;
  const HRESULT hr = Guard(Boundary::kFullClosingOutput, [&] {
    WaitIfRunning();
    engineState_ = kOpenForModification;
    CleanupAfterRun(asReset);
    std::optional<qvxml::Document> optionFile = qvxml::DocumentOf(document);
    if (!optionFile) Fail(65, u"Wrong pointer to XML-node");
    // The reader's paths name the option file's namespace by its usual prefix,
    // whatever prefixes the client's document was given.
    optionFile->SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'");
    OptionFileDocument = std::move(optionFile);
    optfileReader_.ResetAccessLevel();
    // Whatever the read filled in, the state is no longer as the reset left
    // it: a second read must reset it again.
    TouchState();
    needed = optfileReader_.Read(&*OptionFileDocument);
  });
  if (access) *access = needed;
  return hr;
}

HRESULT qvlEngineLink::SetParamExternally(const Bstr& registerId, const Bstr& value, std::int32_t* result) {
  Clear();
  SetMessageCategory(kAssertion);
  return Guard(Boundary::kFull, [&] {
    WaitIfRunning();
    PreInitStorage->Store(registerId, value);
    if (result) *result = 1;
  });
}

void qvlEngineLink::PrepareRun() {
  PreInitStorage->Apply();
  PreInitStorage->Clear();
  if (deltaPending_ != 0) BlockMap->GetWPTransform()->SetDeltaWorkplane(deltaWorkplane_, deltaPending_);
  // Back to the identity whether or not a workplane was pending.
  deltaWorkplane_.SetIdentity();
  deltaPending_ = 0;
}

void qvlEngineLink::SetRunDate() {
  if (RegisterMap->SetDateTimeRegisters() == 0) Message(kWarningKind, 3, u"Impossible to get system time");
}

HRESULT qvlEngineLink::ProcessFile(Variant* model, std::int32_t inputMode, std::int32_t* result) {
  Clear();
  const HRESULT hr = Guard(Boundary::kFullStateKept, [&] {
    WaitIfRunning();
    inputMode_ = inputMode;
    PrepareRun();
    const char16_t* modeName = InputModeName(inputMode);
    if (!modeName) {
      const utlBstring number = utlBstring::FromInt(inputMode);
      Fail(425, u"Unknown writer type : %1", number.c_str());
    }
    Message(kInformationKind, 1, u"Processing started (XML access: %1)", modeName);
    InputModel = model ? model->Dereferenced() : Variant();
    SetRunDate();
    engineState_ = kProcessing;
    StartRun();
  });
  if (result) *result = GetStoredCode();
  return hr;
}

void qvlEngineLink::StartRun() {
  // The running mark is taken here, before a worker starts, so that no
  // second run can slip in between.
  try {
    BeginRun();
  } catch (...) {
    refusedAsBusy_ = true;
    throw;
  }
  if (SharedData.ProcessingMode == corProcessingMode::kPreview || threading_ == 0) {
    RunProcessing();
    return;
  }
  // The previous worker has ended its run; let it finish its last release.
  worker_.Wait(-1);
  AddRef();  // the worker's own reference, released by the worker as its last act
  if (qvcom::Failed(worker_.Start([this] {
        RunProcessing();
        Release();
      }))) {
    Release();
    EndRun();
    ReportSystemError();
    throw utlReportedError();
  }
  workerStarted_ = true;
}

void qvlEngineLink::RunProcessing() {
  try {
    CreateScriptEngine(ScriptLanguage, ScriptText);
    if (inputMode_ == kAccessFull) corDocumentProcessor::Run(InputModel);
    else
      corStreamProcessor::Run();
    if (SharedData.ProcessingMode == corProcessingMode::kPreview) outputText_ = OutputController->GetText();
    // A stop's message reaches the clients as the stop kind decides.
    if (IsReported()) FireStoredError();
  } catch (...) {
    OutputController->CloseWithErrors();
    ReportCaughtError();
    FireStoredError();
  }
  engineState_ = kOpenForModification;
  CleanupAfterRun();
  EndRun();
}

void qvlEngineLink::CleanupAfterRun(bool stateAsReset) {
  ReleaseRunObjects();
  // Another engine of the process may have set the shared events since.
  if (stateAsReset) ResetProcessEvents();
  else
    ResetState();
  ReleaseCurrentNode();
  ResetStream();
  labels_.clear();
  labelCharacters_ = 0;
  stateAsReset_ = true;
}
