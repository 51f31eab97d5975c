#pragma once
// utString and utRef: the reference-counted byte string that libsysport's
// class interfaces take and return. Copies share one text; whoever changes a
// text in place first makes it private (copy on write). A count of -1 marks a
// text that is never freed and is copied before a change. Texts are bytes
// (UTF-8 where a caller needs characters).
//
// operator=, set_invalid and modify are inline: libsysport keeps and exports
// its own copies of them. Every other member lives in libbasics.so, so that no
// further copy of it lands in a library built against this header.
#include <iosfwd>

#define BASICS_API __attribute__((visibility("default")))

// Constructor tags.
struct utStringLit {};
struct utCopy {};
struct utStringArray {};

class BASICS_API utRef {
 public:
  explicit utRef(int count);
  void increment();
  // False when this was the last holder of a counted text.
  bool decrement();
  // Counts one more holder and returns this count.
  utRef* share();
  int count() const;

 private:
  int count_;
};

class BASICS_API utString {
 public:
  utString();                  // invalid
  utString(const char* text);  // NOLINT: texts convert implicitly
  utString(utStringLit, const char* text);
  utString(utCopy, const char* text);
  utString(utStringArray, const char* buffer, int length);
  utString(const utString& s, int position);
  utString(const utString& s, int position, int count);
  utString(const utString& other);
  ~utString();

  utString& operator=(const utString& other) {
    if (this == &other) return *this;
    if (other.ref_) other.ref_->increment();
    release();
    text_ = other.text_;
    length_ = other.length_;
    ref_ = other.ref_;
    return *this;
  }
  void set_invalid() { *this = utString(); }
  void modify() {
    if (ref_ && ref_->count() != 1 && ref_->count() != -1) make_private();
  }

  // Null for the invalid string.
  const char* text() const;
  int length() const;
  bool valid() const;

  utString operator+(const utString& other) const;
  utString& operator<<(const utString& other);
  utString& operator+=(const utString& other);
  // 0 when the texts are equal ignoring ASCII case, else -1 or 1.
  int case_compare(const utString& other) const;
  utString remove_trailing_chars(const char* set) const;
  utString remove_leading_chars(const char* set) const;

 private:
  void assign_copy(const char* text, int length);
  void release();
  void make_private();

  char* text_ = nullptr;
  int length_ = 0;
  utRef* ref_ = nullptr;
};
