#pragma once
// The bridge's wire format between the web process's extension and the
// program: plain GLib, no object layer, so the extension (which WebKit's
// web process loads, and which is built without sanitizers) and the
// program share one source. A value is a GVariant "(yv)": a tag and its
// payload. Decoding checks every type and bounds; a malformed message
// closes its connection.
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvweb {

enum class WireTag : std::uint8_t {
  kEmpty = 0,   // y: undefined
  kNull = 1,    // y: null
  kBool = 2,    // b
  kInt = 3,     // i
  kDouble = 4,  // d
  kString = 5,  // s
  kNative = 6,  // t: an object of the program, by its id in the page's table
  kPage = 7,    // t: an object or function of the page, by its id in the extension's table
  kArray = 8,   // a(yv)
  kMethod = 9,  // y: the member read is a method; the proxy gives a function calling it
};

struct WireValue {
  WireTag tag = WireTag::kEmpty;
  bool boolean = false;
  std::int32_t integer = 0;
  double real = 0;
  std::string text;  // UTF-8
  std::uint64_t id = 0;
  std::vector<WireValue> items;

  static WireValue Tagged(WireTag tag) {
    WireValue v;
    v.tag = tag;
    return v;
  }
  static WireValue Bool(bool b) {
    WireValue v = Tagged(WireTag::kBool);
    v.boolean = b;
    return v;
  }
  static WireValue Int(std::int32_t i) {
    WireValue v = Tagged(WireTag::kInt);
    v.integer = i;
    return v;
  }
  static WireValue Double(double d) {
    WireValue v = Tagged(WireTag::kDouble);
    v.real = d;
    return v;
  }
  static WireValue String(std::string s) {
    WireValue v = Tagged(WireTag::kString);
    v.text = std::move(s);
    return v;
  }
  static WireValue Object(WireTag tag, std::uint64_t id) {
    WireValue v = Tagged(tag);
    v.id = id;
    return v;
  }
};

inline constexpr const char* kValueType = "(yv)";
// Arrays nest at most this deep on the wire.
inline constexpr int kMaxWireDepth = 32;

// A new floating GVariant "(yv)".
GVariant* EncodeValue(const WireValue& value);
// A new floating GVariant "a(yv)".
GVariant* EncodeValues(const std::vector<WireValue>& values);
// False for anything but a well-formed "(yv)" of a known tag.
bool DecodeValue(GVariant* variant, WireValue* out, int depth = 0);
bool DecodeValues(GVariant* array, std::vector<WireValue>* out, int depth = 0);

// Errors travel as a D-Bus error of this name, the message "<hresult> <text>".
inline constexpr const char* kErrorName = "org.quorvel.Bridge.Error";
std::string EncodeError(std::int32_t hresult, const std::string& text);
// The result code and text of an error's message; E_FAIL for another error.
void DecodeError(const GError* error, std::int32_t* hresult, std::string* text);

// Object paths and interfaces.
inline constexpr const char* kBridgePath = "/org/quorvel/Bridge";
inline constexpr const char* kBridgeInterface = "org.quorvel.Bridge1";
// The web process serves page calls at two paths: one served by its main
// loop when the page is idle, one served only while the page waits in a
// call into the program.
inline constexpr const char* kPageIdlePath = "/org/quorvel/Page/idle";
inline constexpr const char* kPageWaitPath = "/org/quorvel/Page/wait";
inline constexpr const char* kPageInterface = "org.quorvel.Page1";

// Introspection XML of both interfaces.
extern const char kBridgeIntrospection[];
extern const char kPageIntrospection[];

}  // namespace qvweb
