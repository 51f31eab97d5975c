// The bridge's wire decoder on arbitrary bytes read as a message body: it
// either decodes a value or refuses, never reads out of bounds.
#include <cstddef>
#include <cstdint>

#include "compat/webhost/bridge_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GBytes* bytes = g_bytes_new(data, size);
  for (const char* type : {"(yv)", "a(yv)"}) {
    GVariant* variant = g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE);
    g_variant_ref_sink(variant);
    qvweb::WireValue value;
    std::vector<qvweb::WireValue> values;
    if (type[0] == '(') {
      if (qvweb::DecodeValue(variant, &value)) g_variant_unref(g_variant_ref_sink(qvweb::EncodeValue(value)));
    } else {
      qvweb::DecodeValues(variant, &values);
    }
    g_variant_unref(variant);
  }
  g_bytes_unref(bytes);
  return 0;
}
