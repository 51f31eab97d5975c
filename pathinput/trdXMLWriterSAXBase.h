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
// An engine call that answers anything but S_OK raises the integer 777: the
// engine asked to stop.
//
// The buffer's storage (commands, parameter lists, their texts) is kept
// between flushes and runs, so that steady streaming allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/util/utlCommandStack.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"
#include "pathinput/trdXMLWriterBase.h"

class trdXMLWriterSAXBase : public trdXMLWriterBase, private utlCommandStack {
 public:
  // What the writer raises when the engine asks to stop.
  static constexpr int kEngineStopped = 777;

  trdXMLWriterSAXBase() = default;
  ~trdXMLWriterSAXBase() override = default;

  // The engine of the next runs (not owned; the caller keeps it alive).
  void SetEngine(IQVLEngineProcessing* engine) { engine_ = engine; }

  HRESULT StartCommand(std::u16string_view code) override;
  // Forgets the open command, so that no end is sent for it; a buffered
  // command stays in the buffer (and the open one keeps its end). Always 0.
  HRESULT CancelCommand() override;
  HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                            std::u16string_view target) override;
  // Ends the open command, flushes the buffer and ends the processing.
  HRESULT EndProgram() override;
  HRESULT Reset() override;

  // Commands waiting in the buffer, for tests.
  std::size_t BufferedCount() const { return live_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Raises kEngineStopped for any answer but S_OK.
  void Check(HRESULT hr) const;
  void EnsureStarted();
  void EndOpenCommand();
  void BeginDirect(std::u16string_view code);
  // Appends a command to the buffer (reusing a kept entry); its index.
  std::size_t Buffer(std::u16string_view code);
  void BufferParam(std::size_t command, std::u16string_view name, std::u16string_view value);
  // Sends every buffered command (begin, parameters, end) and empties the buffer.
  void ReplayBuffer();
  // Ends the open command, starts processing if needed and replays.
  void Flush();
  void ForgetReferences();
  // The buffered command a target names, or kNone.
  std::size_t TargetCommand(std::u16string_view target) const;

  IQVLEngineProcessing* engine_ = nullptr;
  utlBstring openCode_;  // begun in the engine and not yet ended; empty: none
  bool started_ = false;
  bool buffering_ = false;
  bool movesSeen_ = false;
  bool workplaneSeen_ = false;
  // Commands in use at the front of the stack; the entries after them are
  // kept for reuse, as are the parameter entries past each live count.
  std::size_t live_ = 0;
  std::vector<std::size_t> liveParams_;
  std::size_t lastProgramStart_ = kNone;
  std::size_t lastToolpath_ = kNone;
  std::size_t lastToolCommand_ = kNone;
  std::size_t lastCycle_ = kNone;
};
