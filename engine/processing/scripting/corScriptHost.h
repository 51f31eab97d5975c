#pragma once
// The option file's script during a run: the engine creates it at the start
// of every run with itself as the named item "core" (its methods and
// properties also global names), the blocks call its advanced functions
// through the shared settings, and the run's clean-up releases it. Errors
// that leave the script become engine messages, with the script's location
// for the first of them.
//
// Used only on the thread of the run.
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

  corScriptHost(utlSafePointer<corInfoOutput> info, utlSafePointer<corSharedData> shared);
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
  // (on "core" among them) are released.
  void Release();
  bool HasScript() const { return engine_ != nullptr; }

  void OnScriptError(const qvscript::ScriptError& error) override;

 private:
  utlSafePointer<corInfoOutput> info_;
  utlSafePointer<corSharedData> shared_;
  std::unique_ptr<qvscript::ScriptEngine> engine_;
  std::unique_ptr<corScriptDispatchCalls> calls_;
};
