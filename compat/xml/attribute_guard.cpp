/*
 * Walks a document's bytes ahead of the XML parser and stops at the first construct over a limit.
 * Scan settles the character width from the first four bytes, then hands the data to ScanBytes or
 * ScanUnits, which feed characters to Step. Step is a state machine kept wholly in members, so the
 * pieces must come in document order but may be cut anywhere, even inside a tag or a character.
 * InTag does the counting within start tags, and CheckDeclaration judges the encoding once the XML
 * declaration closes. A refusal travels back through all of them as false, and the object stays
 * refused.
 */
#include "compat/xml/attribute_guard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qvxml::detail {

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Keeps messages and name comparisons in plain ASCII. A character beyond it becomes '?', which
// occurs in no markup word or encoding name compared here, so it cannot produce a false match.
char Ascii(char32_t c) { return c < 0x80 ? static_cast<char>(c) : '?'; }

// How much of a refused element's name the message shows.
constexpr std::size_t kNameShown = 64;
// An XML declaration is a few dozen characters.
constexpr std::size_t kMaxDeclaration = 1024;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// "PREFIX<number>" with the number between `low` and `high`.
bool NumberedName(std::string_view name, std::string_view prefix, int low, int high) {
  if (!name.starts_with(prefix)) return false;
  const std::string_view digits = name.substr(prefix.size());
  // Four digits at most keep n within 9999, so the sum below cannot overflow. "WINDOWS-1252" with
  // the prefix "WINDOWS-" leaves "1252", which gives 1252 and lies between 1250 and 1258.
  if (digits.empty() || digits.size() > 4) return false;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= low && n <= high;
}

// Encodings whose bytes the guard reads as the parser reads the characters.
bool Accepted(std::string_view declared, int unitSize) {
  // The comparison ignores case, and the answer depends on the width found in the bytes: "utf-16"
  // is accepted with units of two bytes and rejected with single bytes.
  const std::string name = Upper(declared);
  if (unitSize == 2) return name == "UTF-16" || name == "UTF16" || name == "UTF-16LE" || name == "UTF-16BE";
  if (unitSize == 4)
    return name == "UTF-32" || name == "UTF32" || name == "UTF-32LE" || name == "UTF-32BE" || name == "UCS-4" ||
           name == "UCS4" || name == "ISO-10646-UCS-4";
  // Single bytes: UTF-8, and the 8-bit encodings that keep ASCII's bytes.
  return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" || name == "LATIN1" ||
         name == "ISO-LATIN-1" || NumberedName(name, "ISO-8859-", 1, 16) || NumberedName(name, "ISO_8859-", 1, 16) ||
         NumberedName(name, "ISO8859-", 1, 16) || NumberedName(name, "WINDOWS-", 1250, 1258) ||
         NumberedName(name, "CP", 1250, 1258);
}

}  // namespace

bool AttributeGuard::UnusualUcs4Order() const {
  const auto b = [this](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
  // Needs four bytes in pending_. The character '<' is 00 00 00 3C in UCS-4; with the bytes of
  // each pair swapped it arrives as 00 00 3C 00, and with the two pairs exchanged as 00 3C 00 00.
  // The byte order mark is matched in the same two arrangements.
  const bool order2143 = b(0) == 0 && b(1) == 0 && ((b(2) == '<' && b(3) == 0) || (b(2) == 0xFF && b(3) == 0xFE));
  const bool order3412 = b(2) == 0 && b(3) == 0 && ((b(0) == 0 && b(1) == '<') || (b(0) == 0xFE && b(1) == 0xFF));
  return order2143 || order3412;
}

// Needs four bytes in pending_. The four-byte forms are tested first because the UTF-32 mark FF FE
// 00 00 begins with the UTF-16 mark FF FE. Whatever matches no pattern is read as single bytes.
void AttributeGuard::DetectUnits() {
  const auto b = [this](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
  unitSize_ = 1;
  if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
      (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<')) {
    unitSize_ = 4;
    bigEndian_ = true;
  } else if ((b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
             (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0)) {
    unitSize_ = 4;
  } else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<' && b(2) == 0 && b(3) == '?')) {
    unitSize_ = 2;
    bigEndian_ = true;
  } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0 && b(2) == '?' && b(3) == 0)) {
    unitSize_ = 2;
  }
}

// Returns false so that a caller can refuse and leave in one statement.
bool AttributeGuard::Refuse(std::string reason) {
  refused_ = true;
  reason_ = std::move(reason);
  return false;
}

// name_ holds at most kNameShown characters, so a very long element name is cut in the message and
// in Element().
bool AttributeGuard::RefuseElement(const std::string& what) {
  element_ = name_;
  return Refuse("Element '" + name_ + "' " + what);
}

bool AttributeGuard::Scan(const char* bytes, std::size_t size) {
  if (refused_) return false;
  if (unitSize_ == 0) {
    // Four bytes decide; a document shorter than that has no tag to count.
    std::size_t taken = 0;
    while (pending_.size() < 4 && taken < size) pending_ += bytes[taken++];
    // A short first piece is kept in pending_, and the decision waits for a later call. Until then
    // the document counts as fine.
    if (pending_.size() < 4) return true;
    if (declarationCounts_ && static_cast<unsigned char>(pending_[0]) == 0x4C &&
        static_cast<unsigned char>(pending_[1]) == 0x6F && static_cast<unsigned char>(pending_[2]) == 0xA7 &&
        static_cast<unsigned char>(pending_[3]) == 0x94)
      return Refuse("The document is written in EBCDIC, which is not read");
    // UCS-4 with its bytes in pairs swapped: read a byte at a time, its
    // markup would be counted between zero bytes and named by them.
    if (declarationCounts_ && UnusualUcs4Order())
      return Refuse("The document is written in UCS-4 of a byte order that is not read");
    // Must follow the two refusals above: FE FF 00 00, a mark in the order 3412, would pass here
    // as the mark of big-endian UTF-16.
    DetectUnits();
    utf8Mark_ = unitSize_ == 1 && static_cast<unsigned char>(pending_[0]) == 0xEF &&
                static_cast<unsigned char>(pending_[1]) == 0xBB && static_cast<unsigned char>(pending_[2]) == 0xBF;
    std::string first;
    // pending_ has to be empty before scanning starts, since ScanUnits collects its unfinished
    // unit there. The four bytes are then scanned like any others, so markup within them is not
    // lost.
    first.swap(pending_);
    const bool fine = unitSize_ == 1 ? ScanBytes(first.data(), first.size()) : ScanUnits(first.data(), first.size());
    if (!fine) return false;
    bytes += taken;
    size -= taken;
  }
  return unitSize_ == 1 ? ScanBytes(bytes, size) : ScanUnits(bytes, size);
}

bool AttributeGuard::ScanBytes(const char* bytes, std::size_t size) {
  const char* p = bytes;
  const char* const end = bytes + size;
  while (p < end) {
    // Most of a document is text between tags, and attribute values.
    if ((state_ == State::kText && !atStart_) || state_ == State::kTagQuote) {
      // Only one character can end either of these states, so the search jumps straight to it. At
      // the start of the document this is not done, because Step has to see a byte order mark and
      // the first character one by one.
      const char wanted = state_ == State::kText ? '<' : static_cast<char>(quote_);
      const void* found = std::memchr(p, wanted, static_cast<std::size_t>(end - p));
      const char* stop = found ? static_cast<const char*>(found) : end;
      if (state_ == State::kTagQuote) {
        // The characters jumped over never reach Step, so their number is added here. The sum
        // carries on over calls: a value cut into pieces of 600,000 and 500,000 bytes is refused
        // in the second, as 1,100,000 exceeds 1,048,576.
        valueLength_ += static_cast<std::size_t>(stop - p);
        if (valueLength_ > kMaxAttributeValue) {
          line_ += std::count(bytes, stop, '\n');
          return RefuseElement("has an attribute value of more than " + std::to_string(kMaxAttributeValue) +
                               " characters");
        }
      }
      if (!found) break;
      p = stop;
    }
    if (!Step(static_cast<unsigned char>(*p))) {
      // Line breaks are counted in bulk when the scan leaves this piece. On a refusal only those
      // before the refused character count, so Line() names the line it stands on.
      line_ += std::count(bytes, p, '\n');
      return false;
    }
    ++p;
  }
  line_ += std::count(bytes, end, '\n');
  return true;
}

bool AttributeGuard::ScanUnits(const char* bytes, std::size_t size) {
  const auto width = static_cast<std::size_t>(unitSize_);
  for (std::size_t i = 0; i < size; ++i) {
    pending_ += bytes[i];
    if (pending_.size() < width) continue;
    char32_t unit = 0;
    for (std::size_t k = 0; k < width; ++k) {
      // Takes the most significant byte first in either order. The little-endian pair 3C 00 is
      // read from its end: 00, then 3C, which gives 0x3C, '<'.
      const auto byte = static_cast<unsigned char>(pending_[bigEndian_ ? k : width - 1 - k]);
      unit = (unit << 8) | byte;
    }
    pending_.clear();
    if (!Step(unit)) return false;
    if (unit == '\n') ++line_;
  }
  return true;
}

bool AttributeGuard::CheckDeclaration() {
  // "xml" and blanks, then pseudo-attributes; a processing instruction
  // with another target declares nothing.
  const std::string_view text = declaration_;
  // The character after "xml" must be a blank, so "xml-stylesheet" is not taken for the
  // declaration.
  if (!text.starts_with("xml") || (text.size() > 3 && !IsSpace(static_cast<unsigned char>(text[3])))) return true;
  if (!declarationCounts_) return true;
  const auto skipBlanks = [&](std::size_t at) {
    while (at < text.size() && IsSpace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
  };
  // Each name = "value" in turn: "encoding" inside another value is no name.
  std::size_t at = 3;
  // Each round takes one name and its quoted value. For "xml version='1.0' encoding='UTF-8'" the
  // first round reads "version" and goes on, the second reads "encoding" and decides. If the text
  // runs out first, the empty name ends the loop with nothing refused.
  for (;;) {
    at = skipBlanks(at);
    const std::size_t nameStart = at;
    while (at < text.size() && text[at] != '=' && !IsSpace(static_cast<unsigned char>(text[at]))) ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    at = skipBlanks(at);
    // Anything malformed the parser refuses itself.
    if (name.empty() || at >= text.size() || text[at] != '=') return true;
    at = skipBlanks(at + 1);
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return true;
    const std::size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos) return true;
    const std::string_view value = text.substr(at + 1, close - at - 1);
    at = close + 1;
    if (name != "encoding") continue;
    const std::string upper = Upper(value);
    declaredUtf8_ = upper == "UTF-8" || upper == "UTF8";
    // With the mark present even an otherwise accepted encoding such as ISO-8859-1 is refused, so
    // this test comes before the general one.
    if (utf8Mark_ && upper != "UTF-8" && upper != "UTF8")
      return Refuse("The document's encoding '" + std::string(value.substr(0, kNameShown)) +
                    "' does not match its byte order mark, which is UTF-8's");
    if (Accepted(value, unitSize_)) return true;
    // A name read in another width: the declaration does not match the bytes.
    if (Accepted(value, 1) || Accepted(value, 2) || Accepted(value, 4))
      return Refuse("The document's encoding '" + std::string(value.substr(0, kNameShown)) +
                    "' does not match its first bytes");
    return Refuse("The document's encoding '" + std::string(value.substr(0, kNameShown)) +
                  "' is not read: only UTF-8, UTF-16, UTF-32, ISO-8859 and Windows-1250 to 1258 are");
  }
}

bool AttributeGuard::InTag(char32_t c, char32_t last) {
  if (naming_) {
    // The character that ends the element's name is not consumed here: it falls through, so the
    // '>' of "<a>" still closes the tag and a '/' is still noted.
    if (!(IsSpace(c) || c == '/' || c == '>' || c == '=')) {
      if (name_.size() < kNameShown) name_ += Ascii(c);
      return true;
    }
    naming_ = false;
  }
  if (c == '"' || c == '\'') {
    quote_ = c;
    state_ = State::kTagQuote;
    valueLength_ = 0;
    attributeState_ = 0;
    return true;
  }
  if (c == '=') {
    // Attributes are counted by their '=' signs; one inside a value is not seen here because
    // quotes have their own state. With a limit of 256 the 257th sign refuses the element.
    if (++count_ > limit_) return RefuseElement("has more than " + std::to_string(limit_) + " attributes");
    // attribute_ keeps only six characters, so the full length is needed too: "xmlns" has length
    // 5, and a prefixed declaration such as "xmlns:a" is longer than 6.
    const bool declaration = (attributeLength_ == 5 && attribute_ == "xmlns") ||
                             (attributeLength_ > 6 && std::string_view(attribute_).starts_with("xmlns:"));
    attributeState_ = 0;
    if (declaration && ++tagNamespaces_ + namespacesInScope_ > kMaxNamespaces)
      return RefuseElement("has more than " + std::to_string(kMaxNamespaces) + " namespace declarations in scope");
    return true;
  }
  if (c == '>') {
    state_ = State::kText;
    // A '/' that ends a quoted value does not count here, since the character before '>' is then
    // the closing quote.
    if (last == '/') return true;  // an empty element opens nothing
    if (openNamespaces_.size() >= kMaxDepth)
      return RefuseElement("is nested more than " + std::to_string(kMaxDepth) + " levels deep");
    // One entry for each open element, zero included, so that the matching end tag can take back
    // exactly what this tag added.
    openNamespaces_.push_back(static_cast<std::uint32_t>(tagNamespaces_));
    namespacesInScope_ += tagNamespaces_;
    return true;
  }
  if (IsSpace(c) || c == '/') {
    // The name read so far is kept after a blank, so "xmlns = 'u'" is still recognised when its
    // '=' comes. It is cleared when the next name begins.
    if (attributeState_ == 1) attributeState_ = 2;
    return true;
  }
  if (attributeState_ != 1) {
    attribute_.clear();
    attributeLength_ = 0;
    attributeState_ = 1;
  }
  ++attributeLength_;
  if (attribute_.size() < 6) attribute_ += Ascii(c);
  return true;
}

bool AttributeGuard::Step(char32_t c) {
  const char32_t beforeLast = beforeLast_;
  const char32_t last = last_;
  beforeLast_ = last_;
  last_ = c;
  switch (state_) {
    case State::kText:
      if (atStart_) {
        // A byte order mark (as UTF-8 bytes or one unit) keeps the start.
        if (c == 0xFEFF || c == 0xEF || c == 0xBB || c == 0xBF) return true;
        atStart_ = false;
        // Only a '<' as the very first character, after a byte order mark at most, can open the
        // XML declaration.
        maybeDeclaration_ = c == '<';
      }
      if (c == '<') state_ = State::kOpen;
      return true;
    case State::kOpen: {
      const bool declaration = maybeDeclaration_;
      maybeDeclaration_ = false;
      if (c == '!') {
        state_ = State::kBang;
        returnState_ = State::kText;
        bang_.clear();
      } else if (c == '?') {
        state_ = State::kInstruction;
        returnState_ = State::kText;
        inDeclaration_ = declaration;
        declaration_.clear();
      } else if (c == '/') {
        state_ = State::kEndTag;
      } else {
        state_ = State::kTag;
        count_ = 0;
        tagNamespaces_ = 0;
        attributeState_ = 0;
        name_.clear();
        naming_ = true;
        // The character after '<' already belongs to the element's name, so it is stepped again in
        // the new state.
        return Step(c);
      }
      return true;
    }
    case State::kTag: return InTag(c, last);
    case State::kTagQuote:
      if (c == quote_) {
        state_ = State::kTag;
      } else if (++valueLength_ > kMaxAttributeValue) {
        return RefuseElement("has an attribute value of more than " + std::to_string(kMaxAttributeValue) +
                             " characters");
      }
      return true;
    case State::kEndTag:
      if (c == '>') {
        state_ = State::kText;
        // Names are not compared, and an end tag with nothing open is passed over, which keeps the
        // count in scope from dropping below zero.
        if (!openNamespaces_.empty()) {
          namespacesInScope_ -= openNamespaces_.back();
          openNamespaces_.pop_back();
        }
      }
      return true;
    case State::kBang: {
      bang_ += Ascii(c);
      static constexpr std::string_view kComment = "--";
      static constexpr std::string_view kCData = "[CDATA[";
      if (bang_ == kComment) {
        state_ = State::kComment;
        last_ = beforeLast_ = 0;  // the opening dashes close nothing
      } else if (bang_ == kCData && returnState_ == State::kText) {
        state_ = State::kCData;
      } else if (!kComment.starts_with(bang_) && !kCData.starts_with(bang_)) {
        // A declaration: the document type, or one inside its subset.
        if (returnState_ == State::kText) depth_ = 0;
        // The characters held back while a comment or CDATA section was still possible are
        // replayed, as they may matter here: in "<!->" the '>' must still close the declaration.
        state_ = State::kDeclaration;
        std::string seen;
        seen.swap(bang_);
        for (const char b : seen)
          if (!Step(static_cast<unsigned char>(b))) return false;
      }
      return true;
    }
    case State::kComment:
      if (c == '>' && last == '-' && beforeLast == '-') state_ = returnState_;
      return true;
    case State::kCData:
      if (c == '>' && last == ']' && beforeLast == ']') state_ = State::kText;
      return true;
    case State::kInstruction:
      if (c == '>' && last == '?') {
        state_ = returnState_;
        if (inDeclaration_) {
          inDeclaration_ = false;
          // For "<?>" the text is empty, because the opening '?' also serves as the closing one.
          if (!declaration_.empty()) declaration_.pop_back();  // the '?'
          return CheckDeclaration();
        }
      } else if (inDeclaration_) {
        if (declaration_.size() >= kMaxDeclaration)
          return Refuse("The XML declaration is longer than " + std::to_string(kMaxDeclaration) + " characters");
        declaration_ += Ascii(c);
      }
      return true;
    case State::kDeclaration:
      if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::kDeclarationQuote;
      } else if (c == '[') {
        ++depth_;
      } else if (c == ']') {
        depth_ = std::max(0, depth_ - 1);
      } else if (c == '<' && depth_ > 0) {
        // Declarations inside the subset share this state. Their own '>' comes at a depth above
        // zero and ends nothing; only the '>' after the closing bracket returns to text.
        state_ = State::kDeclarationOpen;
      } else if (c == '>' && depth_ == 0) {
        state_ = State::kText;
      }
      return true;
    case State::kDeclarationOpen:
      // A comment or instruction inside the subset must lead back into it; returning to text would
      // make the rest of the subset count as content.
      returnState_ = State::kDeclaration;
      if (c == '!') {
        state_ = State::kBang;
        bang_.clear();
      } else if (c == '?') {
        state_ = State::kInstruction;
      } else {
        state_ = State::kDeclaration;
      }
      return true;
    case State::kDeclarationQuote:
      // Brackets and '>' inside a quoted literal, as in an entity's value, are passed over and
      // cannot change the depth or end the declaration.
      if (c == quote_) state_ = State::kDeclaration;
      return true;
  }
  return true;
}

}  // namespace qvxml::detail
