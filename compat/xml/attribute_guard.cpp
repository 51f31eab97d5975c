#include "compat/xml/attribute_guard.h"

#include <algorithm>
#include <cstring>

namespace qvxml::detail {

namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// How much of a refused element's name the message shows.
constexpr std::size_t kNameShown = 64;

}  // namespace

void AttributeGuard::DetectUnits() {
  const auto b = [this](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
  unitSize_ = 1;
  if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) || (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<')) {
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
  } else if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) {
    counted_ = false;  // EBCDIC
  }
}

bool AttributeGuard::Scan(const char* bytes, std::size_t size) {
  if (refused_) return false;
  if (!counted_) return true;
  if (unitSize_ == 0) {
    // Four bytes decide; a document shorter than that has no tag to count.
    std::size_t taken = 0;
    while (pending_.size() < 4 && taken < size) pending_ += bytes[taken++];
    if (pending_.size() < 4) return true;
    DetectUnits();
    if (!counted_) return true;
    std::string first;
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
    if (state_ == State::kText || state_ == State::kTagQuote) {
      const char wanted = state_ == State::kText ? '<' : static_cast<char>(quote_);
      const void* found = std::memchr(p, wanted, static_cast<std::size_t>(end - p));
      if (!found) break;
      p = static_cast<const char*>(found);
    }
    if (!Step(static_cast<unsigned char>(*p))) {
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
      const auto byte = static_cast<unsigned char>(pending_[bigEndian_ ? k : width - 1 - k]);
      unit = (unit << 8) | byte;
    }
    pending_.clear();
    if (!Step(unit)) return false;
    if (unit == '\n') ++line_;
  }
  return true;
}

bool AttributeGuard::Step(char32_t c) {
  const char32_t beforeLast = beforeLast_;
  const char32_t last = last_;
  beforeLast_ = last_;
  last_ = c;
  switch (state_) {
    case State::kText:
      if (c == '<') state_ = State::kOpen;
      return true;
    case State::kOpen:
      if (c == '!') {
        state_ = State::kBang;
        returnState_ = State::kText;
        bang_.clear();
      } else if (c == '?') {
        state_ = State::kInstruction;
        returnState_ = State::kText;
      } else if (c == '/') {
        state_ = State::kEndTag;
      } else {
        state_ = State::kTag;
        count_ = 0;
        name_.clear();
        naming_ = true;
        return Step(c);
      }
      return true;
    case State::kTag:
      if (naming_) {
        if (IsSpace(c) || c == '/' || c == '>' || c == '=') naming_ = false;
        else if (name_.size() < kNameShown) name_ += c < 0x80 ? static_cast<char>(c) : '?';
      }
      if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::kTagQuote;
      } else if (c == '=') {
        if (++count_ > limit_) {
          refused_ = true;
          element_ = name_;
          return false;
        }
      } else if (c == '>') {
        state_ = State::kText;
      }
      return true;
    case State::kTagQuote:
      if (c == quote_) state_ = State::kTag;
      return true;
    case State::kEndTag:
      if (c == '>') state_ = State::kText;
      return true;
    case State::kBang: {
      bang_ += c < 0x80 ? static_cast<char>(c) : '?';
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
      if (c == '>' && last == '?') state_ = returnState_;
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
        state_ = State::kDeclarationOpen;
      } else if (c == '>' && depth_ == 0) {
        state_ = State::kText;
      }
      return true;
    case State::kDeclarationOpen:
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
      if (c == quote_) state_ = State::kDeclaration;
      return true;
  }
  return true;
}

}  // namespace qvxml::detail
