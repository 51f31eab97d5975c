// The bridge's wire decoder on arbitrary bytes read as a message body: it
// either decodes a value or refuses, never reads out of bounds. A decoded
// value is encoded again and must decode to the same value; the same bytes
// as an error's text go through the error decoder, and an error we encode
// must come back with its code and text.
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compat/webhost/bridge_wire.h"

namespace {

bool Same(const qvweb::WireValue& a, const qvweb::WireValue& b) {
  if (a.tag != b.tag || a.boolean != b.boolean || a.integer != b.integer || a.text != b.text || a.id != b.id ||
      std::memcmp(&a.real, &b.real, sizeof a.real) != 0 || a.items.size() != b.items.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!Same(a.items[i], b.items[i])) return false;
  return true;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

GVariant* Read(GBytes* bytes, const char* type) {
  return g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE));
}

void RoundTripValue(GBytes* bytes) {
  GVariant* variant = Read(bytes, "(yv)");
  qvweb::WireValue value;
  if (qvweb::DecodeValue(variant, &value)) {
    GVariant* encoded = g_variant_ref_sink(qvweb::EncodeValue(value));
    qvweb::WireValue again;
    Check(qvweb::DecodeValue(encoded, &again) && Same(value, again));
    g_variant_unref(encoded);
  }
  g_variant_unref(variant);
}

void RoundTripValues(GBytes* bytes) {
  GVariant* variant = Read(bytes, "a(yv)");
  std::vector<qvweb::WireValue> values;
  if (qvweb::DecodeValues(variant, &values)) {
    GVariant* encoded = g_variant_ref_sink(qvweb::EncodeValues(values));
    std::vector<qvweb::WireValue> again;
    Check(qvweb::DecodeValues(encoded, &again) && again.size() == values.size());
    for (std::size_t i = 0; i < values.size(); ++i) Check(Same(values[i], again[i]));
    g_variant_unref(encoded);
  }
  g_variant_unref(variant);
}

// The text up to its first NUL, as a D-Bus error's message carries it.
void DecodeErrors(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text = size == 0 ? std::string() : std::string(bytes, strnlen(bytes, size));
  std::int32_t hresult = 0;
  std::string decoded;
  for (const char* name : {qvweb::kErrorName, "org.freedesktop.DBus.Error.Failed"}) {
    GError* error = g_dbus_error_new_for_dbus_error(name, text.c_str());
    qvweb::DecodeError(error, &hresult, &decoded);
    g_error_free(error);
  }
  std::int32_t code = 0;
  if (size >= 4) std::memcpy(&code, data, sizeof code);
  GError* ours = g_dbus_error_new_for_dbus_error(qvweb::kErrorName, qvweb::EncodeError(code, text).c_str());
  qvweb::DecodeError(ours, &hresult, &decoded);
  Check(hresult == code && decoded == text);
  g_error_free(ours);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GBytes* bytes = g_bytes_new(data, size);
  RoundTripValue(bytes);
  RoundTripValues(bytes);
  g_bytes_unref(bytes);
  DecodeErrors(data, size);
  return 0;
}
