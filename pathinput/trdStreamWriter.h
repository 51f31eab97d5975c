#pragma once
// The stream writer: sends the program model to the engine command by
// command through the engine's fed interface, without building a document.
//
// The start of a toolpath needs values that come later: parameters that
// records add to PS, TP, the tool command or a cycle command after further
// commands were started. So from a PS, TP, tool change, SY or cycle command
// on, commands are buffered, and parameters addressed to those commands go
// into them. The buffer is flushed when a TP is buffered and both a
// workplane (OW) and the start of a run of moves (MS) have followed it, and
// replayed at the end of a drilling cycle (EY). Outside buffering every
// command goes to the engine as it comes, and every parameter to the
// command open in the engine.
//
// Nothing is lost or reordered on a normal end: the start of processing goes
// out once, before the first command, and EndProgram flushes what is still
// buffered before the end of processing. A run that stops early sends
// neither: the caller aborts the engine's run instead.
//
// An engine call that answers anything but S_OK raises
// utlReportedError(kEngineStopped): the engine asked to stop.
//
// The buffer's storage (commands, parameter lists, their texts) is kept
// between flushes and runs, so that steady streaming allocates nothing.
// When the buffer holds more than kMemoryBound, its commands go to a spill
// store (a temporary file) that keeps the order, and so does every command
// buffered after them until the replay, with its values as they came (a real
// as its number). A parameter that later names a spilled command as its
// target joins that command at the replay, after the parameters it had, as
// it would in memory. So a program whose commands wait to its end still
// runs in bounded memory.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compat/text/assign_text.h"
#include "engine/foundation/util/utlCommandSpill.h"
#include "engine/foundation/util/utlCommandStack.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlRecordNumber.h"
#include "engine/processing/engineobject/IQVLEngineNumbers.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"
#include "pathinput/trdXMLWriterBase.h"

class trdStreamWriter : public trdXMLWriterBase, private utlCommandStack {
 public:
  // What the writer raises when the engine asks to stop.
  static constexpr int kEngineStopped = 777;
  // About how many bytes of commands the buffer keeps in memory.
  static constexpr std::size_t kMemoryBound = 6u << 20;

  trdStreamWriter() = default;
  ~trdStreamWriter() override = default;

  // The engine of the next runs (not owned; the caller keeps it alive).
  void SetEngine(IQVLEngineProcessing* engine);
  // Where a spill store that cannot be read back is reported (not owned).
  void SetMessages(utlInfoOutput* messages) { messages_ = messages; }
  // The bound of the commands kept in memory, for tests.
  void SetMemoryBound(std::size_t bytes) { memoryBound_ = bytes; }

  HRESULT StartCommand(std::u16string_view code) override;
  // Forgets the open command, so that no end is sent for it; a buffered
  // command stays in the buffer (and the open one keeps its end). Always 0.
  HRESULT CancelCommand() override;
  HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                            std::u16string_view target) override;
  // Outside buffering, to an engine that takes numbers, the value goes as a
  // number under the binding of its name; into the spill store as a number;
  // otherwise as its text.
  HRESULT AddReal(std::u16string_view name, double value, std::u16string_view target) override;
  // A text outside buffering goes under the engine's binding of its name.
  HRESULT AddString(std::u16string_view name, std::u16string_view value, std::u16string_view target) override;
  // Outside buffering, to an engine that takes numbers, the values go in one
  // call under the engine's bindings of the names; otherwise as AddReal.
  HRESULT AddBoundReals(const std::int32_t* names, const double* values, std::size_t count) override;
  HRESULT AddBoundString(std::int32_t name, std::u16string_view value) override;
  // Outside buffering, to an engine that takes numbers and has bound the
  // names already, the end of the open command, the new one and its values
  // go in one call; otherwise as StartCommand and AddBoundString or
  // AddBoundReals.
  HRESULT StartCommandWithString(std::u16string_view code, std::int32_t name, std::u16string_view value) override;
  HRESULT StartCommandWithReals(std::u16string_view code, const std::int32_t* names, const double* values,
                                std::size_t count) override;
  // Ends the open command, flushes the buffer and ends the processing.
  HRESULT EndProgram() override;
  HRESULT Reset() override;

  // Commands waiting in the buffer, in memory or spilled, for tests.
  std::size_t BufferedCount() const { return spilled_ + live_; }
  std::size_t SpilledCount() const { return spilled_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Raises kEngineStopped for any answer but S_OK.
  void Check(HRESULT hr) const;
  // Tells an engine that takes numbers the record of the commands it begins
  // next, when that changed.
  void SendRecord(std::int32_t record) {
    if (numbers_ && record != sentRecord_) {
      Check(numbers_->BeginRecord(record));
      sentRecord_ = record;
    }
  }
  // A spilled command keeps its record as a first parameter
  // (utlRecordParam), which no record writes; the replay sends it as the
  // record.
  // The record of a spilled command (0: none), and so the index of its
  // first real parameter.
  std::int32_t SpilledRecord(const utlSpilledCommand& command, std::size_t& first) const;
  void SpillRecord(std::int32_t record);
  void EnsureStarted();
  void EndOpenCommand();
  void BeginDirect(std::u16string_view code);
  // Whether StartCommand of the code would start (or keep) buffering.
  static bool BuffersFrom(std::u16string_view code);
  // Whether a command of this code goes straight to the engine as it comes,
  // with its values as numbers: what the combined calls need.
  bool PassesDirect(std::u16string_view code) const {
    return TakesNumbers() && lastToolpath_ == kNone && !code.empty() && !BuffersFrom(code);
  }
  // Keeps the code begun in the engine in openCode_: mostly two letters,
  // copied in place.
  void KeepOpenCode(std::u16string_view code) {
    if (code.size() == 2 && openCode_.size() == 2) {
      openCode_[0] = code[0];
      openCode_[1] = code[1];
    } else {
      qvtext::AssignText(openCode_, code);
    }
  }
  // Marks the code as begun in the engine (the open command's end included
  // in the call that begins it); whether a command was open before.
  bool OpenDirect(std::u16string_view code);
  // The engine's binding of a bound name already asked for, or kUnbound.
  std::int32_t KnownEngineParam(std::int32_t name) const {
    const auto at = static_cast<std::size_t>(name);
    return at < engineParams_.size() ? engineParams_[at] : kUnbound;
  }
  // Appends a command to the buffer (reusing a kept entry), or past the
  // bound to the spill store; its index among the commands buffered since
  // the last replay.
  std::size_t Buffer(std::u16string_view code);
  // `real`, when given, is the number of a real parameter: the buffer keeps
  // it in place of the text, which is made at the replay only for an engine
  // that does not take the number.
  void BufferParam(std::size_t command, std::u16string_view name, std::u16string_view value,
                   const double* real = nullptr);
  // The buffered command a parameter with this target joins, or kNone.
  std::size_t ParamCommand(std::u16string_view target) const;
  // Whether `command` is the one open in the spill store.
  bool IsSpillingCommand(std::size_t command) const { return command + 1 == spilled_ && spill_.IsCommandOpen(); }
  // Every command in memory goes to the spill store, and the commands after them too.
  void SpillBuffer();
  // Sends every buffered command (begin, parameters, end) and empties the buffer.
  void ReplayBuffer();
  void ReplaySpilled();
  void SendCommand(std::size_t command, const utlBstring& name, const utlCommandParams& params, std::size_t count);
  // A spilled command with the parameters given to it after it went.
  void SendSpilled(const utlSpilledCommand& command, std::size_t lateFrom, std::size_t lateTo);
  // The engine's binding of a name that the spill store numbered.
  std::int32_t SpilledBinding(std::uint32_t name);
  // Ends the open command, starts processing if needed and replays.
  void Flush();
  void ForgetReferences();
  // The buffered command a target names, or kNone.
  std::size_t TargetCommand(std::u16string_view target) const;

  // Whether values go to the engine as numbers under bindings now.
  bool TakesNumbers() const { return !buffering_ && (numbers_ != nullptr) && started_; }
  // The engine's binding of a bound name (asked for at its first value);
  // kNameless for the empty name, which the engine is never given.
  std::int32_t EngineParam(std::int32_t name) {
    const auto at = static_cast<std::size_t>(name);
    return at < engineParams_.size() && engineParams_[at] != kUnbound ? engineParams_[at] : BindEngineParam(name);
  }
  std::int32_t BindEngineParam(std::int32_t name);

  IQVLEngineProcessing* engine_ = nullptr;
  IQVLEngineNumbers* numbers_ = nullptr;  // the same engine's numbers, when it takes them (not owned)
  // Marks beside the engine's bindings, which count from 0.
  static constexpr std::int32_t kUnbound = INT32_MIN;
  static constexpr std::int32_t kNameless = INT32_MIN + 1;
  std::vector<std::int32_t> engineParams_;  // by bound name; kUnbound until asked for
  // The code begun in the engine and not yet ended, when commandOpen_ (kept
  // after the end, so that the next code of its length is copied over it).
  utlBstring openCode_;
  bool commandOpen_ = false;
  bool started_ = false;
  bool buffering_ = false;
  bool movesSeen_ = false;
  bool workplaneSeen_ = false;
  // Commands in use at the front of the stack; the entries after them are
  // kept for reuse, as are the parameter entries past each live count. The
  // commands in memory follow the `spilled_` ones in the spill store; once
  // the buffer has spilled, every command until the replay goes there
  // (the last one open in the store, taking its parameters).
  std::size_t live_ = 0;
  std::vector<std::size_t> liveParams_;
  std::vector<std::int32_t> liveRecords_;  // each live command's record
  std::int32_t sentRecord_ = 0;            // the last record sent to the engine
  // Beside each live command's parameters: the bound name and, for a real,
  // the number (its text in the stack left empty), which go to an engine
  // that takes numbers as such at the replay.
  struct BoundParam {
    std::int32_t name;
    bool isReal;
    double real;
  };
  std::vector<std::vector<BoundParam>> liveBound_;
  std::size_t spilled_ = 0;
  bool spilling_ = false;
  utlCommandSpill spill_;
  // Parameters given to spilled commands, in the order given.
  struct LateParam {
    std::size_t command;
    utlBstring name, value;
  };
  std::vector<LateParam> lateParams_;
  std::size_t memoryBytes_ = 0;  // an estimate of what the commands in memory take
  std::size_t memoryBound_ = kMemoryBound;
  utlInfoOutput* messages_ = nullptr;
  utlSpilledCommand spilledCommand_;           // one read back, its storage reused
  std::vector<std::int32_t> spilledBindings_;  // by the store's name number; -1: not yet bound
  std::size_t lastProgramStart_ = kNone;
  std::size_t lastToolpath_ = kNone;
  std::size_t lastToolCommand_ = kNone;
  std::size_t lastCycle_ = kNone;
};
