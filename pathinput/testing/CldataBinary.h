#pragma once
// Test helper: writes binary CLDATA, and one toolpath in both encodings.
// Words are typed: an integer (its low 16 bits in a 4-byte word), a real
// (single precision) or a text (one word per character). A record's data
// longer than 128 bytes is split into segments as the encoding wants.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pathinput/testing/CldataText.h"

namespace trdtest {

struct Word {
  enum Kind { kInt, kReal, kText } kind = kInt;
  long long integer = 0;
  double real = 0.0;
  std::string text;
};

inline Word Int(long long value) { return Word{Word::kInt, value, 0.0, {}}; }
inline Word Real(double value) { return Word{Word::kReal, 0, value, {}}; }
inline Word Text(std::string text) { return Word{Word::kText, 0, 0.0, std::move(text)}; }

inline void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The data words of a record, as bytes.
inline std::string WordBytes(const std::vector<Word>& words) {
  std::string out;
  for (const Word& word : words) {
    if (word.kind == Word::kInt) {
      PutLittleEndian(out, static_cast<std::uint32_t>(word.integer) & 0xFFFF, 4);
    } else if (word.kind == Word::kReal) {
      const float value = static_cast<float>(word.real);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &value, 4);
      PutLittleEndian(out, bits, 4);
    } else {
      for (const char c : word.text) out += std::string{c, '\0', '\0', '\0'};
    }
  }
  return out;
}

inline int WordCountOf(const std::vector<Word>& words) {
  int count = 0;
  for (const Word& word : words) count += word.kind == Word::kText ? static_cast<int>(word.text.size()) : 1;
  return count;
}

// A record's data split into physical segments: 0x81 and 128 bytes while
// more follows, then the length and the rest; each segment with its
// trailing byte.
inline std::string Segments(const std::string& data) {
  std::string out;
  std::size_t at = 0;
  while (data.size() - at > 128) {
    out += '\x81';
    out += data.substr(at, 128);
    out += '\0';
    at += 128;
  }
  out += static_cast<char>(data.size() - at);
  out += data.substr(at);
  out += '\0';
  return out;
}

class CldataBinary {
 public:
  CldataBinary() : bytes_("K") {}

  CldataBinary& Record(int recordClass, int code, const std::vector<Word>& words) {
    std::string data;
    PutLittleEndian(data, static_cast<std::uint32_t>(WordCountOf(words) + 3), 2);
    PutLittleEndian(data, static_cast<std::uint32_t>(++sequence_), 4);
    PutLittleEndian(data, static_cast<std::uint32_t>(recordClass), 4);
    PutLittleEndian(data, static_cast<std::uint32_t>(code), 4);
    bytes_ += Segments(data + WordBytes(words));
    return *this;
  }
  // A record given as its logical data (word count, numbers, words).
  CldataBinary& Raw(const std::string& data) {
    ++sequence_;
    bytes_ += Segments(data);
    return *this;
  }
  CldataBinary& Fini() {
    std::string data;
    PutLittleEndian(data, 2, 2);
    PutLittleEndian(data, static_cast<std::uint32_t>(++sequence_), 4);
    PutLittleEndian(data, 14000, 4);
    bytes_ += Segments(data);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int sequence_ = 0;
};

// One toolpath written in both encodings at once.
class CldataProgram {
 public:
  CldataProgram& Record(int recordClass, int code, const std::vector<Word>& words) {
    std::vector<std::string> fields;
    for (const Word& word : words)
      fields.push_back(word.kind == Word::kInt    ? I(word.integer)
                       : word.kind == Word::kReal ? F(word.real)
                                                  : A(word.text));
    ascii_.RecordWords(recordClass, code, fields);
    binary_.Record(recordClass, code, words);
    return *this;
  }
  CldataProgram& Motion(int recordClass, int code, std::initializer_list<double> values) {
    std::vector<Word> words = {Int(0), Int(0)};
    for (double value : values) words.push_back(Real(value));
    return Record(recordClass, code, words);
  }
  CldataProgram& Goto(std::initializer_list<double> values) { return Motion(5000, 5, values); }
  CldataProgram& Directive(const std::string& text) { return Record(2000, 1079, {Int(0), Text(text)}); }
  CldataProgram& Fini() {
    ascii_.Fini();
    binary_.Fini();
    return *this;
  }
  const std::string& Ascii() const { return ascii_.Text(); }
  const std::string& Binary() const { return binary_.Bytes(); }

 private:
  CldataText ascii_;
  CldataBinary binary_;
};

}  // namespace trdtest
