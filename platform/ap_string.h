#pragma once
// The string functions on utString.
#include "compat/basics/ut_string.h"
#include "platform/sysport.h"

// Replaces every from by to; the string is made private first.
SYSPORT_API void apgsub(utString& text, char from, char to);
