/*
 * Finds a script function by name in the scope object, then calls it by the id found and turns the
 * outcome into a code, a text and a string mark. Both steps need the scope: without one the lookup
 * finds nothing and the call fails with E_UNEXPECTED.
 */
#include "engine/processing/scripting/corScriptDispatchCalls.h"

#include <vector>

#include "compat/script/script_engine.h"

corScriptDispatchCalls::corScriptDispatchCalls(qvcom::ComPtr<qvcom::IDispatch> scope) : scope_(std::move(scope)) {}

std::int32_t corScriptDispatchCalls::FindFunction(const utlBstring& name) {
  qvcom::DISPID id = kNoFunction;
  if (!scope_ || qvcom::Failed(scope_->GetIDOfName(name, &id))) return kNoFunction;
  return id;
}

corScriptCallResult corScriptDispatchCalls::CallFunction(std::int32_t id, std::span<const qvcom::Variant> args) {
  corScriptCallResult result;
  if (!scope_) {
    result.code = qvcom::E_UNEXPECTED;
    result.text = qvscript::DescriptionOfResult(result.code);
    return result;
  }
  // The call may change its arguments; the caller's stay as they are.
  std::vector<qvcom::Variant> arguments(args.begin(), args.end());
  qvcom::Variant value;
  qvcom::ExcepInfo excep;
  result.code = scope_->Invoke(id, qvcom::DISPATCH_METHOD, arguments, &value, &excep);
  if (qvcom::Failed(result.code)) {
    result.text = excep.description.IsEmpty() ? utlBstring(qvscript::DescriptionOfResult(result.code))
                                              : utlBstring(excep.description);
    return result;
  }
  // Only a string result fills the text: a function returning 5 succeeds with isString false and
  // an empty text.
  result.isString = value.Type() == qvcom::VT_BSTR;
  if (result.isString) result.text = value.StringValue();
  return result;
}
