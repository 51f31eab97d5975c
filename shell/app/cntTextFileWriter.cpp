/*
 * Gives the pages three calls: write a text in a chosen encoding, copy a file byte for byte, and
 * compare two paths. Write runs in two stages, EncodeText and then WriteAt, so a text that cannot
 * be encoded leaves the target file alone. Copy skips the encoding and hands the raw bytes to the
 * same WriteAt. Trouble with encoding, reading or writing comes back as text in the result; a
 * failed HRESULT comes from converting the arguments.
 */
#include "shell/app/cntTextFileWriter.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "batch/qvlFileIdentity.h"
#include "compat/file/output_file.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;

std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = qvtext::AsciiToLower(c);
  return lower;
}

// The file written through the one safe write: never through a link or
// FIFO at the path, and at the name's bytes as given. "" or why not.
std::u16string WriteAt(std::u16string_view path, std::string_view bytes) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (!name) return u"no file can have the name " + qvtext::PathForMessage(path);
  if (qvfile::Refusal refusal; !qvfile::WriteFileSafely(*name, bytes, &refusal))
    return qvtext::Utf8ToUtf16(refusal.Text());
  return u"";
}

std::u16string NoByteFor(char16_t c, std::u16string_view encoding) {
  // Four hex digits hold any char16_t, so "U+20AC" and its terminator take 7 of the 8 bytes.
  char code[8];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return u"the character " + std::u16string(1, c) + u" (" + qvtext::AsciiToU16(code) + u") cannot be written in " +
         std::u16string(encoding);
}

}  // namespace

bool EncodeText(std::u16string_view text, std::u16string_view encoding, std::string* bytes, std::u16string* why) {
  const std::u16string name = Lower(encoding);
  // The Latin-1 branch appends, so old content must go first. When it refuses a character partway,
  // the bytes before that one remain, so callers go by the return value.
  bytes->clear();
  if (name.empty() || name == u"utf-8" || name == u"utf8") {
    *bytes = qvtext::Utf16ToUtf8(text);
    return true;
  }
  if (name == u"iso-8859-1" || name == u"iso_8859-1" || name == u"latin1" || name == u"l1") {
    bytes->reserve(text.size());
    for (char16_t c : text) {
      // Latin-1 bytes equal the first 256 code points: U+00E9 becomes 0xE9, while U+20AC is above
      // 0xFF and refused. The comma stores the message, then returns false.
      if (c > 0xFF) return *why = NoByteFor(c, encoding), false;
      bytes->push_back(static_cast<char>(c));
    }
    return true;
  }
  if (name == u"windows-1252" || name == u"cp1252") {
    // The whole text is checked before anything is converted, so a refusal here leaves bytes
    // empty.
    for (char16_t c : text)
      if (qvtext::Cp1252FromUnit(c) < 0) return *why = NoByteFor(c, encoding), false;
    *bytes = qvtext::Utf16ToCp1252(text);
    return true;
  }
  *why = u"the encoding " + std::u16string(encoding) + u" is not one this program writes";
  return false;
}

const qvcom::DispatchTable<cntTextFileWriter>& cntTextFileWriter::DispatchMembers() {
  // Built once, on the first call, and shared by all instances; the object to act on is passed to
  // each handler.
  static const auto table = [] {
    qvcom::DispatchTable<cntTextFileWriter> t;
    t.Method(u"Write", 1, [](cntTextFileWriter&, std::span<Variant> args, Variant* result) -> HRESULT {
      Bstr text, path, encoding;
      if (HRESULT hr = qvcom::ArgString(args, 0, &text); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &path); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 2, &encoding, Bstr(u"")); qvcom::Failed(hr)) return hr;
      std::string bytes;
      std::u16string why;
      if (EncodeText(text.View(), encoding.View(), &bytes, &why)) why = WriteAt(path.View(), bytes);
      *result = Variant(why);
      return qvcom::S_OK;
    });
    t.Method(u"Copy", 2, [](cntTextFileWriter&, std::span<Variant> args, Variant* result) -> HRESULT {
      Bstr from, path;
      if (HRESULT hr = qvcom::ArgString(args, 0, &from); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &path); qvcom::Failed(hr)) return hr;
      std::u16string why;
      const std::optional<std::string> source = qvtext::PathToBytes(from.View());
      std::ifstream in;
      if (source) in.open(*source, std::ios::binary);
      std::stringstream bytes;
      // The source is held whole in memory before the target is written. An empty source sets the
      // fail state on `bytes`, not on `in`, so it is still copied, as an empty file.
      if (in) bytes << in.rdbuf();
      // A stream that was never opened still tests good, so a name without a byte form has to be
      // caught by `!source`.
      if (!source || !in || in.bad()) why = qvtext::PathForMessage(from.View()) + u" cannot be read";
      else
        why = WriteAt(path.View(), bytes.view());
      *result = Variant(why);
      return qvcom::S_OK;
    });
    t.Method(u"SameFile", 3, [](cntTextFileWriter&, std::span<Variant> args, Variant* result) -> HRESULT {
      Bstr first, second;
      if (HRESULT hr = qvcom::ArgString(args, 0, &first); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &second); qvcom::Failed(hr)) return hr;
      *result = Variant(std::int32_t{NameSameFile(first.View(), second.View()) ? 1 : 0});
      return qvcom::S_OK;
    });
    return t;
  }();
  return table;
}
