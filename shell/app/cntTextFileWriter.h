#pragma once
// "Quorvel.TextFileWriter", for the pages: writes a text in the encoding
// its file was read in (an option file declared ISO-8859-1 stays so), where
// the popup library's WriteUTF8 writes UTF-8 only.
//   Write(text, path, encoding)   "" or why the file was not written
//   Copy(from, path)              the file's bytes as they are (its encoding and
//                                 declaration kept): "" or why it was not written
//   SameFile(first, second)       1 when both names reach one existing file, whatever
//                                 links or spellings lead there; else 0
#include <string>
#include <string_view>

#include "compat/object/dispatch.h"

class cntTextFileWriter final : public qvcom::DispatchObject<cntTextFileWriter, qvcom::IDispatch> {
 public:
  static const qvcom::DispatchTable<cntTextFileWriter>& DispatchMembers();
};

// The text's bytes in `encoding` (UTF-8, ISO-8859-1 or Windows-1252, any
// case; empty: UTF-8). False with `why` set when the encoding is unknown or
// a character has no byte in it.
bool EncodeText(std::u16string_view text, std::u16string_view encoding, std::string* bytes, std::u16string* why);
