#include "engine/processing/optfile/corXmlAccessDetect.h"

// The scan is written out rather than left to a regular-expression engine:
// the ones at hand backtrack recursively and overflow the stack on a long
// quoted literal, and a script line can be as long as its author likes.

namespace {

constexpr auto npos = std::u16string_view::npos;

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Tracks block comments across lines and tells which part of each line is code.
class CommentTracker {
 public:
  explicit CommentTracker(const corScriptCommentMarkers& markers) : markers_(markers) {}

  // Cuts the comments out of `line`; false when the line is all comment.
  bool CodeOf(utlBstring& line) {
    if (!markers_.HasComments()) return true;
    // A marker inside a double-quoted string is no comment: ReadScript left
    // it there for that reason, and cutting at it would hide what follows.
    const std::size_t lineComment = FindLineComment(line, markers_.line);
    if (lineComment != npos) line.resize(lineComment);
    const std::size_t start = line.find(markers_.blockStart);
    const std::size_t end = line.find(markers_.blockEnd);
    if (start != npos) {
      if (end != npos && end > start) {
        line.erase(start, end - start);
      } else if (end != npos) {
        // A comment ends and another one opens on this line.
        inComment_ = false;
        line.erase(0, end + markers_.blockEnd.size());
        const std::size_t reopen = line.find(markers_.blockStart);
        line.resize(reopen == npos ? 0 : reopen);
        openAfter_ = true;
        return true;
      } else {
        line.resize(start);
        openAfter_ = true;
      }
    } else if (end != npos) {
      line.erase(0, end + markers_.blockEnd.size());
      inComment_ = false;
      return true;
    }
    return !inComment_;
  }

  // After each line: a comment opened on it covers the lines that follow.
  void EndLine() {
    if (openAfter_) inComment_ = true;
    openAfter_ = false;
  }

 private:
  corScriptCommentMarkers markers_;
  bool inComment_ = false;
  bool openAfter_ = false;
};

}  // namespace

bool HasStandaloneWord(std::u16string_view line, std::u16string_view word) {
  for (std::size_t at = line.find(word); at != npos; at = line.find(word, at + 1)) {
    const std::size_t after = at + word.size();
    if ((at == 0 || !IsWordChar(line[at - 1])) && (after == line.size() || !IsWordChar(line[after]))) return true;
  }
  return false;
}

void RemoveQuotedSpans(utlBstring& line, char16_t quote) {
  const std::u16string_view source(line);
  utlBstring kept;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = source.find(quote, pos);
    const std::size_t close = open == npos ? npos : source.find(quote, open + 1);
    if (close == npos) break;
    kept.append(source.substr(pos, open - pos));
    pos = close + 1;
  }
  if (pos == 0) return;
  kept.append(source.substr(pos));
  line.swap(kept);
}

corOptfileReader::XmlAccess DetectScriptXmlAccess(std::u16string_view script, const corScriptCommentMarkers& markers,
                                                  corOptfileReader::XmlAccess level) {
  if (level == corOptfileReader::kFull) return level;
  CommentTracker comments(markers);
  bool usesXml = false;
  bool usesNode = false;
  utlBstring line;
  std::size_t pos = 0;
  while (pos < script.size()) {
    std::size_t lineEnd = script.find_first_of(u"\r\n", pos);
    if (lineEnd == npos) lineEnd = script.size();
    line.assign(script.substr(pos, lineEnd - pos));
    pos = lineEnd + 1;
    if (line.empty()) continue;
    if (comments.CodeOf(line)) {
      RemoveQuotedSpans(line, u'\'');
      RemoveQuotedSpans(line, u'"');
      usesXml = usesXml || HasStandaloneWord(line, u"xml");
      usesNode = usesNode || HasStandaloneWord(line, u"node");
    }
    comments.EndLine();
  }
  if (usesNode) return corOptfileReader::kFull;
  if (usesXml) return corOptfileReader::kSimplified;
  return level;
}
