/*
 * Keeps byte texts that several strings can share through one holder count. Each text is copied
 * into its own NUL-terminated allocation with a count of 1; copying a string adds a holder, and
 * the last release frees text and count together. Appending and make_private build a new text
 * instead of touching the shared one. The count is a plain int, so strings that share a text must
 * not be copied or destroyed on several threads at once.
 */
#include "compat/basics/ut_string.h"

#include <climits>
#include <cstring>

utRef::utRef(int count) : count_(count) {}

void utRef::increment() {
  if (count_ != -1) ++count_;
}

// From 2 it goes to 1 and gives true; from 1 it goes to 0 and gives false, and the caller must
// then delete both text and count.
bool utRef::decrement() {
  if (count_ == -1) return true;
  return --count_ > 0;
}

utRef* utRef::share() {
  increment();
  return this;
}

int utRef::count() const { return count_; }

namespace {

int clamped_length(const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

utString::utString() = default;

// Null leaves the string invalid, while "" makes a valid one of length 0.
utString::utString(const char* text) {
  if (text) assign_copy(text, clamped_length(text));
}

// A literal is copied as well: a text held uncounted could be written in place
// by a caller that trusts modify(), and a literal must never be.
utString::utString(utStringLit, const char* text) : utString(text) {}

utString::utString(utCopy, const char* text) : utString(text) {}

// Needs `length` readable bytes but no NUL after them. A negative length gives a valid empty text.
utString::utString(utStringArray, const char* buffer, int length) {
  if (!buffer) return;
  assign_copy(buffer, length < 0 ? 0 : length);
}

utString::utString(const utString& s, int position) {
  if (!s.text_) return;
  if (position < 0) position = 0;
  if (position > s.length_) position = s.length_;
  assign_copy(s.text_ + position, s.length_ - position);
}

utString::utString(const utString& s, int position, int count) {
  if (!s.text_) return;
  if (position < 0) position = 0;
  if (position > s.length_) position = s.length_;
  if (count < 0) count = 0;
  // Compared by subtraction, since position + count could overflow. For "abcdef" at 4 with count
  // 100, 6 - 4 leaves 2: "ef".
  if (count > s.length_ - position) count = s.length_ - position;
  assign_copy(s.text_ + position, count);
}

utString::utString(const utString& other)
    : text_(other.text_), length_(other.length_), ref_(other.ref_ ? other.ref_->share() : nullptr) {}

utString::~utString() { release(); }

const char* utString::text() const { return text_; }
int utString::length() const { return length_; }
bool utString::valid() const { return text_ != nullptr; }

utString utString::operator+(const utString& other) const {
  utString result(*this);
  result += other;
  return result;
}

utString& utString::operator<<(const utString& other) { return *this += other; }

// The sum is taken in long long because two int lengths can exceed INT_MAX, where the text is cut.
// Two invalid strings joined give a valid empty one.
utString& utString::operator+=(const utString& other) {
  long long total = static_cast<long long>(length_) + other.length_;
  if (total > INT_MAX) total = INT_MAX;
  char* joined = new char[total + 1];
  if (length_) std::memcpy(joined, text_, length_);
  if (total > length_) std::memcpy(joined + length_, other.text_, total - length_);
  joined[total] = '\0';
  // Only now may the old text go: `other` can be this very string, as in a << a, and was read just
  // above.
  release();
  text_ = joined;
  length_ = static_cast<int>(total);
  ref_ = new utRef(1);
  return *this;
}

// Compares up to the first NUL, not by length. An invalid string equals an empty one.
int utString::case_compare(const utString& other) const {
  const char* a = text_ ? text_ : "";
  const char* b = other.text_ ? other.text_ : "";
  for (;; ++a, ++b) {
    char ca = ascii_lower(*a), cb = ascii_lower(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

// strchr also finds the set's closing NUL, so the loop tests the byte itself and stops at a NUL in
// the text. A null set trims nothing.
utString utString::remove_trailing_chars(const char* set) const {
  if (!text_) return utString();
  int end = length_;
  while (end > 0 && set && std::strchr(set, text_[end - 1]) && text_[end - 1]) --end;
  return utString(*this, 0, end);
}

utString utString::remove_leading_chars(const char* set) const {
  if (!text_) return utString();
  int start = 0;
  while (start < length_ && set && std::strchr(set, text_[start]) && text_[start]) ++start;
  return utString(*this, start);
}

// Overwrites the members without releasing them: the caller must hold no text or have saved the
// old one.
void utString::assign_copy(const char* text, int length) {
  text_ = new char[static_cast<size_t>(length) + 1];
  std::memcpy(text_, text, length);
  text_[length] = '\0';
  length_ = length;
  ref_ = new utRef(1);
}

void utString::release() {
  if (ref_ && !ref_->decrement()) {
    delete[] text_;
    delete ref_;
  }
  text_ = nullptr;
  length_ = 0;
  ref_ = nullptr;
}

// Needs a counted text, which modify() checks. The old pointers are saved first because
// assign_copy replaces them; the holder is given up only after the copy is made.
void utString::make_private() {
  const char* shared = text_;
  int length = length_;
  utRef* ref = ref_;
  assign_copy(shared, length);
  if (!ref->decrement()) {  // cannot happen while shared; keeps the count honest
    delete[] shared;
    delete ref;
  }
}
