/*
 * Streams commands to the engine, either at once or through a buffer that is replayed in order.
 * StartCommand picks the route from the code and the buffering flag, and AddTypedParameter follows
 * the same flag. Targets resolve through remembered buffer indices, which hold until the next
 * flush or reset. Engine answers pass through Check, whose exception cuts a run short, so Reset
 * has to come before the next run.
 */
#include "pathinput/trdXMLWriterSAXBase.h"

namespace {

using qvcom::E_FAIL;
using qvcom::S_OK;

bool IsToolCommand(std::u16string_view code) { return code == u"LF" || code == u"LT"; }

// A missing attribute reads as an empty view, so a run without multiaxis starts with 0.
std::u16string_view AttributeOf(const std::map<utlBstring, utlBstring>& attributes, const char16_t* name) {
  const auto found = attributes.find(utlBstring(name));
  return found == attributes.end() ? std::u16string_view() : std::u16string_view(found->second);
}

}  // namespace

void trdXMLWriterSAXBase::Check(HRESULT hr) const {
  if (hr != S_OK) throw kEngineStopped;
}

void trdXMLWriterSAXBase::EnsureStarted() {
  if (started_) return;
  if (!engine_) throw kEngineStopped;
  // Set before the call, so that a start the engine refuses is not sent a second time before
  // Reset.
  started_ = true;
  Check(engine_->StartProcessing(AttributeOf(rootAttributes, u"name"), AttributeOf(rootAttributes, u"units"),
                                 AttributeOf(rootAttributes, u"multiaxis") == u"1" ? 1 : 0));
}

void trdXMLWriterSAXBase::EndOpenCommand() {
  if (openCode_.empty()) return;
  Check(engine_->EndCommand(openCode_));
  openCode_.clear();
}

void trdXMLWriterSAXBase::BeginDirect(std::u16string_view code) {
  EnsureStarted();
  // Commands do not nest in the engine: the end of the previous one goes out before the next
  // begin.
  EndOpenCommand();
  openCode_.assign(code.data(), code.size());
  Check(engine_->BeginCommand(code));
}

// An index returned here stays valid while more commands are added, since the buffer grows at its
// end. liveParams_ grows in step with the stack, so one index serves both. After a flush of 5
// commands live_ is 0, and the next 5 calls reuse entries 0 to 4.
std::size_t trdXMLWriterSAXBase::Buffer(std::u16string_view code) {
  if (live_ < size()) {
    (*this)[live_].name.assign(code.data(), code.size());
    // The old parameters stay in the entry; the zero count hides them from the replay.
    liveParams_[live_] = 0;
  } else {
    PushCommand(utlBstring(code));
    liveParams_.push_back(0);
  }
  return live_++;
}

void trdXMLWriterSAXBase::BufferParam(std::size_t command, std::u16string_view name, std::u16string_view value) {
  utlCommandParams& params = (*this)[command].params;
  std::size_t& count = liveParams_[command];
  if (count < params.size()) {
    params[count].first.assign(name.data(), name.size());
    params[count].second.assign(value.data(), value.size());
  } else {
    // Here count equals the size of the list, so the new entry lands at index count.
    params.emplace_back(utlBstring(name), utlBstring(value));
  }
  ++count;
}

void trdXMLWriterSAXBase::ReplayBuffer() {
  EnsureStarted();
  for (std::size_t i = 0; i < live_; ++i) {
    const utlStoredCommand& command = (*this)[i];
    const std::size_t count = liveParams_[i];
    // A data command that received nothing carries nothing for the engine.
    if (count == 0 && command.name == u"DT") continue;
    Check(engine_->BeginCommand(command.name));
    for (std::size_t p = 0; p < count; ++p) Check(engine_->AddParam(command.params[p].first, command.params[p].second));
    Check(engine_->EndCommand(command.name));
  }
  live_ = 0;
}

void trdXMLWriterSAXBase::ForgetReferences() {
  lastProgramStart_ = lastToolpath_ = lastToolCommand_ = lastCycle_ = kNone;
  movesSeen_ = workplaneSeen_ = false;
}

void trdXMLWriterSAXBase::Flush() {
  // The open command was begun before buffering started, so its end must go out ahead of the
  // buffered commands.
  EndOpenCommand();
  ReplayBuffer();
  // Every buffered command has gone out: a later target finds none of them.
  ForgetReferences();
  buffering_ = false;
}

trdXMLWriterSAXBase::HRESULT trdXMLWriterSAXBase::StartCommand(std::u16string_view code) {
  // Tested before the new command is stored, so that the later of MS and OW still collects its own
  // parameters. With PS TP OW MS LM the flush comes at LM, which then goes straight to the engine.
  if (lastToolpath_ != kNone && movesSeen_ && workplaneSeen_) Flush();

  if (code == u"PS" || code == u"TP") {
    (code == u"PS" ? lastProgramStart_ : lastToolpath_) = Buffer(code);
    buffering_ = true;
    // A new PS or TP starts the wait again; an MS or OW seen before it does not count.
    movesSeen_ = workplaneSeen_ = false;
  } else if (IsToolCommand(code)) {
    lastToolCommand_ = Buffer(code);
    buffering_ = true;
  } else if (code == u"SY") {
    // SY starts buffering but is no target, so its index is not kept.
    Buffer(code);
    buffering_ = true;
  } else if (IsCycleCode(code)) {
    lastCycle_ = Buffer(code);
    buffering_ = true;
  } else if (code == u"EY") {
    Buffer(code);
    Flush();
  } else if (buffering_) {
    Buffer(code);
    if (code == u"MS") movesSeen_ = true;
    else if (code == u"OW") workplaneSeen_ = true;
  } else {
    BeginDirect(code);
  }
  return S_OK;
}

// LF and LT share one reference, and so do the cycle codes: after LF and then LT, the target LF
// yields the LT. A kind not buffered since the last flush yields kNone.
std::size_t trdXMLWriterSAXBase::TargetCommand(std::u16string_view target) const {
  if (target == u"PS") return lastProgramStart_;
  if (IsToolCommand(target)) return lastToolCommand_;
  if (IsCycleCode(target)) return lastCycle_;
  if (target == u"TP") return lastToolpath_;
  return kNone;
}

trdXMLWriterSAXBase::HRESULT trdXMLWriterSAXBase::AddTypedParameter(std::u16string_view name,
                                                                    std::u16string_view value, int,
                                                                    std::u16string_view target) {
  if (name.empty()) return E_FAIL;
  if (!buffering_) {
    // The command open in the engine takes it, whatever the target.
    if (engine_ && started_) Check(engine_->AddParam(name, value));
    return S_OK;
  }
  // With an empty buffer live_ - 1 would wrap to the largest value, which is kNone, and the test
  // below drops the parameter. A target that does not resolve is dropped the same way, still with
  // S_OK.
  const std::size_t command = target.empty() ? live_ - 1 : TargetCommand(target);
  if (command != kNone && command < live_) BufferParam(command, name, value);
  return S_OK;
}

trdXMLWriterSAXBase::HRESULT trdXMLWriterSAXBase::CancelCommand() {
  // While buffering, the command withdrawn is the buffered one, not the
  // command still open in the engine, which must get its end.
  if (!buffering_) openCode_.clear();
  return S_OK;
}

trdXMLWriterSAXBase::HRESULT trdXMLWriterSAXBase::EndProgram() {
  // Even an empty program gets its start here, because the replay calls EnsureStarted before it
  // looks at the buffer.
  Flush();
  Check(engine_->EndProcessing());
  return S_OK;
}

trdXMLWriterSAXBase::HRESULT trdXMLWriterSAXBase::Reset() {
  trdXMLWriterBase::Reset();
  // A run stopped by an exception can leave buffered commands and an open code behind; they must
  // not leak into the next run.
  live_ = 0;
  openCode_.clear();
  started_ = false;
  buffering_ = false;
  ForgetReferences();
  return S_OK;
}
