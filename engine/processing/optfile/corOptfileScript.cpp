#include "engine/processing/optfile/corOptfileScript.h"

#include "engine/foundation/util/utlReportedError.h"

namespace {

constexpr std::u16string_view kLineBreaks = u"\r\n";
constexpr auto npos = std::u16string_view::npos;

[[noreturn]] void Fail(corInfoOutput& output, int number, const char16_t* format, const char16_t* argument = nullptr) {
  output.Error(1, number, format, argument);
  throw utlReportedError();
}

[[noreturn]] void FailSyntax(corInfoOutput& output) { Fail(output, 58, u"Syntax error in the advanced script"); }

void StripLineComments(utlBstring& text, std::u16string_view marker) {
  const std::u16string_view source(text);
  std::size_t comment = FindLineComment(source, marker);
  if (comment == npos) return;
  utlBstring kept;
  std::size_t pos = 0;
  while (comment != npos) {
    kept.append(source.substr(pos, comment - pos));
    pos = source.find_first_of(kLineBreaks, comment);
    comment = pos == npos ? npos : FindLineComment(source, marker, pos);
  }
  if (pos != npos) kept.append(source.substr(pos));
  text.swap(kept);
}

// Block comments from the first start marker to the first end marker at or
// after it, again and again. Removing one may join a new start marker across
// its edges, so the next search starts a marker's length earlier.
void StripBlockComments(utlBstring& text, std::u16string_view start, std::u16string_view end) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = text.find(start, from);
    if (open == npos) return;
    const std::size_t close = text.find(end, open);
    if (close == npos) return;
    text.erase(open, close + end.size() - open);
    from = open >= start.size() - 1 ? open - (start.size() - 1) : 0;
  }
}

// Unwraps every `opener` name ")%" marker, searching from the start again,
// since an unwrapped name may join a new marker with its surroundings.
void UnwrapMarkers(utlBstring& text, std::u16string_view opener, corInfoOutput& output) {
  constexpr std::u16string_view closer = u")%";
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = text.find(opener, from);
    if (open == npos) return;
    const std::size_t nameStart = open + opener.size();
    const std::size_t close = text.find(closer, nameStart);
    if (close == npos || close == nameStart) FailSyntax(output);
    text.erase(close, closer.size());
    text.erase(open, opener.size());
    from = open >= opener.size() - 1 ? open - (opener.size() - 1) : 0;
  }
}

// A marker the editor could not resolve names something the engine does
// not know.
void RefuseUnrecognised(const utlBstring& text, std::u16string_view opener, int number, const char16_t* format,
                        corInfoOutput& output) {
  const std::size_t open = text.find(opener);
  if (open == npos) return;
  const std::size_t close = text.find(u")%", open);
  if (close == npos) FailSyntax(output);
  const std::size_t nameStart = open + opener.size();
  const utlBstring name = text.substr(nameStart, close - nameStart);
  Fail(output, number, format, name.c_str());
}

}  // namespace

std::size_t FindLineComment(std::u16string_view text, std::u16string_view marker, std::size_t from) {
  for (;;) {
    const std::size_t comment = text.find(marker, from);
    if (comment == npos) return npos;
    const std::size_t quote = text.find(u'"', from);
    if (quote == npos || quote > comment) return comment;
    const std::size_t close = text.find(u'"', quote + 1);
    if (close == npos) return npos;
    from = close + 1;
  }
}

corScriptCommentMarkers corScriptCommentMarkers::Of(std::u16string_view language) {
  if (language == u"JScript") return {u"//", u"/*", u"*/"};
  if (language == u"VBScript") return {u"'", u"{", u"}"};
  return {};
}

void StripScriptComments(utlBstring& text, const corScriptCommentMarkers& markers) {
  if (!markers.HasComments()) return;
  StripLineComments(text, markers.line);
  StripBlockComments(text, markers.blockStart, markers.blockEnd);
}

void ResolveScriptNameMarkers(utlBstring& text, corInfoOutput& output) {
  UnwrapMarkers(text, u"%br(", output);
  UnwrapMarkers(text, u"%pr(", output);
  RefuseUnrecognised(text, u"%b(", 10, u"Unrecognised command name in advanced script (%1)", output);
  RefuseUnrecognised(text, u"%p(", 11, u"Unrecognised parameter name in advanced script (%1)", output);
}
