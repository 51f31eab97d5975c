#pragma once
// The option file's script text as the engine's script host gets it: the
// comments of its language removed, and the editor's name markers resolved.
#include <string_view>

#include "engine/foundation/util/utlBstring.h"
#include "engine/processing/messages/corInfoOutput.h"

// The comment markers of a script language; all empty for a language other
// than JScript and VBScript, whose comments are then left alone.
struct corScriptCommentMarkers {
  std::u16string_view line;
  std::u16string_view blockStart;
  std::u16string_view blockEnd;

  bool HasComments() const { return !line.empty(); }
  static corScriptCommentMarkers Of(std::u16string_view language);
};

// The first line-comment `marker` at or after `from` that stands outside
// double-quoted strings (a string runs to the next double quote; escapes are
// not considered); npos when there is none or a string does not close.
std::size_t FindLineComment(std::u16string_view text, std::u16string_view marker, std::size_t from = 0);

// Removes line comments that stand outside double-quoted strings (up to the
// line break), then block comments, strings or not.
void StripScriptComments(utlBstring& text, const corScriptCommentMarkers& markers);

// "%br(" name ")%" and "%pr(" name ")%" become the name alone. A marker
// without its end or with an empty name is error 58; a marker the editor
// left unrecognised, "%b(" or "%p(", is error 10 or 11. Errors are filed on
// `output` and raised as utlReportedError.
void ResolveScriptNameMarkers(utlBstring& text, corInfoOutput& output);
