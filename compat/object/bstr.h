#pragma once
// The system's one string type: UTF-16 code units with value semantics. Like
// the automation string it replaces, it may hold NUL characters and knows the
// difference between a null string and an empty one. Comparison is ordinal by
// code unit and case-sensitive; null and empty compare equal.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qvcom {

class Bstr {
 public:
  Bstr() noexcept = default;                             // null
  Bstr(const char16_t* text) : null_(text == nullptr) {  // NOLINT: implicit like a C string
    if (text) text_ = text;
  }
  Bstr(const char16_t* text, std::size_t length)
      : text_(text ? std::u16string(text, length) : std::u16string()), null_(false) {}
  Bstr(std::u16string_view text) : text_(text), null_(false) {}                 // NOLINT
  Bstr(std::u16string text) noexcept : text_(std::move(text)), null_(false) {}  // NOLINT

  static Bstr FromUtf8(std::string_view utf8);
  static Bstr Null() { return Bstr(); }

  bool IsNull() const noexcept { return null_; }
  bool IsEmpty() const noexcept { return text_.empty(); }  // true for null too
  std::size_t Length() const noexcept { return text_.size(); }

  const std::u16string& Str() const noexcept { return text_; }
  std::u16string& MutableStr() noexcept {
    null_ = false;
    return text_;
  }
  const char16_t* c_str() const noexcept { return text_.c_str(); }
  std::u16string_view View() const noexcept { return text_; }
  operator std::u16string_view() const noexcept { return text_; }  // NOLINT

  std::string ToUtf8() const;

  void Clear() noexcept {  // back to null
    text_.clear();
    null_ = true;
  }

  Bstr& operator+=(std::u16string_view more) {
    text_ += more;
    null_ = false;
    return *this;
  }

  friend bool operator==(const Bstr& a, const Bstr& b) noexcept { return a.text_ == b.text_; }
  friend bool operator==(const Bstr& a, std::u16string_view b) noexcept { return std::u16string_view(a.text_) == b; }
  friend bool operator==(const Bstr& a, const char16_t* b) noexcept {
    return std::u16string_view(a.text_) == std::u16string_view(b ? b : u"");
  }
  friend std::strong_ordering operator<=>(const Bstr& a, const Bstr& b) noexcept { return a.text_ <=> b.text_; }

 private:
  std::u16string text_;
  bool null_ = true;
};

}  // namespace qvcom

template <>
struct std::hash<qvcom::Bstr> {
  std::size_t operator()(const qvcom::Bstr& s) const noexcept { return std::hash<std::u16string>{}(s.Str()); }
};
