// libsysport exports its own copies of utString's three inline members
// (operator=, set_invalid, modify): taking their addresses makes the compiler
// emit them here even when it inlines every call.
#include "compat/basics/ut_string.h"

namespace {

[[gnu::used]] utString& (utString::*const keep_assign)(const utString&) = &utString::operator=;
[[gnu::used]] void (utString::*const keep_set_invalid)() = &utString::set_invalid;
[[gnu::used]] void (utString::*const keep_modify)() = &utString::modify;

}  // namespace
