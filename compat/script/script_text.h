#pragma once
// Texts at the edge of the script engine. Duktape keeps a string as CESU-8:
// every UTF-16 code unit, a lone surrogate included, encoded on its own, so
// that script strings hold exactly the object layer's UTF-16 texts.
#include <duktape.h>

#include <string>
#include <string_view>

#include "compat/object/bstr.h"

namespace qvscript::detail {

void AppendCesu8(std::string& out, std::u16string_view text);
std::string ToCesu8(std::u16string_view text);
// Four-byte UTF-8 sequences become surrogate pairs; bytes that are no
// sequence become U+FFFD.
std::u16string FromCesu8(std::string_view bytes);

// Pushes `text` as a script string.
void PushText(duk_context* ctx, std::u16string_view text);
// The string at `index` (no coercion; empty for any other value).
std::u16string TextAt(duk_context* ctx, duk_idx_t index);
// The string at `index` as Duktape holds it (no coercion).
std::string_view BytesAt(duk_context* ctx, duk_idx_t index);

}  // namespace qvscript::detail
