#include "compat/script/activex.h"

#include "compat/script/heap.h"
#include "compat/script/host_objects.h"
#include "compat/script/script_errors.h"
#include "compat/script/script_text.h"
#include "compat/text/unicode.h"

namespace qvscript::detail {
namespace {

// What JScript answers for a program id that names no object it may create.
constexpr std::u16string_view kCannotCreate = u"Automation server can't create object";
constexpr qvcom::HRESULT kCannotCreateCode = qvcom::MakeResult(0x800A01ADu);

// Creates the object and pushes it, or pushes the error; true on success.
bool CreateAndPush(duk_context* ctx) {
  Heap& heap = Heap::Of(ctx);
  Heap::BoundScope host_code(heap, Heap::BoundScope::kHostCode);
  const std::u16string prog_id = duk_is_string(ctx, 0) && !duk_is_symbol(ctx, 0) ? TextAt(ctx, 0) : std::u16string();
  ObjectFactory factory;
  for (const auto& [name, registered] : heap.factories)
    if (qvtext::EqualsIgnoreAsciiCase(name, prog_id)) factory = registered;
  if (!factory) {
    PushScriptError(ctx, kCannotCreate, kCannotCreateCode);
    return false;
  }
  qvcom::ComPtr<qvcom::IDispatch> object;
  qvcom::HRESULT hr = qvcom::E_UNEXPECTED;
  try {
    hr = factory(&object);
  } catch (...) {
    hr = qvcom::E_UNEXPECTED;
  }
  if (qvcom::Succeeded(hr) && !object) {
    PushScriptError(ctx, kCannotCreate, kCannotCreateCode);
    return false;
  }
  if (qvcom::Failed(hr)) {
    PushMemberError(ctx, hr, {});
    return false;
  }
  PushHostObject(heap, object.Get());
  return true;
}

duk_ret_t ActiveXObject(duk_context* ctx) {
  if (!CreateAndPush(ctx)) (void)duk_throw(ctx);
  return 1;  // with `new`, the object returned replaces the one made for it
}

}  // namespace

void InstallActiveXObject(duk_context* ctx) {
  duk_push_c_function(ctx, ActiveXObject, 1);
  duk_put_global_string(ctx, "ActiveXObject");
}

}  // namespace qvscript::detail
