#pragma once
// Internal to compat/script: script errors both ways. A member of a host
// object that fails becomes a script error with the member's description;
// an error that leaves the script becomes a ScriptError for the site.
#include <duktape.h>

#include <string_view>

#include "compat/object/dispatch.h"
#include "compat/script/heap.h"

namespace qvscript::detail {

// Keeps where the script throws (Heap::last_throw), gives errors the
// `description` that JScript scripts read (the message), and removes the
// engine's own `Duktape` object from the script's reach.
void InstallErrorSupport(duk_context* ctx);

// The innermost script function on the call stack and its line.
ScriptPosition CurrentPosition(duk_context* ctx);

// Pushes the error a failed member call raises in the script: its message is
// the ExcepInfo's description, else the thread's error information, else a
// text for `code`; its `number` is `code`; its line is the calling script's.
void PushMemberError(duk_context* ctx, qvcom::HRESULT code, const qvcom::ExcepInfo& excep);
// Pushes an error with `description` and the number `code` at the calling
// script's line.
void PushScriptError(duk_context* ctx, std::u16string_view description, qvcom::HRESULT code = qvcom::E_FAIL);

// Reports the error value at the top of the stack (and pops it) to the site,
// unless it stands for an error already reported by a nested call; fills
// `excep` (optional). Returns SCRIPT_E_REPORTED.
qvcom::HRESULT ReportError(Heap& heap, qvcom::ExcepInfo* excep);

// Line `line` (from 1) of `text`, without its line break; lines end at LF,
// CR, CR LF, U+2028 and U+2029, as the script engine counts them.
std::u16string_view SourceLine(std::u16string_view text, std::uint32_t line);

}  // namespace qvscript::detail
