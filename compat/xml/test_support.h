#pragma once
// Helpers shared by the XML layer's tests.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/object/bstr.h"
#include "compat/text/unicode.h"

namespace qvxmltest {

inline std::string U8(const qvcom::Bstr& s) { return s.ToUtf8(); }
inline std::string U8(std::u16string_view s) { return qvtext::Utf16ToUtf8(s); }
inline std::string U8(const std::u16string& s) { return qvtext::Utf16ToUtf8(s); }
inline std::string U8(const char16_t* s) { return qvtext::Utf16ToUtf8(s); }
inline std::u16string U16(std::string_view s) { return qvtext::Utf8ToUtf16(s); }

// The path of a fixture in compat/xml/testdata, as the API takes it.
inline std::u16string Fixture(std::string_view name) {
  return U16(std::string(QV_TEST_DATA_DIR) + "/" + std::string(name));
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace qvxmltest
