/*
 * Lets the host hold script values as IDispatch objects: a wrapper stores only a slot number and
 * pushes the kept value onto the Duktape stack anew for each call. Both dispatch methods pass
 * Enter first, hold a Heap::Entry while they work, touch properties inside ProtectedCall and then
 * restore the stack top. An id from GetIDOfName is turned back into its name by Invoke through the
 * same heap.
 */
#include "compat/script/script_objects.h"

#include "compat/script/marshal.h"
#include "compat/script/script_errors.h"
#include "compat/script/script_text.h"

namespace qvscript::detail {
namespace {

// A value of the script kept for the host; slot 0 stands for the global object.
class ScriptObject final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  ScriptObject(std::shared_ptr<Heap> heap, std::uint32_t slot) : heap_(std::move(heap)), slot_(slot) {}
  ~ScriptObject() override {
    // Only gives the slot up; Enter runs FreeForgotten later, once it knows it is on the owner
    // thread.
    if (slot_) heap_->Forget(slot_);
  }

  qvcom::HRESULT GetIDOfName(std::u16string_view name, qvcom::DISPID* id) override {
    if (!id) return qvcom::E_POINTER;
    *id = qvcom::DISPID_UNKNOWN;
    if (qvcom::HRESULT hr = Enter(); qvcom::Failed(hr)) return hr;
    Heap::Entry entry(*heap_);
    duk_context* ctx = heap_->Context();
    const duk_idx_t base = duk_get_top(ctx);
    PushSelf(ctx);
    PushText(ctx, name);
    auto has = [](duk_context* c) -> duk_ret_t {
      // [self name]
      duk_push_boolean(c, duk_has_prop(c, -2));
      return 1;
    };
    // An error thrown during the lookup gives the same answer as a missing property.
    const bool found = ProtectedCall(ctx, 2, 1, has) == DUK_EXEC_SUCCESS && duk_get_boolean(ctx, -1);
    duk_set_top(ctx, base);
    if (!found) return qvcom::DISP_E_UNKNOWNNAME;
    *id = heap_->IdOfName(name);
    return qvcom::S_OK;
  }

  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t flags, std::span<qvcom::Variant> args, qvcom::Variant* result,
                        qvcom::ExcepInfo* excep) override {
    if (qvcom::HRESULT hr = Enter(); qvcom::Failed(hr)) return hr;
    // Closing the engine waits for this call to return.
    Heap::Entry entry(*heap_);
    const std::string* name = id == qvcom::DISPID_VALUE ? nullptr : heap_->NameOfId(id);
    if (id != qvcom::DISPID_VALUE && !name) return qvcom::DISP_E_MEMBERNOTFOUND;
    const bool put = (flags & (qvcom::DISPATCH_PROPERTYPUT | qvcom::DISPATCH_PROPERTYPUTREF)) != 0;
    // A put needs a named property and a value, so DISPID_VALUE cannot be written.
    if (put && (!name || args.empty())) return qvcom::DISP_E_MEMBERNOTFOUND;
    duk_context* ctx = heap_->Context();
    const auto count = static_cast<duk_idx_t>(args.size());
    if (!duk_check_stack(ctx, count + 8)) return qvcom::E_OUTOFMEMORY;

    const duk_idx_t base = duk_get_top(ctx);
    PushSelf(ctx);
    for (const qvcom::Variant& arg : args) PushVariant(*heap_, arg);
    heap_->last_throw = {};
    const bool method_this = slot_ != 0 && name != nullptr;  // the global scope and a function itself get no `this`
    bool answered = true;
    auto body = [&](duk_context* c) -> duk_ret_t {
      // [self args...]
      const duk_idx_t self = duk_normalize_index(c, -count - 1);
      if (put) {
        duk_dup_top(c);
        duk_put_prop_lstring(c, self, name->data(), name->size());
        duk_push_undefined(c);
        return 1;
      }
      if (name) duk_get_prop_lstring(c, self, name->data(), name->size());
      else
        duk_dup(c, self);
      if ((flags & qvcom::DISPATCH_METHOD) && duk_is_callable(c, -1)) {
        // With arguments a and b, [self a b f] becomes [self f a b] and then [self f this a b],
        // the layout duk_call_method expects.
        duk_insert(c, self + 1);
        if (method_this) duk_dup(c, self);
        else
          duk_push_undefined(c);
        duk_insert(c, self + 2);
        duk_call_method(c, count);
        return 1;
      }
      if (flags & qvcom::DISPATCH_PROPERTYGET) {
        // May run the script's own toString, so it has to stay inside the protected call.
        if (!name) duk_to_string(c, -1);
        return 1;
      }
      // Reached, for example, when DISPATCH_METHOD alone names a property that is no function.
      answered = false;
      return 0;
    };
    if (ProtectedCall(ctx, count + 1, 1, body) != DUK_EXEC_SUCCESS) {
      const qvcom::HRESULT hr = ReportError(*heap_, excep);
      duk_set_top(ctx, base);
      return hr;
    }
    // Must be read before the stack is cut back, since the result is still on top.
    if (answered && result) *result = VariantAt(*heap_, -1);
    duk_set_top(ctx, base);
    return answered ? qvcom::S_OK : qvcom::DISP_E_MEMBERNOTFOUND;
  }

 private:
  qvcom::HRESULT Enter() {
    if (!heap_->IsOpen()) return qvcom::E_UNEXPECTED;
    if (!heap_->OnOwnerThread()) return RPC_E_WRONG_THREAD;
    // Comes last, so that it runs only on an open heap and the owner thread.
    heap_->FreeForgotten();
    return qvcom::S_OK;
  }
  void PushSelf(duk_context* ctx) {
    if (slot_) heap_->PushKept(slot_);
    else
      duk_push_global_object(ctx);
  }

  std::shared_ptr<Heap> heap_;
  std::uint32_t slot_;
};

}  // namespace

qvcom::ComPtr<qvcom::IDispatch> WrapScriptObject(Heap& heap, duk_idx_t index) {
  const std::uint32_t slot = heap.Keep(index);
  // Sharing ownership keeps the Heap object alive for as long as the host holds the wrapper.
  return qvcom::ComPtr<qvcom::IDispatch>(new ScriptObject(heap.shared_from_this(), slot));
}

qvcom::ComPtr<qvcom::IDispatch> MakeGlobalScope(Heap& heap) {
  return qvcom::ComPtr<qvcom::IDispatch>(new ScriptObject(heap.shared_from_this(), 0));
}

}  // namespace qvscript::detail
