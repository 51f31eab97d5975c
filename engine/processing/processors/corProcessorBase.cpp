/*
 * Builds the data model of a run, puts it back to its defaults, and lets one run at a time hold
 * the engine. The constructor links the parts and ResetState fills them, so an engine is ready
 * only after both. A run is bracketed by BeginRun and EndRun, which share a mutex, a condition
 * variable and the Running flag.
 */
#include "engine/processing/processors/corProcessorBase.h"

#include <unistd.h>

#include <chrono>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// A name shared by every engine object of the process (and the transformer).
qvsync::NamedEvent ProcessEvent(std::u16string_view prefix) {
  // The process id ends the name, so process 4711 gets terminate_processing_4711 and another
  // process has events of its own.
  return qvsync::NamedEvent::Create(std::u16string(prefix) + qvtext::FormatIntU16(static_cast<std::int64_t>(getpid())));
}

struct RealValue {
  const char16_t* id;
  double value;
};

// The identity workplane and the tool along Z.
constexpr RealValue kResetValues[] = {
    {u"O1", 1}, {u"O2", 0}, {u"O3", 0}, {u"O4", 0}, {u"O5", 1}, {u"O6", 0}, {u"O7", 0}, {u"O8", 0},
    {u"O9", 1}, {u"XO", 0}, {u"YO", 0}, {u"ZO", 0}, {u"U1", 1}, {u"U2", 0}, {u"U3", 0}, {u"U4", 0},
    {u"U5", 1}, {u"U6", 0}, {u"U7", 0}, {u"U8", 0}, {u"U9", 1}, {u"UX", 0}, {u"UY", 0}, {u"UZ", 0},
};
constexpr RealValue kToolVectors[] = {
    {u"IT", 0}, {u"JT", 0}, {u"KT", 1}, {u"IF", 0}, {u"JF", 0}, {u"KF", 1},
};

// The default word format: flag word and width of format 0.
constexpr int kDefaultFormatFlags = 0x20A01;
constexpr int kDefaultFormatWidth = 9;

}  // namespace

corProcessorBase::corProcessorBase()
    : MessageLink(this), StopEvent(ProcessEvent(u"terminate_processing_")), EndEvent(ProcessEvent(u"end_processing_")) {
  auto* autoCoordCtrl = new corAutoCoordCtrl(&SharedData, MessageLink);
  autoCoordCtrl_ = autoCoordCtrl;
  // The register map comes first because the formats, blocks, output writer and pre-initialisation
  // storage are all built on it; it also takes ownership of the coordinate control, of which this
  // class keeps only a plain link.
  RegisterMap = utlSmartPtr<corRegisterMap>(
      new corRegisterMap(&SharedData, MessageLink, utlSmartPtr<corCoordCtrlLink>(autoCoordCtrl)));
  WordFormatMap = utlSmartPtr<corWordFormatMap>(new corWordFormatMap(RegisterMap, &SharedData, MessageLink));
  BlockMap = utlSmartPtr<corBlockMap>(new corBlockMap(RegisterMap, WordFormatMap, &SharedData, MessageLink));
  TableMap = utlSmartPtr<corTableMap>(new corTableMap());
  blockRunner_.SetBlockMap(BlockMap);
  OutputController =
      utlSmartPtr<corOutputWriter>(new corOutputWriter(RegisterMap, &blockRunner_, &SharedData, MessageLink));
  PreInitStorage = utlSmartPtr<corPreInitDataStorage>(new corPreInitDataStorage(RegisterMap, MessageLink));
}

std::u16string corProcessorBase::Utf16Of(std::string_view utf8) { return qvtext::Utf8ToUtf16(utf8); }

corProcessorBase::~corProcessorBase() {
  StopEvent.Close();
  EndEvent.Close();
  // In a destructor the virtual ReleaseScript resolves to this class's empty one, so a derived
  // class has to release its script before this point.
  ReleaseRunObjects();
}

void corProcessorBase::ResetState() {
  SharedData.DecimalSeparator.clear();
  SharedData.ExponentLetter.clear();
  SharedData.LineEnd.clear();
  SharedData.WordSeparator.clear();
  SharedData.TimeFormat.clear();
  SharedData.DateFormat.clear();
  SharedData.ScriptDispatch = nullptr;
  SharedData.Reset();

  RegisterMap->Reset();
  BlockMap->clear();
  BlockMap->CreateStandardBlocks();
  WordFormatMap->Clear();
  OutputController->Reset();
  TableMap->clear();

  ResetProcessEvents();
  Stopped = 0;
  ForgetRunFailed();
  StartSection = 0;
  CommandsTotal = 0;
  CommandsRead = 0;
  ProgressStep = 0;

  // Set after SharedData.Reset, so that these defaults stand whatever that call leaves behind.
  SharedData.DecimalSeparator = u".";
  SharedData.ExponentLetter = u"e";
  // Millimetres, not "the same as the input": an option file that names no
  // known linear unit gets millimetres.
  SharedData.Units = corLinearUnits::kMillimetres;

  WordFormatMap->AddFormat(kDefaultFormatFlags, kDefaultFormatWidth, u"0", 3, u"0", 3, 1, 1.0, 1.0);

  for (const RealValue& value : kResetValues) {
    const utlSafePointer<corRegBase> reg = RegisterMap->GetRegister(value.id);
    reg->SetReal(value.value, reg->GetDecimals(), 0);
  }
  corWPTransform& transform = *BlockMap->GetWPTransform();
  // The loop above must have stored the identity workplane before the transform reads the
  // registers.
  transform.ReadWorkplaneRegisters();
  transform.TransformMove(0);
  for (const RealValue& value : kToolVectors) {
    const utlSafePointer<corRegBase> reg = RegisterMap->GetRegister(value.id);
    reg->SetReal(value.value, reg->GetDecimals(), 0);
  }

  ToolList.Clear();
  ToolpathList.Clear();
}

void corProcessorBase::ResetProcessEvents() {
  StopEvent.Reset();
  EndEvent.Reset();
}

// ResetState does not call this, so a caller that wants both the defaults and the run's objects
// released needs both calls.
void corProcessorBase::ReleaseRunObjects() {
  CurrentCommand.clear();
  CurrentParam.clear();
  ReleaseScript();
  InputModel.Clear();
  ClearNesting();
  ModelDocument.reset();
}

// The caller passes its lock held. The wait gives it up while sleeping and holds it again on
// return, so Running is still 0 when the caller goes on. An idle engine returns at once, since the
// condition is tested before any sleep.
void corProcessorBase::WaitForOwnRun(std::unique_lock<std::mutex>& lock) {
  // This engine's own run: the end event is the whole process's and may
  // signal the end of another engine's run.
  if (runEnded_.wait_for(lock, std::chrono::milliseconds(kBusyWaitMs), [this] { return Running.load() == 0; })) return;
  Error(1, kAlreadyRunning, u"Postprocessing is already running");
  throw utlReportedError();
}

void corProcessorBase::WaitIfBusy() {
  std::unique_lock lock(runMutex_);
  WaitForOwnRun(lock);
}

void corProcessorBase::BeginRun() {
  std::unique_lock lock(runMutex_);
  WaitForOwnRun(lock);
  // Set under the same lock that saw Running at 0; releasing it in between would let a second
  // caller through.
  Running = 1;
}

void corProcessorBase::EndRun() {
  {
    // Changed under the mutex so that a waiter cannot miss it between testing the flag and falling
    // asleep.
    std::lock_guard lock(runMutex_);
    Running = 0;
  }
  // Called after the lock is released, so a woken waiter need not block on it again.
  runEnded_.notify_all();
  EndEvent.Set();
}

qvcom::HRESULT corProcessorBase::GetAttributeText(utlBstring& text, const qvxml::Node& node, std::u16string_view name) {
  if (node.IsNull()) return qvcom::E_POINTER;
  // S_OK does not tell a missing attribute from an empty one.
  text = utlBstring(node.GetAttribute(name));
  return qvcom::S_OK;
}
