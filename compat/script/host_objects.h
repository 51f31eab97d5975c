#pragma once
// Internal to compat/script: the host's objects as the script sees them.
//
// A host object is a script object whose property reads, writes and `in`
// tests go to the object's members by name (through GetIDOfName, so with
// the object's own rules of case). A member that answers DISPATCH_METHOD is
// read as a function that calls it (and so is every member of an object
// that does not describe its members); any other member is a property, read
// and written through the object. Names that are no member fall back to an
// ordinary object's (`toString`, `valueOf`). The same object always comes
// out as the same script object, so objects compare as they should.
#include <duktape.h>

#include "compat/object/dispatch.h"
#include "compat/script/heap.h"

namespace qvscript::detail {

void InstallHostObjects(duk_context* ctx);

// Pushes the script object for `object` (not null).
void PushHostObject(Heap& heap, qvcom::IUnknown* object);
// The host object that the value at `index` stands for; null for any other value.
const HostObject* HostObjectAt(Heap& heap, duk_idx_t index);

// Defines `item`'s members as global functions and accessor variables;
// E_INVALIDARG when the item does not describe its members.
qvcom::HRESULT DefineGlobalMembers(Heap& heap, qvcom::IDispatch* item);

// Calls a member for the script with the `count` values from `first` as
// arguments and pushes its result; a failed member throws the script error
// (never returns then).
void InvokeForScript(duk_context* ctx, qvcom::IDispatch* object, qvcom::DISPID id, std::uint16_t flags, duk_idx_t first,
                     duk_idx_t count);

}  // namespace qvscript::detail
