/*
 * Wraps host objects in Duktape proxies and turns script reads, writes and calls into Invoke on
 * the object behind them. PushHostObject makes a HostObject record per identity, hangs it on the
 * proxy's handler and enters it in two heap maps, which ReleaseHost clears when the handler is
 * finalized. The traps resolve a name with FindMember, then go through InvokeForScript, as do the
 * functions that PushMemberFunction builds for methods and globals. InstallHostObjects must run
 * first: the handler prototype and the binding finalizer are fetched from the heap stash.
 */
#include "compat/script/host_objects.h"

#include <array>
#include <vector>

#include "compat/script/marshal.h"
#include "compat/script/script_errors.h"
#include "compat/script/script_text.h"

namespace qvscript::detail {
namespace {

constexpr const char* kHandlerPrototype = "qvHostHandler";
constexpr const char* kReleaseBinding = "qvReleaseBinding";
// The leading 0xFF byte makes this key a Duktape hidden symbol, so listing the target's keys
// doesn't show the cached functions.
constexpr const char* kHiddenMethods =
    "\xFF"
    "qvMethods";
constexpr std::u16string_view kNoSuchMember = u"Object doesn't support this property or method";

// What a function standing for one member of one object calls.
struct MemberBinding {
  // Counted, because a script can keep the function, as in `f = obj.member`, after the script
  // object it was read from is collected.
  qvcom::ComPtr<qvcom::IDispatch> object;
  qvcom::DISPID id = 0;
};

void* HiddenPointer(duk_context* ctx, duk_idx_t object) {
  duk_get_prop_string(ctx, object, kHiddenPointer);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  return pointer;
}

void SetHiddenPointer(duk_context* ctx, duk_idx_t object, void* pointer) {
  // A relative index must be fixed before the push: -1 would otherwise name the pointer just
  // pushed, not the object.
  object = duk_normalize_index(ctx, object);
  duk_push_pointer(ctx, pointer);
  duk_put_prop_string(ctx, object, kHiddenPointer);
}

// Calls the member and pushes its result or the error it raised; true when
// it succeeded. Every object of ours is gone when it returns.
bool InvokeAndPush(duk_context* ctx, qvcom::IDispatch* object, qvcom::DISPID id, std::uint16_t flags, duk_idx_t first,
                   duk_idx_t count) {
  Heap& heap = Heap::Of(ctx);
  Heap::BoundScope host_code(heap, Heap::BoundScope::kHostCode);
  std::array<qvcom::Variant, 4> few;
  std::vector<qvcom::Variant> many;
  std::span<qvcom::Variant> args;
  // Four arguments still fit the array; a fifth sends them all to the vector.
  if (count <= static_cast<duk_idx_t>(few.size())) {
    args = std::span(few.data(), static_cast<std::size_t>(count));
  } else {
    many.resize(static_cast<std::size_t>(count));
    args = many;
  }
  for (duk_idx_t i = 0; i < count; ++i) args[static_cast<std::size_t>(i)] = VariantAt(heap, first + i);
  qvcom::Variant result;
  qvcom::ExcepInfo excep;
  qvcom::HRESULT hr = qvcom::E_UNEXPECTED;
  try {
    hr = object->Invoke(id, flags, args, &result, &excep);
  } catch (...) {
    hr = qvcom::E_UNEXPECTED;  // a member must not throw; the script gets an error instead
  }
  if (qvcom::Failed(hr)) {
    PushMemberError(ctx, hr, excep);
    return false;
  }
  PushVariant(heap, result);
  return true;
}

// The member that `key` (at `key_index`, a string) names, with its kinds
// (0 when the object does not describe them); false when there is none.
bool FindMember(duk_context* ctx, const HostObject& host, duk_idx_t key_index, qvcom::DISPID* id,
                std::uint16_t* kinds) {
  if (!host.dispatch) return false;
  if (host.type) {
    // A hit here saves asking the object. On a miss GetIDOfName may still accept the spelling, and
    // the kinds are then looked up by id.
    const auto found = host.type->by_name.find(BytesAt(ctx, key_index));
    if (found != host.type->by_name.end()) {
      *id = found->second->id;
      *kinds = found->second->kinds;
      return true;
    }
  }
  qvcom::HRESULT hr = qvcom::DISP_E_UNKNOWNNAME;
  try {
    hr = host.dispatch->GetIDOfName(TextAt(ctx, key_index), id);
  } catch (...) {
    hr = qvcom::E_UNEXPECTED;
  }
  if (qvcom::Failed(hr)) return false;
  *kinds = 0;
  if (host.type) {
    const auto found = host.type->by_id.find(*id);
    if (found != host.type->by_id.end()) *kinds = found->second->kinds;
  }
  return true;
}

// Kinds of 0 mean undescribed, and such a member is taken for a method. One that is both method
// and property also reads as a function.
bool IsMethod(std::uint16_t kinds) { return kinds == 0 || (kinds & qvcom::DISPATCH_METHOD); }

duk_ret_t CallMethod(duk_context* ctx) {
  // Counted before anything is pushed: the function takes varargs, so the stack top is exactly the
  // number of arguments passed.
  const duk_idx_t count = duk_get_top(ctx);
  duk_push_current_function(ctx);
  auto* binding = static_cast<MemberBinding*>(HiddenPointer(ctx, -1));
  duk_pop(ctx);
  InvokeForScript(ctx, binding->object.Get(), binding->id, qvcom::DISPATCH_METHOD | qvcom::DISPATCH_PROPERTYGET, 0,
                  count);
  return 1;
}

duk_ret_t CallGetter(duk_context* ctx) {
  duk_push_current_function(ctx);
  auto* binding = static_cast<MemberBinding*>(HiddenPointer(ctx, -1));
  duk_pop(ctx);
  InvokeForScript(ctx, binding->object.Get(), binding->id, qvcom::DISPATCH_PROPERTYGET, 0, 0);
  return 1;
}

duk_ret_t CallSetter(duk_context* ctx) {
  // [value key]
  duk_push_current_function(ctx);
  auto* binding = static_cast<MemberBinding*>(HiddenPointer(ctx, -1));
  duk_pop(ctx);
  // Duktape hands a setter the key as a second argument; a count of 1 passes on the value alone.
  InvokeForScript(ctx, binding->object.Get(), binding->id, qvcom::DISPATCH_PROPERTYPUT, 0, 1);
  return 0;
}

duk_ret_t ReleaseBinding(duk_context* ctx) {
  delete static_cast<MemberBinding*>(HiddenPointer(ctx, 0));
  // Cleared so that a second run of the finalizer deletes null instead of the same binding twice.
  SetHiddenPointer(ctx, 0, nullptr);
  return 0;
}

// Pushes a function that calls `call` for one member of `object`.
void PushMemberFunction(duk_context* ctx, duk_c_function call, duk_idx_t nargs, qvcom::IDispatch* object,
                        qvcom::DISPID id) {
  duk_push_c_function(ctx, call, nargs);
  SetHiddenPointer(ctx, -1, new MemberBinding{qvcom::ComPtr<qvcom::IDispatch>(object), id});
  // The finalizer is one shared function kept in the stash. The stash is removed from under it, so
  // that setting it leaves just the new function on the stack.
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kReleaseBinding);
  duk_remove(ctx, -2);
  duk_set_finalizer(ctx, -2);
}

HostObject* HostOfHandler(duk_context* ctx) {
  duk_push_this(ctx);
  auto* host = static_cast<HostObject*>(HiddenPointer(ctx, -1));
  duk_pop(ctx);
  return host;
}

// Proxy traps; `this` is the handler, which holds the host object.

duk_ret_t GetTrap(duk_context* ctx) {
  // [target key receiver]
  HostObject* host = HostOfHandler(ctx);
  qvcom::DISPID id = 0;
  std::uint16_t kinds = 0;
  // Duktape's C API counts symbols as strings, hence the separate test. Symbols and names that are
  // no member are read from the target.
  if (!host || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1) || !FindMember(ctx, *host, 1, &id, &kinds)) {
    duk_dup(ctx, 1);
    duk_get_prop(ctx, 0);
    return 1;
  }
  if (!IsMethod(kinds)) {
    InvokeForScript(ctx, host->dispatch.Get(), id, qvcom::DISPATCH_PROPERTYGET, 0, 0);
    return 1;
  }
  // One function per method and object, kept on the target.
  if (!duk_get_prop_string(ctx, 0, kHiddenMethods)) {
    duk_pop(ctx);
    // A bare object has no prototype, so a member named `toString` isn't mistaken for a cached
    // function by way of Object.prototype.
    duk_push_bare_object(ctx);
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, 0, kHiddenMethods);
  }
  duk_dup(ctx, 1);
  // The cached function is returned as it is, so `obj.m === obj.m` holds.
  if (duk_get_prop(ctx, -2)) return 1;
  duk_pop(ctx);
  PushMemberFunction(ctx, CallMethod, DUK_VARARGS, host->dispatch.Get(), id);
  duk_dup(ctx, 1);
  duk_dup(ctx, -2);
  // The stack is [cache function key function]: -4 is the cache, and the put pops the top two,
  // leaving the function to return.
  duk_put_prop(ctx, -4);
  return 1;
}

duk_ret_t SetTrap(duk_context* ctx) {
  // [target key value receiver]
  HostObject* host = HostOfHandler(ctx);
  if (!host || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
    duk_dup(ctx, 1);
    duk_dup(ctx, 2);
    duk_put_prop(ctx, 0);
    duk_push_true(ctx);
    return 1;
  }
  qvcom::DISPID id = 0;
  std::uint16_t kinds = 0;
  // Unlike a read, a write to an unknown name doesn't fall back to the target: it throws.
  // Undescribed members (kinds 0) are let through for the object to decide.
  if (!FindMember(ctx, *host, 1, &id, &kinds) || (kinds != 0 && !(kinds & qvcom::DISPATCH_PROPERTYPUT))) {
    PushScriptError(ctx, kNoSuchMember, qvcom::DISP_E_MEMBERNOTFOUND);
    (void)duk_throw(ctx);
  }
  // The value sits at index 2. The result pushed here is ignored; the true above it tells the
  // proxy that the write was accepted.
  InvokeForScript(ctx, host->dispatch.Get(), id, qvcom::DISPATCH_PROPERTYPUT, 2, 1);
  duk_push_true(ctx);
  return 1;
}

duk_ret_t HasTrap(duk_context* ctx) {
  // [target key]
  HostObject* host = HostOfHandler(ctx);
  qvcom::DISPID id = 0;
  std::uint16_t kinds = 0;
  const bool member = host && duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1) && FindMember(ctx, *host, 1, &id, &kinds);
  duk_push_boolean(ctx, member || duk_has_prop(ctx, 0));
  return 1;
}

// The handler's finalizer: the script object is gone, so is its host object.
duk_ret_t ReleaseHost(duk_context* ctx) {
  auto* host = static_cast<HostObject*>(HiddenPointer(ctx, 0));
  // The handler prototype carries this finalizer too but has no host, so its own finalization ends
  // here.
  if (!host) return 0;
  SetHiddenPointer(ctx, 0, nullptr);
  Heap& heap = Heap::Of(ctx);
  // An entry is erased only if it still names this record, and before the delete, since the keys
  // are read from it.
  if (auto it = heap.hosts_by_identity.find(host->identity.Get());
      it != heap.hosts_by_identity.end() && it->second == host)
    heap.hosts_by_identity.erase(it);
  if (auto it = heap.hosts_by_wrapper.find(host->wrapper); it != heap.hosts_by_wrapper.end() && it->second == host)
    heap.hosts_by_wrapper.erase(it);
  delete host;
  return 0;
}

}  // namespace

void InstallHostObjects(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_push_bare_object(ctx);
  duk_push_c_function(ctx, GetTrap, 3);
  duk_put_prop_string(ctx, -2, "get");
  duk_push_c_function(ctx, SetTrap, 4);
  duk_put_prop_string(ctx, -2, "set");
  duk_push_c_function(ctx, HasTrap, 2);
  duk_put_prop_string(ctx, -2, "has");
  duk_push_c_function(ctx, ReleaseHost, 2);
  // Duktape finds finalizers through the prototype chain, so setting it once here covers each
  // handler that inherits from this object.
  duk_set_finalizer(ctx, -2);
  duk_put_prop_string(ctx, -2, kHandlerPrototype);
  duk_push_c_function(ctx, ReleaseBinding, 2);
  duk_put_prop_string(ctx, -2, kReleaseBinding);
  duk_pop(ctx);
}

void PushHostObject(Heap& heap, qvcom::IUnknown* object) {
  duk_context* ctx = heap.Context();
  // By COM's identity rule, asking for IUnknown gives the same pointer whichever interface came
  // in, which makes it fit to be the map key.
  qvcom::ComPtr<qvcom::IUnknown> identity = qvcom::QueryAs<qvcom::IUnknown>(object);
  if (!identity) identity = qvcom::ComPtr<qvcom::IUnknown>(object);
  if (auto it = heap.hosts_by_identity.find(identity.Get()); it != heap.hosts_by_identity.end()) {
    duk_push_heapptr(ctx, it->second->wrapper);
    return;
  }
  auto* host = new HostObject;
  host->identity = std::move(identity);
  host->dispatch = qvcom::QueryAs<qvcom::IDispatch>(object);
  const qvcom::TypeInfo* info = nullptr;
  if (host->dispatch && qvcom::Succeeded(host->dispatch->GetTypeInfo(&info))) host->type = heap.IndexOf(info);

  duk_push_object(ctx);  // the target: an ordinary object for the names that are no member
  duk_push_object(ctx);  // the handler
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kHandlerPrototype);
  duk_remove(ctx, -2);
  duk_set_prototype(ctx, -2);
  // From here the handler owns the record, and ReleaseHost deletes it.
  SetHiddenPointer(ctx, -1, host);
  duk_push_proxy(ctx, 0);
  // A borrowed pointer: neither it nor the maps keep the script object alive.
  host->wrapper = duk_get_heapptr(ctx, -1);
  heap.hosts_by_identity.emplace(host->identity.Get(), host);
  heap.hosts_by_wrapper.emplace(host->wrapper, host);
}

const HostObject* HostObjectAt(Heap& heap, duk_idx_t index) {
  // Values not on Duktape's heap, such as numbers, give a null pointer, which matches no wrapper.
  const auto it = heap.hosts_by_wrapper.find(duk_get_heapptr(heap.Context(), index));
  return it == heap.hosts_by_wrapper.end() ? nullptr : it->second;
}

qvcom::HRESULT DefineGlobalMembers(Heap& heap, qvcom::IDispatch* item) {
  const qvcom::TypeInfo* info = nullptr;
  if (!item || qvcom::Failed(item->GetTypeInfo(&info)) || !info) return qvcom::E_INVALIDARG;
  duk_context* ctx = heap.Context();
  duk_push_global_object(ctx);
  const duk_idx_t global = duk_get_top_index(ctx);
  for (const qvcom::MemberInfo& member : info->members) {
    PushText(ctx, member.name);
    // Forced and configurable, so a member replaces a global of the same name, including one
    // defined by an earlier item.
    duk_uint_t flags = DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_FORCE;
    if (IsMethod(member.kinds)) {
      PushMemberFunction(ctx, CallMethod, DUK_VARARGS, item, member.id);
      flags |= DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE;
    } else {
      // duk_def_prop expects the getter below the setter, so the getter is pushed first. A member
      // with only one of the two gets just that accessor.
      if (member.kinds & qvcom::DISPATCH_PROPERTYGET) {
        PushMemberFunction(ctx, CallGetter, 0, item, member.id);
        flags |= DUK_DEFPROP_HAVE_GETTER;
      }
      if (member.kinds & qvcom::DISPATCH_PROPERTYPUT) {
        PushMemberFunction(ctx, CallSetter, 2, item, member.id);
        flags |= DUK_DEFPROP_HAVE_SETTER;
      }
    }
    duk_def_prop(ctx, global, flags);
  }
  duk_pop(ctx);
  return qvcom::S_OK;
}

void InvokeForScript(duk_context* ctx, qvcom::IDispatch* object, qvcom::DISPID id, std::uint16_t flags, duk_idx_t first,
                     duk_idx_t count) {
  // duk_throw doesn't return and may skip C++ destructors, so the variants and error details live
  // in InvokeAndPush and are destroyed before this point.
  if (!InvokeAndPush(ctx, object, id, flags, first, count)) (void)duk_throw(ctx);
}

}  // namespace qvscript::detail
