#pragma once
// The option file's script during a run: the engine creates it at the start
// of every run with itself as the named item "core" (its methods and
// properties also global names), the blocks call its advanced functions
// through the shared settings, and the run's clean-up releases it. Errors
// that leave the script become engine messages, with the script's location
// for the first of them.
//
// A script is stopped when the engine is asked to stop (the stop check),
// and at its memory bound: ScriptLimits' default, or the value
// "ScriptMemoryLimit" (megabytes) under Software\Orvanta\Quorvel in the
// settings store.
//
// Used only on the thread of the run.
#include <functional>
#include <memory>

#include "compat/object/dispatch.h"
#include "compat/script/script_engine.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/scripting/corScriptDispatchCalls.h"

class corScriptHost final : public qvscript::ScriptSite {
 public:
  // The flags of "core": visible, source, global members, persistent.
  static constexpr std::uint32_t kCoreItemFlags = 0x4E;

  // The settings value of the memory bound, in megabytes.
  static constexpr std::u16string_view kSettingsKey = u"Software\\Orvanta\\Quorvel";
  static constexpr std::u16string_view kMemoryLimitValue = u"ScriptMemoryLimit";
  // The engine's number of "Processing has terminated".
  static constexpr int kProcessingTerminated = 75;
  // The engine's number of "The script stopped the run".
  static constexpr int kStoppedByScript = 115;

  // `stopRequested` (may be empty) tells whether the run has been asked to
  // stop; it is asked while the script runs, on the run's thread.
  corScriptHost(utlSafePointer<corInfoOutput> info, utlSafePointer<corSharedData> shared,
                std::function<bool()> stopRequested = {});
  ~corScriptHost();
  corScriptHost(const corScriptHost&) = delete;
  corScriptHost& operator=(const corScriptHost&) = delete;

  // Releases the script before, then runs `text` in the engine of
  // `language` (a language name, any case) with `core` as its named item,
  // and hands its functions to the blocks. A blank text needs no engine,
  // whatever its language: S_OK without a script. A language without an
  // engine here is error 34; errors of the script's global code go to
  // OnScriptError and do not fail the call. A negative result fails the run.
  qvcom::HRESULT CreateScriptEngine(const utlBstring& language, const utlBstring& text, qvcom::IDispatch* core);
  // Ends the script and takes it from the blocks; the references it held
  // (on "core" among them) are released. Asked for while script code runs
  // (the engine was called from the script), the script ends once that
  // code has returned, and its objects go at the next release; a creation
  // in hand then fails.
  void Release();
  bool HasScript() const { return engine_ != nullptr; }
  // True while the script's code is on the calling thread's stack: the
  // engine was called from its own script.
  bool IsRunning() const { return engine_ && engine_->IsRunning(); }

  // The script asked the engine to stop the run (Break): it stops before
  // its next instruction, and the run ends with an error naming the place.
  void StopAskedByScript();

  void OnScriptError(const qvscript::ScriptError& error) override;

 private:
  utlSafePointer<corInfoOutput> info_;
  utlSafePointer<corSharedData> shared_;
  std::unique_ptr<qvscript::ScriptEngine> engine_;
  std::unique_ptr<corScriptDispatchCalls> calls_;
  std::function<bool()> stopRequested_;
  bool releaseDeferred_ = false;
  // What the last script error was: one that an engine member reported
  // first, or a stop of the script.
  bool lastErrorFromCore_ = false;
  bool stopped_ = false;
  // Where the script asked to stop the run; not known when it did not.
  qvscript::ScriptEngine::Place stopAskedAt_;
  bool stopAsked_ = false;

  void ReportStopAskedByScript();
  // "Script location: ..." and "Script source: ...", localized.
  utlBstring LocationLines(std::uint32_t line, std::uint32_t column, const qvcom::Bstr& sourceLine);
};
