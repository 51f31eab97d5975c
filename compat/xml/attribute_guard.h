#pragma once
// Internal to compat/xml: checks the bytes of a document before the parser
// sees them, so that a document whose parse would cost more than its size
// is refused at once. libxml2 compares each attribute of a tag with every
// one before it (duplicates), and each namespace declaration with every one
// in scope: an element with n attributes costs n² steps, and 200,000 of
// them in 2 MB take minutes. The guard refuses
//  - a start tag with more than kMaxAttributes attributes,
//  - more than kMaxNamespaces namespace declarations in scope at once,
//  - elements nested more than kMaxDepth deep,
//  - an attribute value longer than kMaxAttributeValue characters,
//  - a declared encoding other than UTF-8, UTF-16, UTF-32 and the
//    single-byte encodings that keep ASCII where it is (ISO-8859-n,
//    Windows-125n), one that disagrees with the byte order mark, and
//    EBCDIC and UCS-4 in the byte orders 2143 and 3412: in any other encoding (UTF-7, EBCDIC,
//    multi-byte code pages) the bytes the guard reads are not the
//    characters the parser reads, so the counts above would not hold.
//
// The scan knows XML's markup only as far as it must to find start tags:
// comments, CDATA sections, processing instructions, the document type
// declaration with its internal subset, and quoted attribute values. It
// reads UTF-8 and the single-byte encodings, UTF-16 and UTF-32 (found from
// the first bytes as the parser finds them).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvxml::detail {

class AttributeGuard {
 public:
  // Attributes one element may carry: far beyond any document of ours.
  static constexpr std::size_t kMaxAttributes = 256;
  // Namespace declarations in scope at once (on an element and its ancestors).
  static constexpr std::size_t kMaxNamespaces = 256;
  // Elements open at once.
  static constexpr std::size_t kMaxDepth = 256;
  // Characters of one attribute value (in UTF-8, bytes).
  static constexpr std::size_t kMaxAttributeValue = std::size_t{1} << 20;

  // `declarationCounts`: false when the bytes are UTF-8 whatever the
  // document declares (a text handed over decoded).
  explicit AttributeGuard(std::size_t limit = kMaxAttributes, bool declarationCounts = true)
      : limit_(limit), declarationCounts_(declarationCounts) {}

  // Scans the next bytes of the document; false once it is refused (and
  // for every call after that).
  bool Scan(const char* bytes, std::size_t size);
  // Why the document was refused (UTF-8), and the element's name and line
  // (from 1).
  const std::string& Reason() const { return reason_; }
  const std::string& Element() const { return element_; }
  long Line() const { return line_; }
  // Whether the parser reads the bytes scanned so far as UTF-8: a document
  // of single bytes that declares no other encoding (or bytes handed over
  // decoded).
  bool ReadsUtf8() const { return !declarationCounts_ || (unitSize_ == 1 && declaredUtf8_); }

 private:
  enum class State {
    kText,
    kOpen,      // after '<'
    kTag,       // inside a start tag
    kTagQuote,  // inside an attribute value
    kEndTag,
    kBang,  // after "<!": a comment, CDATA or a declaration
    kComment,
    kCData,
    kInstruction,
    kDeclaration,      // <!DOCTYPE ...> and the declarations of its subset
    kDeclarationOpen,  // after '<' inside the internal subset
    kDeclarationQuote,
  };
  // One character (a byte, or a unit of UTF-16 or UTF-32); false when the
  // document is refused at it.
  bool Step(char32_t c);
  bool InTag(char32_t c, char32_t last);
  bool Refuse(std::string reason);
  bool RefuseElement(const std::string& what);
  // The XML declaration's encoding, once the declaration has ended.
  bool CheckDeclaration();
  // The first four bytes are UCS-4 in the order 2143 or 3412.
  bool UnusualUcs4Order() const;
  // Byte by byte, text and attribute values passed at once.
  bool ScanBytes(const char* bytes, std::size_t size);
  bool ScanUnits(const char* bytes, std::size_t size);
  // The encoding's character unit, from the document's first four bytes.
  void DetectUnits();

  std::size_t limit_;
  bool declarationCounts_;
  bool refused_ = false;
  // Bytes per character unit (0 while undecided) and order.
  int unitSize_ = 0;
  bool bigEndian_ = false;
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
  std::string reason_;
  long line_ = 1;
  // Attribute names: whether one is being read, its first characters and length.
  int attributeState_ = 0;  // 0 between attributes, 1 in a name, 2 after it
  std::string attribute_;
  std::size_t attributeLength_ = 0;
  std::size_t valueLength_ = 0;
  // Namespace declarations of the tag being read, and of each open element.
  std::size_t tagNamespaces_ = 0;
  std::vector<std::uint32_t> openNamespaces_;
  std::size_t namespacesInScope_ = 0;
  // The document starts with UTF-8's byte order mark: it declares UTF-8 or
  // nothing (the parser would read the declared encoding).
  bool utf8Mark_ = false;
  // The XML declaration names no encoding but UTF-8.
  bool declaredUtf8_ = true;
  // Nothing but a byte order mark read so far; the XML declaration's text.
  bool atStart_ = true;
  bool maybeDeclaration_ = false;
  bool inDeclaration_ = false;
  std::string declaration_;
};

}  // namespace qvxml::detail
