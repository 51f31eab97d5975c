#pragma once
// Turning a translation into the text a caller gets: the context marker goes,
// the numbered arguments go in, and the escapes \n \r \t \v are expanded.
#include <string>
#include <string_view>

#include "compat/object/safearray.h"
#include "compat/object/variant.h"

// The text without a leading "{context}" marker; a marker without its
// closing brace stays.
std::u16string_view StripContextMarker(std::u16string_view text);

// Appends `text` with its placeholders and escapes resolved, in one pass over
// `text` only: an argument's value goes in as it stands, never searched for
// placeholders or escapes itself.
// - "%n" (n from 1, as many digits as follow) takes element n of `args`;
//   a placeholder without a usable element stays as it is. A single element
//   that is itself an array of VARIANTs stands for its elements.
// - A backslash before a placeholder that would be replaced keeps the
//   placeholder and drops the backslash.
// - "\n", "\r", "\t", "\v" become line feed, carriage return, tab, vertical
//   tab; a doubled backslash before one of these letters leaves a backslash
//   and the letter. Other backslashes stay.
void SubstituteArgumentsAndEscapes(std::u16string_view text, const qvcom::SafeArray* args, std::u16string& out);

// Appends an argument's text (numbers in the C locale, booleans as "True" or
// "False"); false, appending nothing, for a value without one (null, objects,
// arrays).
bool VariantToText(const qvcom::Variant& value, std::u16string& out);
