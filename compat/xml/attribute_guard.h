#pragma once
// Internal to compat/xml: counts the attributes of each start tag in the
// bytes before the parser sees them, so that an element with too many is
// refused before it is parsed. libxml2 compares each attribute of a tag
// with every one before it (duplicates), and its tree appends each to the
// end of a list: an element with n attributes costs n² steps, and 200,000
// of them in 2 MB take minutes.
//
// The scan knows XML's markup only as far as it must to find start tags:
// comments, CDATA sections, processing instructions, the document type
// declaration with its internal subset, and quoted attribute values. It
// reads UTF-8 and the single-byte encodings, UTF-16 and UTF-32 (found from
// the first bytes as the parser finds them); EBCDIC documents are not
// counted.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qvxml::detail {

class AttributeGuard {
 public:
  // Attributes one element may carry: far beyond any document of ours.
  static constexpr std::size_t kMaxAttributes = 256;

  explicit AttributeGuard(std::size_t limit = kMaxAttributes) : limit_(limit) {}

  // Scans the next bytes of the document; false once a start tag has more
  // attributes than the limit (and for every call after that).
  bool Scan(const char* bytes, std::size_t size);
  // The refused element's name and line (from 1).
  const std::string& Element() const { return element_; }
  long Line() const { return line_; }

 private:
  enum class State {
    kText,
    kOpen,       // after '<'
    kTag,        // inside a start tag
    kTagQuote,   // inside an attribute value
    kEndTag,
    kBang,       // after "<!": a comment, CDATA or a declaration
    kComment,
    kCData,
    kInstruction,
    kDeclaration,       // <!DOCTYPE ...> and the declarations of its subset
    kDeclarationOpen,   // after '<' inside the internal subset
    kDeclarationQuote,
  };
  // One character (a byte, or a unit of UTF-16 or UTF-32); false when it
  // is an attribute too many.
  bool Step(char32_t c);
  // Byte by byte, text and attribute values passed at once.
  bool ScanBytes(const char* bytes, std::size_t size);
  bool ScanUnits(const char* bytes, std::size_t size);
  // The encoding's character unit, from the document's first four bytes.
  void DetectUnits();

  std::size_t limit_;
  bool refused_ = false;
  // Bytes per character unit (0 while undecided, none for EBCDIC) and order.
  int unitSize_ = 0;
  bool bigEndian_ = false;
  bool counted_ = true;
  std::string pending_;  // the bytes of an unfinished unit, or the first ones
  State state_ = State::kText;
  State returnState_ = State::kText;  // where a comment or instruction returns to
  char32_t quote_ = 0;
  char32_t last_ = 0, beforeLast_ = 0;
  std::string bang_;
  int depth_ = 0;  // brackets of the internal subset
  std::size_t count_ = 0;
  bool naming_ = false;
  std::string name_;
  std::string element_;
  long line_ = 1;
};

}  // namespace qvxml::detail
