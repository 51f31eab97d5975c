#pragma once
// A streaming (SAX-style) XML reader: the document is read in chunks and
// reported as events, never held whole. Built for the engine's streaming
// road over program models of millions of elements: names are converted to
// UTF-16 once per parse and handed out as views of buffers that the reader
// reuses, so an element costs no allocation of ours.
//
// Views passed to a callback are valid during that callback only.
//
// The same safety as a Document load: no network, no external DTD or
// entity, and a document that declares entities is refused.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "compat/object/stream.h"
#include "compat/xml/error.h"

namespace qvxml {
namespace detail {
struct SaxState;
}

struct SaxName {
  std::u16string_view qualified_name;  // as written: "qvl:configuration", "X"
  std::u16string_view local_name;      // "configuration"
  std::u16string_view namespace_uri;   // empty when none
};

struct SaxAttribute {
  SaxName name;
  std::u16string_view value;
};

// The attributes of one start tag, in document order. Namespace
// declarations (xmlns, xmlns:p) are not among them.
class SaxAttributes {
 public:
  std::size_t Length() const noexcept { return items_.size(); }
  const SaxAttribute& operator[](std::size_t index) const { return items_[index]; }
  // By qualified name as written; null when absent.
  const SaxAttribute* Find(std::u16string_view qualified_name) const noexcept;
  // The value by qualified name; empty when absent.
  std::u16string_view Value(std::u16string_view qualified_name) const noexcept;
  bool Has(std::u16string_view qualified_name) const noexcept { return Find(qualified_name) != nullptr; }

  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

 private:
  friend struct detail::SaxState;
  std::vector<SaxAttribute> items_;
};

// What a callback tells the reader.
enum class SaxAction {
  kContinue,
  kStop,  // end the parse now: no further callback; the parse reports kStopped
};

class SaxHandler {
 public:
  virtual ~SaxHandler() = default;
  virtual SaxAction StartElement(const SaxName& name, const SaxAttributes& attributes) { return SaxAction::kContinue; }
  virtual SaxAction EndElement(const SaxName& name) { return SaxAction::kContinue; }
  // Character data: text and the content of CDATA sections, entities and
  // character references resolved. A run of text may come in several calls
  // (at chunk boundaries, around references, between text and CDATA) unless
  // the reader coalesces (SaxReader::SetCoalesceCharacters).
  virtual SaxAction Characters(std::u16string_view text) { return SaxAction::kContinue; }
};

enum class SaxStatus {
  kCompleted,  // the whole document was read and is well-formed
  kStopped,    // a callback returned SaxAction::kStop
  kFailed,     // malformed XML or unreadable input: see error
};

struct SaxResult {
  SaxStatus status = SaxStatus::kCompleted;
  ParseError error;  // set for kFailed
};

class SaxReader {
 public:
  SaxReader();
  ~SaxReader();
  SaxReader(const SaxReader&) = delete;
  SaxReader& operator=(const SaxReader&) = delete;

  // Bytes read from a file or stream at a time (default 64 KiB).
  void SetChunkSize(std::size_t bytes);
  // When on, the character data between two tags comes in one call (text
  // and CDATA together). Off by default.
  void SetCoalesceCharacters(bool on);

  SaxResult ParseFile(std::u16string_view path, SaxHandler& handler);
  // Text that is already decoded: its declared encoding is ignored.
  SaxResult ParseXml(std::u16string_view text, SaxHandler& handler);
  // Bytes in any encoding that the document declares; read in chunks.
  SaxResult ParseStream(qvcom::ISequentialStream* stream, SaxHandler& handler);

  // The line the parser is on; meaningful inside a callback.
  long CurrentLine() const noexcept;

 private:
  std::unique_ptr<detail::SaxState> state_;
};

}  // namespace qvxml
