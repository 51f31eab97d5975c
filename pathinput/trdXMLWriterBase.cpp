#include "pathinput/trdXMLWriterBase.h"

#include <charconv>

namespace {

// Widens the ASCII digits of a number into a buffer of code units.
template <std::size_t N>
std::u16string_view Widen(const char* first, const char* last, char16_t (&out)[N]) {
  std::size_t n = 0;
  for (const char* p = first; p != last && n < N; ++p) out[n++] = static_cast<char16_t>(*p);
  return std::u16string_view(out, n);
}

}  // namespace

trdXMLWriterBase::HRESULT trdXMLWriterBase::SetRootAttribute(std::u16string_view name, std::u16string_view value) {
  rootAttributes[utlBstring(name)] = utlBstring(value);
  return qvcom::S_OK;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddIntegerText(std::u16string_view name, std::u16string_view value,
                                                           std::u16string_view target) {
  return AddTypedParameter(name, value, kValueInteger, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddInteger(std::u16string_view name, std::int32_t value,
                                                       std::u16string_view target) {
  char digits[16];
  char16_t wide[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return AddTypedParameter(name, Widen(digits, end, wide), kValueInteger, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddString(std::u16string_view name, std::u16string_view value,
                                                      std::u16string_view target) {
  return AddTypedParameter(name, value, kValueString, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddRealText(std::u16string_view name, std::u16string_view value,
                                                        std::u16string_view target) {
  return AddTypedParameter(name, value, kValueReal, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddReal(std::u16string_view name, double value,
                                                    std::u16string_view target) {
  // "%.20g" without the C library's locale.
  char digits[64];
  char16_t wide[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 20).ptr;
  return AddTypedParameter(name, Widen(digits, end, wide), kValueReal, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::Reset() {
  rootAttributes.clear();
  return qvcom::S_OK;
}
