/*
 * Sends commands and parameters to the engine as they come, or holds them back while later input
 * may still add parameters to them. StartCommand decides: a held command goes to a reusable slot
 * in memory or, past a size bound, to a spill store, and Flush replays them in order of arrival
 * and returns to direct sending. A held command is known by its position in that order, which
 * spilling leaves unchanged. Parameter names are turned into the engine's bindings once and looked
 * up afterwards. SetEngine must come before the first command is sent, and Reset starts a new run.
 */
#include "pathinput/trdStreamWriter.h"

#include <algorithm>

#include "compat/text/assign_text.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdNumbers.h"

namespace {

// The most values the engine takes in one call.
constexpr std::size_t kAtOnce = 16;

using qvcom::E_FAIL;
using qvcom::S_OK;

bool IsToolCommand(std::u16string_view code) { return code == corCode::kFirstToolLoad || code == corCode::kToolChange; }

// A two-letter code as one number, for a switch; 0 for any other code.
constexpr std::uint32_t TwoLetters(std::u16string_view code) {
  // For example, u"CC" gives 0x00430043. One 16-bit unit in each half keeps different codes apart.
  return code.size() == 2 ? (std::uint32_t{code[0]} << 16) | code[1] : 0;
}

std::u16string_view AttributeOf(const std::map<utlBstring, utlBstring>& attributes, const char16_t* name) {
  const auto found = attributes.find(utlBstring(name));
  return found == attributes.end() ? std::u16string_view() : std::u16string_view(found->second);
}

}  // namespace

void trdStreamWriter::SetEngine(IQVLEngineProcessing* engine) {
  engine_ = engine;
  // The engine object stays alive through `engine`.
  numbers_ = qvcom::QueryAs<IQVLEngineNumbers>(engine).Get();
  // The names stay bound here; the new engine binds them anew.
  engineParams_.clear();
  sentRecord_ = 0;
}

void trdStreamWriter::Check(HRESULT hr) const {
  if (hr != S_OK) throw utlReportedError(kEngineStopped);
}

// Runs when the first command is sent, not at Reset, so the root attributes can still be filled in
// until then. Anything but the exact text 1 counts as not multiaxis.
void trdStreamWriter::EnsureStarted() {
  if (started_) return;
  if (!engine_) throw utlReportedError(kEngineStopped);
  started_ = true;
  Check(engine_->StartProcessing(AttributeOf(rootAttributes, u"name"), AttributeOf(rootAttributes, u"units"),
                                 AttributeOf(rootAttributes, u"multiaxis") == u"1" ? 1 : 0));
}

void trdStreamWriter::EndOpenCommand() {
  if (!commandOpen_) return;
  Check(engine_->EndCommand(openCode_));
  commandOpen_ = false;
}

void trdStreamWriter::BeginDirect(std::u16string_view code) {
  EnsureStarted();
  EndOpenCommand();
  // EndOpenCommand needs the old code, so it is replaced only afterwards. An empty code is begun
  // but not counted as open, so no end follows it.
  KeepOpenCode(code);
  commandOpen_ = !code.empty();
  SendRecord(Record());
  Check(engine_->BeginCommand(code));
}

// In the spill store the record number travels as the command's first parameter; zero or below is
// not written.
void trdStreamWriter::SpillRecord(std::int32_t record) {
  if (record > 0) spill_.AddText(utlRecordParam, utlBstring::FromInt(record));
}

// Undoes SpillRecord. A command stored with record number 120 and then two parameters gives 120
// and sets first to 1, so that callers skip it; without a record number both are 0.
std::int32_t trdStreamWriter::SpilledRecord(const utlSpilledCommand& command, std::size_t& first) const {
  first = 0;
  if (command.count == 0 || spill_.NameOf(command.params[0].name) != utlRecordParam) return 0;
  first = 1;
  return utlRecordNumber(command.params[0].text);
}

std::size_t trdStreamWriter::Buffer(std::u16string_view code) {
  // The bound is checked only before a new command, so the parameters of the current one may pass
  // it. Once spilling, new commands go to the store until the replay.
  if (!spilling_ && memoryBytes_ > memoryBound_) SpillBuffer();
  if (spilling_) {
    spill_.BeginCommand(code);
    SpillRecord(Record());
    return spilled_++;
  }
  // Slots left from an earlier replay are filled again, which reuses their storage. The three side
  // vectors grow together with the command stack and share its indexes.
  if (live_ < size()) {
    (*this)[live_].name.assign(code.data(), code.size());
    liveParams_[live_] = 0;
    liveRecords_[live_] = Record();
  } else {
    PushCommand(utlBstring(code));
    liveParams_.push_back(0);
    liveRecords_.push_back(Record());
    liveBound_.emplace_back();
  }
  memoryBytes_ += utlCommandSpill::CommandBytes(code.size());
  // One of the two counts is zero at any time, since spilling empties the memory and lasts until
  // the replay.
  return spilled_ + live_++;
}

void trdStreamWriter::BufferParam(std::size_t command, std::u16string_view name, std::u16string_view value,
                                  const double* real) {
  if (IsSpillingCommand(command)) {
    spill_.AddText(name, value);
    return;
  }
  // An older command of the store takes no more parameters there; those for, say, position 40 of
  // 100 wait here until the replay.
  if (command < spilled_) {
    lateParams_.push_back({command, utlBstring(name), utlBstring(value)});
    return;
  }
  const std::size_t at = command - spilled_;
  utlCommandParams& params = (*this)[at].params;
  std::vector<BoundParam>& bound = liveBound_[at];
  std::size_t& count = liveParams_[at];
  // A real keeps its number only: its text is made if the replay needs it.
  if (real) value = {};
  // Entries past the count are left from an earlier command and are overwritten; liveParams_ alone
  // tells how many are valid.
  if (count < params.size()) {
    params[count].first.assign(name.data(), name.size());
    params[count].second.assign(value.data(), value.size());
  } else {
    params.emplace_back(utlBstring(name), utlBstring(value));
  }
  const BoundParam entry{BindName(name), real != nullptr, real ? *real : 0.0};
  if (count < bound.size()) bound[count] = entry;
  else
    bound.push_back(entry);
  ++count;
  memoryBytes_ += utlCommandSpill::ParamBytes(name.size(), value.size());
}

void trdStreamWriter::SpillBuffer() {
  for (std::size_t i = 0; i < live_; ++i) {
    const utlCommandParams& params = (*this)[i].params;
    const std::vector<BoundParam>& bound = liveBound_[i];
    spill_.BeginCommand((*this)[i].name);
    SpillRecord(liveRecords_[i]);
    for (std::size_t p = 0; p < liveParams_[i]; ++p) {
      if (bound[p].isReal) spill_.AddReal(params[p].first, bound[p].real);
      else
        spill_.AddText(params[p].first, params[p].second);
    }
    spill_.EndCommand();
  }
  // Positions stay true: command 7 in memory becomes command 7 of the store, so lastToolpath_ and
  // its like need no change.
  spilled_ += live_;
  live_ = 0;
  memoryBytes_ = 0;
  spilling_ = true;
  // What the commands held in memory is given back: the engine may hold them
  // again while they come.
  utlCommandStack::Clear();
  // These must be emptied along with the stack: Buffer compares live_ with the stack's size only,
  // and would otherwise push to the wrong index.
  liveParams_.clear();
  liveRecords_.clear();
  liveBound_.clear();
}

void trdStreamWriter::SendCommand(std::size_t command, const utlBstring& name, const utlCommandParams& params,
                                  std::size_t count) {
  SendRecord(liveRecords_[command]);
  Check(engine_->BeginCommand(name));
  const std::vector<BoundParam>& bound = liveBound_[command];
  for (std::size_t p = 0; p < count; ++p) {
    // Under the binding of its name, a real as its number: the engine takes
    // both as it takes the name with the value's text.
    const std::int32_t binding = numbers_ ? EngineParam(bound[p].name) : kNameless;
    if (binding != kNameless) {
      Check(bound[p].isReal ? numbers_->AddRealParam(binding, bound[p].real)
                            : numbers_->AddTextParam(binding, params[p].second));
    } else if (bound[p].isReal) {
      // BufferParam kept an empty text for a real, so its text is made here.
      trdNumberBuffer text;
      Check(engine_->AddParam(params[p].first, trdRealText(bound[p].real, text)));
    } else {
      Check(engine_->AddParam(params[p].first, params[p].second));
    }
  }
  Check(engine_->EndCommand(name));
}

// Caches the engine binding for each name number of the store, so a name goes through BindName
// once per replay. The table grows as further names are read.
std::int32_t trdStreamWriter::SpilledBinding(std::uint32_t name) {
  if (spilledBindings_.size() <= name) spilledBindings_.resize(spill_.NamesRead(), kUnbound);
  std::int32_t& binding = spilledBindings_[name];
  if (binding == kUnbound) binding = EngineParam(BindName(spill_.NameOf(name)));
  return binding;
}

// Works as SendCommand does, but takes the record number out of the parameters and adds the late
// ones, from lateFrom up to but without lateTo, at the end. They arrived after the stored ones, so
// the order of arrival is kept.
void trdStreamWriter::SendSpilled(const utlSpilledCommand& command, std::size_t lateFrom, std::size_t lateTo) {
  const utlBstring& name = spill_.NameOf(command.name);
  std::size_t first = 0;
  SendRecord(SpilledRecord(command, first));
  Check(engine_->BeginCommand(name));
  for (std::size_t p = first; p < command.count; ++p) {
    const utlSpilledParam& param = command.params[p];
    const std::int32_t binding = numbers_ ? SpilledBinding(param.name) : kNameless;
    if (binding != kNameless) {
      // Under the binding of its name, a real as its number: the engine
      // takes both as it takes the name with the value's text.
      Check(param.isReal ? numbers_->AddRealParam(binding, param.real) : numbers_->AddTextParam(binding, param.text));
    } else if (param.isReal) {
      trdNumberBuffer text;
      Check(engine_->AddParam(spill_.NameOf(param.name), trdRealText(param.real, text)));
    } else {
      Check(engine_->AddParam(spill_.NameOf(param.name), param.text));
    }
  }
  for (std::size_t late = lateFrom; late < lateTo; ++late)
    Check(engine_->AddParam(lateParams_[late].name, lateParams_[late].value));
  Check(engine_->EndCommand(name));
}

// Merges two sequences in command order: the store, read from front to back, and the late
// parameters. Late entries for commands 4, 2, 4 are sorted to 2, 4, 4, and the stable sort keeps
// the two for 4 in their order of arrival. With nothing spilled it only resets the state.
void trdStreamWriter::ReplaySpilled() {
  // Each spilled command with the parameters given to it after it went.
  std::stable_sort(lateParams_.begin(), lateParams_.end(),
                   [](const LateParam& a, const LateParam& b) { return a.command < b.command; });
  spilledBindings_.clear();
  std::size_t late = 0;
  for (std::size_t i = 0; i < spilled_; ++i) {
    // A command that cannot be read back ends the run, because going on would leave commands out
    // of the program.
    if (!spill_.Next(spilledCommand_)) {
      if (messages_)
        messages_->Error(1, 1, u"Internal error: %1",
                         u"the buffered commands cannot be read back from their temporary file");
      throw utlReportedError();
    }
    const std::size_t lateFrom = late;
    while (late < lateParams_.size() && lateParams_[late].command == i) ++late;
    // A data command that received nothing carries nothing for the engine.
    std::size_t first = 0;
    // A stored record number does not count as a parameter: first is then 1, and a count of 1
    // means empty.
    SpilledRecord(spilledCommand_, first);
    if (spilledCommand_.count == first && late == lateFrom &&
        spill_.NameOf(spilledCommand_.name) == corCode::kMovementKind)
      continue;
    SendSpilled(spilledCommand_, lateFrom, late);
  }
  spilled_ = 0;
  spilling_ = false;
  lateParams_.clear();
  spill_.Clear();
}

void trdStreamWriter::ReplayBuffer() {
  EnsureStarted();
  // The spilled commands are the oldest; once the buffer spilled, none
  // stays in memory.
  ReplaySpilled();
  for (std::size_t i = 0; i < live_; ++i) {
    const utlStoredCommand& command = (*this)[i];
    const std::size_t count = liveParams_[i];
    // A data command that received nothing carries nothing for the engine.
    if (count == 0 && command.name == corCode::kMovementKind) continue;
    SendCommand(i, command.name, command.params, count);
  }
  live_ = 0;
  memoryBytes_ = 0;
}

// Positions start again at 0 after a replay, so an old one would name some other command.
void trdStreamWriter::ForgetReferences() {
  lastProgramStart_ = lastToolpath_ = lastToolCommand_ = lastCycle_ = kNone;
  movesSeen_ = workplaneSeen_ = false;
}

void trdStreamWriter::Flush() {
  // A command sent directly may still be open when buffering begins; it must end before the first
  // held one starts.
  EndOpenCommand();
  ReplayBuffer();
  // Every buffered command has gone out: a later target finds none of them.
  ForgetReferences();
  buffering_ = false;
}

bool trdStreamWriter::BuffersFrom(std::u16string_view code) {
  return corCommandCatalogue::Has(code, corCommandTrait::kHeldByStreamWriter);
}

// Returns whether a command was open before this one. The callers pass that to the engine in place
// of a separate EndCommand call.
bool trdStreamWriter::OpenDirect(std::u16string_view code) {
  const bool wasOpen = commandOpen_;
  KeepOpenCode(code);
  commandOpen_ = true;
  return wasOpen;
}

// The short way needs a name the engine has already bound. The checks come before OpenDirect, so
// the base writer's way starts from an unchanged state.
trdStreamWriter::HRESULT trdStreamWriter::StartCommandWithString(std::u16string_view code, std::int32_t name,
                                                                 std::u16string_view value) {
  const std::int32_t param = KnownEngineParam(name);
  if (!PassesDirect(code) || param == kUnbound || param == kNameless)
    return trdXMLWriterBase::StartCommandWithString(code, name, value);
  SendRecord(Record());
  Check(numbers_->NextCommandWithText(OpenDirect(code) ? 1 : 0, code, param, value));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::StartCommandWithReals(std::u16string_view code, const std::int32_t* names,
                                                                const double* values, std::size_t count) {
  // Up to 16 values go in one call. One name without a binding sends the whole command the base
  // writer's way, before anything has reached the engine.
  if (!PassesDirect(code) || count > kAtOnce)
    return trdXMLWriterBase::StartCommandWithReals(code, names, values, count);
  std::int32_t params[kAtOnce];
  for (std::size_t i = 0; i < count; ++i) {
    params[i] = KnownEngineParam(names[i]);
    if (params[i] == kUnbound || params[i] == kNameless)
      return trdXMLWriterBase::StartCommandWithReals(code, names, values, count);
  }
  SendRecord(Record());
  Check(
      numbers_->NextCommandWithReals(OpenDirect(code) ? 1 : 0, code, params, values, static_cast<std::int32_t>(count)));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::StartCommand(std::u16string_view code) {
  // A toolpath is held until the moves start and the workplane were both seen, in either order.
  // The flush waits for the next command, so the second of them can still receive its parameters.
  if (lastToolpath_ != kNone && movesSeen_ && workplaneSeen_) Flush();

  switch (TwoLetters(code)) {
    // The position is kept so that later parameters can name this command as their target, until a
    // new one of its kind or a flush.
    case TwoLetters(corCode::kProgramStart):
    case TwoLetters(corCode::kToolpathStart):
      (code == corCode::kProgramStart ? lastProgramStart_ : lastToolpath_) = Buffer(code);
      buffering_ = true;
      movesSeen_ = workplaneSeen_ = false;
      return S_OK;
    case TwoLetters(corCode::kFirstToolLoad):
    case TwoLetters(corCode::kToolChange):
      lastToolCommand_ = Buffer(code);
      buffering_ = true;
      return S_OK;
    case TwoLetters(corCode::kCycleSettings):
      Buffer(code);
      buffering_ = true;
      return S_OK;
    // The end of a cycle completes it, so all that is held goes out at once, this command
    // included.
    case TwoLetters(corCode::kCycleEnd):
      Buffer(code);
      Flush();
      return S_OK;
    default: break;
  }
  // A cycle command starts buffering by itself; the codes after this branch are held only if
  // buffering is already on.
  if (IsCycleCode(code)) {
    lastCycle_ = Buffer(code);
    buffering_ = true;
  } else if (buffering_) {
    Buffer(code);
    if (code == corCode::kMovesStart) movesSeen_ = true;
    else if (code == corCode::kWorkplane)
      workplaneSeen_ = true;
  } else {
    BeginDirect(code);
  }
  return S_OK;
}

std::size_t trdStreamWriter::TargetCommand(std::u16string_view target) const {
  if (target == corCode::kProgramStart) return lastProgramStart_;
  if (IsToolCommand(target)) return lastToolCommand_;
  if (IsCycleCode(target)) return lastCycle_;
  if (target == corCode::kToolpathStart) return lastToolpath_;
  return kNone;
}

trdStreamWriter::HRESULT trdStreamWriter::AddTypedParameter(std::u16string_view name, std::u16string_view value, int,
                                                            std::u16string_view target) {
  if (name.empty()) return E_FAIL;
  if (!buffering_) {
    // The command open in the engine takes it, whatever the target.
    if (engine_ && started_) Check(engine_->AddParam(name, value));
    return S_OK;
  }
  const std::size_t command = ParamCommand(target);
  if (command != kNone) BufferParam(command, name, value);
  return S_OK;
}

// An empty target means the newest held command: with five held, position 4. The last check turns
// a position outside the buffer into kNone.
std::size_t trdStreamWriter::ParamCommand(std::u16string_view target) const {
  const std::size_t buffered = spilled_ + live_;
  const std::size_t command = target.empty() ? (buffered != 0u ? buffered - 1 : kNone) : TargetCommand(target);
  return command < buffered ? command : kNone;
}

// Fills the table entry of one name; numbers_ must be set. With 3 entries, name 5 enlarges the
// table to 6 and leaves 3 and 4 unbound. An empty name is marked nameless without asking the
// engine.
std::int32_t trdStreamWriter::BindEngineParam(std::int32_t name) {
  const auto at = static_cast<std::size_t>(name);
  if (at >= engineParams_.size()) engineParams_.resize(at + 1, kUnbound);
  if (BoundName(name).empty()) return engineParams_[at] = kNameless;
  std::int32_t param = -1;
  Check(numbers_->BindParam(BoundName(name), &param));
  return engineParams_[at] = param;
}

trdStreamWriter::HRESULT trdStreamWriter::AddReal(std::u16string_view name, double value, std::u16string_view target) {
  if (buffering_) {
    if (name.empty()) return trdXMLWriterBase::AddReal(name, value, target);
    const std::size_t command = ParamCommand(target);
    // The command open in the spill store keeps it as its number; one in
    // memory its text and its number.
    if (IsSpillingCommand(command)) {
      spill_.AddReal(name, value);
    } else if (command != kNone && command >= spilled_) {
      BufferParam(command, name, {}, &value);
    } else {
      return trdXMLWriterBase::AddReal(name, value, target);
    }
    return S_OK;
  }
  if (!TakesNumbers() || name.empty()) return trdXMLWriterBase::AddReal(name, value, target);
  // The command open in the engine takes it, whatever the target.
  Check(numbers_->AddRealParam(EngineParam(BindName(name)), value));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::AddString(std::u16string_view name, std::u16string_view value,
                                                    std::u16string_view target) {
  if (!TakesNumbers() || name.empty()) return trdXMLWriterBase::AddString(name, value, target);
  Check(numbers_->AddTextParam(EngineParam(BindName(name)), value));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::AddBoundReals(const std::int32_t* names, const double* values,
                                                        std::size_t count) {
  // More values than a point has go one by one.
  if (!TakesNumbers() || count > kAtOnce) return trdXMLWriterBase::AddBoundReals(names, values, count);
  std::int32_t params[kAtOnce];
  // All bindings are found before the single call, so a nameless one hands over the whole group
  // while none of it has been sent.
  for (std::size_t i = 0; i < count; ++i) {
    params[i] = EngineParam(names[i]);
    // A nameless parameter is refused as AddReal refuses it.
    if (params[i] == kNameless) return trdXMLWriterBase::AddBoundReals(names, values, count);
  }
  Check(numbers_->AddRealParams(params, values, static_cast<std::int32_t>(count)));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::AddBoundString(std::int32_t name, std::u16string_view value) {
  if (!TakesNumbers()) return trdXMLWriterBase::AddBoundString(name, value);
  const std::int32_t param = EngineParam(name);
  if (param == kNameless) return trdXMLWriterBase::AddBoundString(name, value);
  Check(numbers_->AddTextParam(param, value));
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::CancelCommand() {
  // While buffering, the command withdrawn is the buffered one, not the
  // command still open in the engine, which must get its end.
  if (!buffering_) commandOpen_ = false;
  return S_OK;
}

trdStreamWriter::HRESULT trdStreamWriter::EndProgram() {
  // Flush starts the engine if no command did, so even an empty program gets its start before its
  // end.
  Flush();
  Check(engine_->EndProcessing());
  return S_OK;
}

// The engine and its bindings stay, but StartProcessing is called again when the next run first
// sends. Slots in memory are kept and only counted as empty.
trdStreamWriter::HRESULT trdStreamWriter::Reset() {
  trdXMLWriterBase::Reset();
  live_ = 0;
  spilled_ = 0;
  spilling_ = false;
  lateParams_.clear();
  spill_.Clear();
  memoryBytes_ = 0;
  sentRecord_ = 0;
  commandOpen_ = false;
  started_ = false;
  buffering_ = false;
  ForgetReferences();
  return S_OK;
}
