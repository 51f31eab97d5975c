#pragma once
// The script-call interface over the scope object of a script (what
// qvscript::ScriptEngine::GetScriptDispatch gives): a function is found by
// its name, as the script writes it, and called as a method.
#include "compat/object/dispatch.h"
#include "engine/processing/scripting/corScriptCalls.h"

class corScriptDispatchCalls : public corScriptCalls {
 public:
  explicit corScriptDispatchCalls(qvcom::ComPtr<qvcom::IDispatch> scope);

  std::int32_t FindFunction(const utlBstring& name) override;
  // A failure's text is the error's description, or the text of its code
  // when it came without one. An error that leaves the script has already
  // been reported to the script's site.
  corScriptCallResult CallFunction(std::int32_t id, std::span<const qvcom::Variant> args) override;

 private:
  qvcom::ComPtr<qvcom::IDispatch> scope_;
};
