#pragma once
// Internal to compat/xml: the bytes of a document the parser reads as UTF-8
// are UTF-8. libxml2 takes an overlong form (C1 81 for 'A', E0 81 81) in a
// CDATA section as it stands, and the text comes out with a U+FFFD in its
// place: the document would be read as another text, without a word. Each
// sequence must be the shortest form of a character (not a surrogate, not
// beyond U+10FFFF); a sequence cut by a chunk's end waits for the next.
#include <cstddef>
#include <string>

namespace qvxml::detail {

class Utf8Input {
 public:
  // False at the first byte that makes no character; then Fault() names
  // the bytes and FaultOffset() where they begin in the chunk (0 for
  // bytes begun in an earlier chunk).
  bool Check(const char* bytes, std::size_t size);
  const std::string& Fault() const { return fault_; }
  std::size_t FaultOffset() const { return faultOffset_; }

 private:
  bool Refuse(std::size_t offset);

  // The sequence being read: its bytes so far, how many more it needs and
  // the range its next byte must lie in.
  unsigned char sequence_[4] = {};
  std::size_t held_ = 0;
  std::size_t needed_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;
  std::string fault_;
  std::size_t faultOffset_ = 0;
};

}  // namespace qvxml::detail
