/*
 * Turns WireValue trees into GVariants and back, and packs a result code with its text into one
 * D-Bus error message. Encoding and decoding are each a pair of mutually recursive functions, one
 * for a single value and one for a list, and arrays are where they call each other. Encoders
 * return floating variants that the enclosing container or call takes over. Decoders check the
 * type of each payload before reading it and count the depth, so a bad message ends in false.
 */
#include "compat/webhost/bridge_wire.h"

#include <gio/gio.h>

#include <cstdlib>

namespace qvweb {

// The argument types here must agree with the format strings the callers build: Attach, for one,
// is declared t, t, s, t and sent as "(ttst)". Hello takes a string; in the other methods the
// first argument is the page id.
const char kBridgeIntrospection[] =
    "<node><interface name='org.quorvel.Bridge1'>"
    "<method name='Hello'><arg type='s' direction='in'/></method>"
    "<method name='Page'><arg type='t' direction='in'/></method>"
    "<method name='Painted'><arg type='t' direction='in'/></method>"
    "<method name='Shown'><arg type='t' direction='in'/><arg type='t' direction='in'/></method>"
    "<method name='External'><arg type='t' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='DialogArguments'><arg type='t' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='ReturnValue'><arg type='t' direction='in'/><arg type='(yv)' direction='in'/></method>"
    "<method name='Create'><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='(yv)' direction='out'/></method>"
    "<method name='Get'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a(yv)' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='Put'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a(yv)' direction='in'/></method>"
    "<method name='Call'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a(yv)' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='Release'><arg type='t' direction='in'/><arg type='t' direction='in'/></method>"
    "<method name='Attach'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='t' direction='in'/><arg type='b' direction='out'/></method>"
    "<method name='Detach'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='t' direction='in'/><arg type='b' direction='out'/></method>"
    "<method name='Embed'><arg type='t' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='(yv)' direction='out'/></method>"
    "<method name='Place'><arg type='t' direction='in'/><arg type='t' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='b' direction='in'/></method>"
    "<method name='Focus'><arg type='t' direction='in'/><arg type='t' direction='in'/></method>"
    "</interface></node>";

// GDBus compares a call's arguments with these types before it runs the handler, which can then
// fetch arguments by position without testing them. A changed signature needs the handler changed
// with it.
const char kPageIntrospection[] =
    "<node><interface name='org.quorvel.Page1'>"
    "<method name='CallGlobal'><arg type='t' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a(yv)' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='Invoke'><arg type='t' direction='in'/><arg type='t' direction='in'/>"
    "<arg type='a(yv)' direction='in'/><arg type='(yv)' direction='out'/></method>"
    "<method name='ReleasePageObject'><arg type='t' direction='in'/><arg type='t' direction='in'/></method>"
    "</interface></node>";

GVariant* EncodeValue(const WireValue& v) {
  GVariant* payload = nullptr;
  switch (v.tag) {
    case WireTag::kBool: payload = g_variant_new_boolean(v.boolean); break;
    case WireTag::kInt: payload = g_variant_new_int32(v.integer); break;
    case WireTag::kDouble: payload = g_variant_new_double(v.real); break;
    case WireTag::kString:
      // g_variant_new_string demands valid UTF-8, so text that fails the check goes out as an
      // empty string.
      payload = g_variant_new_string(g_utf8_validate(v.text.c_str(), -1, nullptr) ? v.text.c_str() : "");
      break;
    case WireTag::kNative:
    case WireTag::kPage: payload = g_variant_new_uint64(v.id); break;
    case WireTag::kArray: payload = EncodeValues(v.items); break;
    case WireTag::kEmpty:
    case WireTag::kNull:
    case WireTag::kMethod: payload = g_variant_new_byte(0); break;  // D-Bus has no empty tuple
  }
  // The tuple takes over the floating payload, so nothing is released here.
  return g_variant_new("(yv)", static_cast<guint8>(v.tag), payload);
}

GVariant* EncodeValues(const std::vector<WireValue>& values) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(yv)"));
  // Adding the floating child hands it to the builder; an empty list still ends as a valid, empty
  // "a(yv)".
  for (const WireValue& v : values) g_variant_builder_add_value(&builder, EncodeValue(v));
  return g_variant_builder_end(&builder);
}

bool DecodeValue(GVariant* variant, WireValue* out, int depth) {
  // The outermost value has depth 0, so 32 arrays may stand inside each other around a value at
  // depth 32; one level more is refused, which bounds the recursion on hostile nesting.
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(yv)")) || depth > kMaxWireDepth) return false;
  guint8 tag = 0;
  GVariant* payload = nullptr;
  g_variant_get(variant, "(yv)", &tag, &payload);
  bool ok = true;
  *out = WireValue{};
  out->tag = static_cast<WireTag>(tag);
  // The getters may be used only on a variant of their own type, so each case tests first. The ",
  // true" after an assignment keeps a legitimate false or 0 from counting as failure: tag 3 with
  // int32 0 decodes, tag 3 with a string does not.
  auto is = [&](const char* type) { return g_variant_is_of_type(payload, G_VARIANT_TYPE(type)); };
  switch (out->tag) {
    case WireTag::kBool: ok = is("b") && (out->boolean = g_variant_get_boolean(payload), true); break;
    case WireTag::kInt: ok = is("i") && (out->integer = g_variant_get_int32(payload), true); break;
    case WireTag::kDouble: ok = is("d") && (out->real = g_variant_get_double(payload), true); break;
    case WireTag::kString: ok = is("s") && (out->text = g_variant_get_string(payload, nullptr), true); break;
    case WireTag::kNative:
    case WireTag::kPage: ok = is("t") && (out->id = g_variant_get_uint64(payload), true); break;
    case WireTag::kArray: ok = is("a(yv)") && DecodeValues(payload, &out->items, depth + 1); break;
    case WireTag::kEmpty:
    case WireTag::kNull:
    case WireTag::kMethod: ok = is("y"); break;
    default: ok = false; break;
  }
  // g_variant_get gave a reference of its own to the unboxed payload, released here whether
  // decoding succeeded or not.
  g_variant_unref(payload);
  return ok;
}

bool DecodeValues(GVariant* array, std::vector<WireValue>* out, int depth) {
  if (!array || !g_variant_is_of_type(array, G_VARIANT_TYPE("a(yv)")) || depth > kMaxWireDepth) return false;
  out->clear();
  const gsize n = g_variant_n_children(array);
  out->reserve(n);
  for (gsize i = 0; i < n; ++i) {
    GVariant* child = g_variant_get_child_value(array, i);
    WireValue v;
    // Items get the list's own depth, because DecodeValue has already added one for the array that
    // holds them. On failure, out keeps the items decoded before the bad one.
    const bool ok = DecodeValue(child, &v, depth);
    g_variant_unref(child);
    if (!ok) return false;
    out->push_back(std::move(v));
  }
  return true;
}

// The code is written as a signed decimal: 0x80004005 with "No such page" becomes "-2147467259 No
// such page".
std::string EncodeError(std::int32_t hresult, const std::string& text) { return std::to_string(hresult) + " " + text; }

void DecodeError(const GError* error, std::int32_t* hresult, std::string* text) {
  *hresult = static_cast<std::int32_t>(0x80004005u);
  *text = error ? error->message : "";
  if (!error) return;
  gchar* remote = g_dbus_error_get_remote_error(error);
  // Only an error with our name has a number in front; any other keeps its whole message as text,
  // with the E_FAIL set above.
  const bool ours = remote && std::string(remote) == kErrorName;
  g_free(remote);
  if (!ours) return;
  // Stripping removes the prefix GDBus puts before the remote message and changes the error, so it
  // works on a copy of the const argument.
  GError* copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  const std::string message = copy->message;
  g_error_free(copy);
  char* end = nullptr;
  const long long code = std::strtoll(message.c_str(), &end, 10);
  // No digits were read: the whole message is the text and the code stays E_FAIL. Otherwise just
  // one space after the number is dropped below, so text that begins with a space keeps it.
  if (end == message.c_str()) {
    *text = message;
    return;
  }
  *hresult = static_cast<std::int32_t>(code);
  *text = (*end == ' ') ? std::string(end + 1) : std::string(end);
}

}  // namespace qvweb
