#pragma once
// The engine's message output. Every error and message filed while the
// engine processes carries where it stands: the toolpath and the chain of
// commands whose blocks are executing. The nesting stack of those commands
// also lets a block refuse a command that nests itself.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compat/text/assign_text.h"
#include "engine/foundation/registers/corProcessingMode.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"

struct ImxsTrsLink;

// One executing command. The same code may stand twice, once with each flag.
struct corNestingEntry {
  utlBstring code;
  std::int32_t allowAdvanced = 0;  // 1: the block may answer through its advanced script function
};

class corInfoOutput : public utlInfoOutput {
 public:
  corInfoOutput() = default;
  ~corInfoOutput() override = default;

  // Empties the toolpath name and the script's location lines, clears the
  // script-error mark, then the base Clear; the nesting stack stays.
  int Clear() override;
  // Errors filed without the error flag get the context; preview mode files
  // every error with the flag.
  void Error(int isError, int number, const char16_t* format, const char16_t* a1 = nullptr,
             const char16_t* a2 = nullptr, const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
             const char16_t* a5 = nullptr, const char16_t* a6 = nullptr, const char16_t* a7 = nullptr) override;
  void Message(int kind, int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
               const char16_t* a3 = nullptr, const char16_t* a4 = nullptr, const char16_t* a5 = nullptr,
               const char16_t* a6 = nullptr, const char16_t* a7 = nullptr) override;
  // The engine object answers its own mode.
  virtual corProcessingMode GetProcessingMode() { return corProcessingMode::kNormal; }

  // "\nToolpath: <name>; Commands: %br(A)% --> %br(B)%", each part only when
  // there is something to name, then a line with the script's location lines
  // when there are some; empty when there is nothing.
  utlBstring ContextText();

  // Where the script error in hand happened ("Script location: ..." and
  // "Script source: ..."); only the first script error after a clearing
  // names its place, and the mark tells the later ones.
  void SetScriptLocation(const utlBstring& lines) { scriptLocation_ = lines; }
  void ClearScriptLocation() { scriptLocation_.clear(); }
  const utlBstring& ScriptLocation() const { return scriptLocation_; }
  bool IsScriptErrorMarked() const { return scriptErrorMark_; }
  void MarkScriptError() { scriptErrorMark_ = true; }
  // An error of the run in hand that was shown (fired) before the run's end,
  // which goes on: its file is still closed as failed. Cleared with the run
  // state, not by a method's prologue.
  void MarkRunFailed() { runFailed_ = true; }
  bool RunFailed() const { return runFailed_; }
  void ForgetRunFailed() { runFailed_ = false; }
  // Fires the stored error of a run that goes on to its end (the script's
  // own global code failed): the run's completion comes at that end, not
  // with this error, so that a client takes it for no end of the run.
  void FireStoredErrorOfRunGoingOn() {
    runGoesOn_ = true;
    FireStoredError();
    runGoesOn_ = false;
  }
  bool RunGoesOnAfterError() const { return runGoesOn_; }

  // A failing engine call from the script throws into it, and the script
  // may catch that: its error is set aside, not left stored. When an error
  // with the same text leaves the script, it was not caught and comes back
  // (true); any other error leaving the script drops it.
  void SetAsideScriptCallError() { scriptCallError_ = utlInfoOutput::TakeStored(); }
  bool PutBackScriptCallError(const utlBstring& description);
  void ForgetScriptCallError() { scriptCallError_.reset(); }

  // 1 when the same code with the same flag is already executing (the stack
  // is then unchanged), otherwise pushes it and returns 0.
  int PushCommand(const utlBstring& code, std::int32_t allowAdvanced) {
    // The outermost command, the common case: nothing to compare with, and
    // its place is kept from before.
    if (depth_ == 0 && !nesting_.empty()) {
      FillEntry(nesting_[depth_++], code, allowAdvanced);
      return 0;
    }
    return PushNestedCommand(code, allowAdvanced);
  }
  void PopCommand() {
    if (depth_ != 0) --depth_;
  }
  // The innermost executing command; empty when none is executing.
  utlBstring TopCommand() const;
  unsigned NestingDepth() const { return static_cast<unsigned>(depth_); }
  // Index 0 is the outermost command; an index past the end gives an empty entry.
  const corNestingEntry& NestingEntry(unsigned index) const;
  void ClearNesting() { depth_ = 0; }
  // Back to `depth` commands, those a failed call from the script left open.
  void RestoreNesting(unsigned depth) {
    if (depth_ > depth) depth_ = depth;
  }

  // Files the transformer's last message as an engine error numbered by the
  // low ten bits of the failing code; preview mode files it with the error
  // flag. An axis limit also names the CLDATA record of the command being
  // run, when it is known, so that the user finds the move at fault.
  void ReportTransformerMessage(ImxsTrsLink* transformer, int isError, int code) override;
  // The CLDATA record (its sequence number) of the command being run; 0
  // when the input gave none (a program model written by other means).
  void SetCommandRecord(std::int32_t record) { commandRecord_ = record; }
  std::int32_t CommandRecord() const { return commandRecord_; }
  // At the end of a COM method: a stop by Break goes out as a completion,
  // any other stored error to the error hook, once.
  void FireStoredError();

  void SetToolpathName(const utlBstring& name) { toolpathName_ = name; }
  const utlBstring& GetToolpathName() const { return toolpathName_; }
  // Written by the client's thread when it asks to stop, read after the job ended.
  void SetTerminateIsError(bool isError) { terminateIsError_.store(isError ? 1 : 0); }
  bool GetTerminateIsError() const { return terminateIsError_.load() != 0; }

  // The engine's number of "Processing has terminated".
  static constexpr int kProcessingTerminated = 75;

 private:
  // The executing commands: the first depth_ entries, outermost first.
  std::span<const corNestingEntry> Nesting() const { return {nesting_.data(), depth_}; }
  // PushCommand inside other commands, or the first time.
  int PushNestedCommand(const utlBstring& code, std::int32_t allowAdvanced);
  // A place left by a pop is reused with the room its text had.
  static void FillEntry(corNestingEntry& entry, const utlBstring& code, std::int32_t allowAdvanced) {
    qvtext::AssignText(entry.code, code);
    entry.allowAdvanced = allowAdvanced;
  }
  std::vector<corNestingEntry> nesting_;
  std::size_t depth_ = 0;
  utlBstring toolpathName_;
  utlBstring scriptLocation_;
  bool scriptErrorMark_ = false;
  bool runFailed_ = false;
  bool runGoesOn_ = false;
  std::int32_t commandRecord_ = 0;
  std::optional<StoredMessage> scriptCallError_;
  std::atomic<std::int32_t> terminateIsError_{0};
};
