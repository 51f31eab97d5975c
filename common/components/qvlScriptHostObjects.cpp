/*
 * Gives interface scripts a file-system object and an XML document, and holds the text decoding
 * that file reads go through. Each object class answers script calls from a dispatch table that is
 * built at first use and shared by its instances. OpenTextFile passes the path to ReadTextFile,
 * which reads the whole file, turns away wide encodings and decodes the rest; the result lives on
 * in a text stream that holds no file open. Files found changed during a read are listed per
 * thread until TakeFilesSeenChanged empties that list. Scripts reach the two factories once
 * RegisterScriptHostObjects has run on their engine.
 */
#include "common/components/qvlScriptHostObjects.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "compat/file/whole_file.h"
#include "compat/object/errorinfo.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "compat/xml/dom_objects.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

// The files the file object found changed while it read them, on this thread.
thread_local std::vector<std::u16string> filesSeenChanged;
// With 64 paths held, the oldest is dropped before the next is added. A file found changed twice
// takes two places.
constexpr std::size_t kFilesSeenChangedKept = 64;

// A decoded text and the position up to which it was read. The position is either 0 or the text's
// size, so the substr in ReadAll stays in range.
class TextStream final : public qvcom::DispatchObject<TextStream, qvcom::IDispatch> {
 public:
  explicit TextStream(std::u16string text) : text_(std::move(text)) {}

  static const qvcom::DispatchTable<TextStream>& DispatchMembers() {
    static const auto table = [] {
      qvcom::DispatchTable<TextStream> t;
      // Gives what is left and moves to the end: a second call returns an empty string, not an
      // error.
      t.Method(u"ReadAll", 1, [](TextStream& self, Args, Variant* result) {
        *result = Variant(std::u16string(self.text_.substr(self.position_)));
        self.position_ = self.text_.size();
        return qvcom::S_OK;
      });
      // An empty text is at its end from the start (0 >= 0), so a loop that tests this first never
      // reads.
      t.Get(u"AtEndOfStream", 2, [](TextStream& self, Args, Variant* result) {
        *result = Variant(self.position_ >= self.text_.size());
        return qvcom::S_OK;
      });
      // Nothing is held open, so there is nothing to release; the text stays readable afterwards.
      t.Method(u"Close", 3, [](TextStream&, Args, Variant*) { return qvcom::S_OK; });
      return t;
    }();
    return table;
  }

 private:
  std::u16string text_;
  std::size_t position_ = 0;
};

class FileSystemObject final : public qvcom::DispatchObject<FileSystemObject, qvcom::IDispatch> {
 public:
  static const qvcom::DispatchTable<FileSystemObject>& DispatchMembers() {
    // One table serves every instance, which is why the handlers capture nothing and get their
    // object as `self`.
    static const auto table = [] {
      qvcom::DispatchTable<FileSystemObject> t;
      // A folder or a device gives false, and so does a path that has no byte form; only a bad
      // argument fails the call. stat follows links, so a link to a regular file counts as one.
      t.Method(u"FileExists", 1, [](FileSystemObject&, Args args, Variant* result) {
        Bstr path;
        if (HRESULT hr = qvcom::ArgString(args, 0, &path); qvcom::Failed(hr)) return hr;
        // The name's bytes, as OpenTextFile opens them.
        const std::optional<std::string> name = qvtext::PathToBytes(path.View());
        struct stat status {};
        *result = Variant(name && ::stat(name->c_str(), &status) == 0 && S_ISREG(status.st_mode));
        return qvcom::S_OK;
      });
      t.Method(u"OpenTextFile", 2, [](FileSystemObject&, Args args, Variant* result) {
        Bstr path;
        if (HRESULT hr = qvcom::ArgString(args, 0, &path); qvcom::Failed(hr)) return hr;
        // Read only: a mode other than reading (1) is refused.
        std::int32_t mode = 1;
        if (HRESULT hr = qvcom::ArgInt(args, 1, &mode, 1); qvcom::Failed(hr)) return hr;
        if (mode != 1) return qvcom::E_ACCESSDENIED;
        qvfile::WholeFile::Outcome outcome = qvfile::WholeFile::Outcome::kCannotOpen;
        std::u16string refused;
        std::u16string text = ReadTextFile(path.View(), &outcome, &refused);
        // Tested before the outcome: a file in a wide encoding was itself read without trouble, so
        // the outcome alone would let its empty text through as a stream.
        if (!refused.empty()) {
          qvcom::ErrorInfo info;
          info.description = Bstr(std::move(refused));
          qvcom::SetErrorInfo(std::move(info));
          return qvcom::E_FAIL;
        }
        // Only records the change and sets the description; the test below then fails the call, as
        // it does for every outcome but kRead.
        if (outcome == qvfile::WholeFile::Outcome::kChanged) {
          // Kept for the option-file update, which takes them; a page's
          // reads, which no one takes, keep only the latest.
          if (filesSeenChanged.size() >= kFilesSeenChangedKept) filesSeenChanged.erase(filesSeenChanged.begin());
          // Stored as a string of its own, since the view points into `path`, which ends with this
          // call.
          filesSeenChanged.emplace_back(path.View());
          qvcom::ErrorInfo info;
          info.description = Bstr(u"The file " + qvtext::PathForMessage(path.View()) + u" changed while it was read");
          qvcom::SetErrorInfo(std::move(info));
        }
        if (outcome != qvfile::WholeFile::Outcome::kRead) return qvcom::E_FAIL;
        *result = Variant(static_cast<qvcom::IDispatch*>(qvcom::MakeObject<TextStream>(std::move(text)).Get()));
        return qvcom::S_OK;
      });
      return t;
    }();
    return table;
  }
};

// Holds its own copy of the error, so a later load on the document does not alter an error object
// a script already has.
class ParseErrorObject final : public qvcom::DispatchObject<ParseErrorObject, qvcom::IDispatch> {
 public:
  explicit ParseErrorObject(qvxml::ParseError error) : error_(std::move(error)) {}

  static const qvcom::DispatchTable<ParseErrorObject>& DispatchMembers() {
    static const auto table = [] {
      qvcom::DispatchTable<ParseErrorObject> t;
      t.Get(u"errorCode", 1, [](ParseErrorObject& self, Args, Variant* result) {
        *result = Variant(static_cast<std::int32_t>(self.error_.code));
        return qvcom::S_OK;
      });
      t.Get(u"line", 2, [](ParseErrorObject& self, Args, Variant* result) {
        *result = Variant(static_cast<std::int32_t>(self.error_.line));
        return qvcom::S_OK;
      });
      t.Get(u"reason", 3, [](ParseErrorObject& self, Args, Variant* result) {
        *result = Variant(self.error_.reason);
        return qvcom::S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  qvxml::ParseError error_;
};

// Also a document object (compat/xml/document_object.h), so that a script
// can hand it to the engine as its option file.
class XmlDocument final : public qvcom::DispatchObject<XmlDocument, qvcom::IDispatch, qvxml::IDocumentObject> {
 public:
  // Succeeds whether or not anything was loaded; a caller that needs content has to look at the
  // document it gets.
  HRESULT GetDocument(qvxml::Document* document) override {
    if (!document) return qvcom::E_POINTER;
    *document = document_;
    return qvcom::S_OK;
  }
  static const qvcom::DispatchTable<XmlDocument>& DispatchMembers() {
    static const auto table = [] {
      qvcom::DispatchTable<XmlDocument> t;
      // Loading is always synchronous here; the flag is kept for scripts that set it.
      t.Get(u"async", 1,
            [](XmlDocument& self, Args, Variant* result) { return *result = Variant(self.async_), qvcom::S_OK; });
      t.Put(u"async", 1, [](XmlDocument& self, Args args, Variant*) { return qvcom::ArgBool(args, 0, &self.async_); });
      // What LoadFile reports becomes the script's return value while the call itself succeeds, so
      // a script has to test that value and then ask parseError. Nothing is added to
      // filesSeenChanged here; only OpenTextFile does that.
      t.Method(u"load", 2, [](XmlDocument& self, Args args, Variant* result) {
        Bstr path;
        if (HRESULT hr = qvcom::ArgString(args, 0, &path); qvcom::Failed(hr)) return hr;
        *result = Variant(self.document_.LoadFile(path.View()));
        return qvcom::S_OK;
      });
      t.Method(u"loadXML", 3, [](XmlDocument& self, Args args, Variant* result) {
        Bstr text;
        if (HRESULT hr = qvcom::ArgString(args, 0, &text); qvcom::Failed(hr)) return hr;
        *result = Variant(self.document_.LoadXml(text.View()));
        return qvcom::S_OK;
      });
      t.Get(u"xml", 4, [](XmlDocument& self, Args, Variant* result) {
        *result = Variant(self.document_.Xml());
        return qvcom::S_OK;
      });
      t.Get(u"documentElement", 5, [](XmlDocument& self, Args, Variant* result) {
        *result = Variant(qvxml::MakeNodeObject(self.document_.DocumentElement()).Get());
        return qvcom::S_OK;
      });
      t.Get(u"parseError", 6, [](XmlDocument& self, Args, Variant* result) {
        auto error = qvcom::MakeObject<ParseErrorObject>(self.document_.LastParseError());
        *result = Variant(static_cast<qvcom::IDispatch*>(error.Get()));
        return qvcom::S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  qvxml::Document document_;
  bool async_ = true;
};

}  // namespace

// An empty result can mean an empty file, a failed read or a refused encoding; `outcome` and
// `refused` tell them apart, and either may be null. `refused` is written only on a refusal, so
// pass it in empty.
std::u16string ReadTextFile(std::u16string_view path, qvfile::WholeFile::Outcome* outcome, std::u16string* refused) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  qvfile::WholeFile file;
  if (name) file = qvfile::ReadWholeFile(*name);
  if (outcome) *outcome = file.outcome;
  if (!file.Read()) return {};
  std::string_view bytes = file.bytes;
  // Cut at its first NUL, such a text would read as a few bytes of nothing.
  const std::u16string encoding = WideEncodingOf(bytes);
  if (!encoding.empty()) {
    if (refused) *refused = WideEncodingRefusal(u"The file", path, encoding);
    return {};
  }
  // Without a NUL, find gives npos and substr keeps everything; "ab\0cd" is decoded as "ab".
  return DecodeXmlText(bytes.substr(0, bytes.find('\0')));
}

// Tells the encoding from at most four bytes. FF FE 00 00 matches the first test, while FF FE 3C
// 00 falls through to UTF-16 (little-endian).
std::u16string WideEncodingOf(std::string_view head) {
  using namespace std::string_view_literals;
  // A head shorter than the pattern compares unequal. The patterns need their sv suffix because
  // they contain NULs: as a C string, "\0<" would be empty and match every text.
  const auto starts = [&](std::string_view start) { return head.substr(0, start.size()) == start; };
  // UTF-32 first: its little-endian mark begins as UTF-16's does.
  if (starts("\xFF\xFE\0\0"sv) || starts("<\0\0\0"sv)) return u"UTF-32 (little-endian)";
  if (starts("\0\0\xFE\xFF"sv) || starts("\0\0\0<"sv)) return u"UTF-32 (big-endian)";
  if (starts("\xFF\xFE"sv) || starts("<\0"sv)) return u"UTF-16 (little-endian)";
  if (starts("\xFE\xFF"sv) || starts("\0<"sv)) return u"UTF-16 (big-endian)";
  return {};
}

// `encoding` is put in as it stands, so call this only with a non-empty result of WideEncodingOf.
std::u16string WideEncodingRefusal(std::u16string_view what, std::u16string_view path, std::u16string_view encoding) {
  std::u16string reason(what);
  reason += u" " + qvtext::PathForMessage(path) + u" is in ";
  reason += encoding;
  reason += u": it is read in UTF-8 only, with or without a byte-order mark. Save it in UTF-8.";
  return reason;
}

std::u16string WideEncodingOfFile(std::u16string_view path) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (!name) return {};
  char head[4] = {};
  std::ifstream file(*name, std::ios::binary);
  file.read(head, sizeof head);
  // Only the bytes really read count. A file of just FF FE is UTF-16; with the array's zeros
  // included it would pass for UTF-32. A file that did not open gives a count of 0 and so "".
  return WideEncodingOf(std::string_view(head, static_cast<std::size_t>(file.gcount())));
}

// Leaves the list empty, so each entry is handed out once, and only on the thread that read the
// file.
std::vector<std::u16string> TakeFilesSeenChanged() { return std::exchange(filesSeenChanged, {}); }

// The declaration counts only at the very first byte: after a byte-order mark it is not looked at
// and the text is taken as UTF-8. The same goes for a declaration without an encoding or with a
// name not listed below.
std::u16string DecodeXmlText(std::string_view bytes) {
  std::string encoding;
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 256));
  if (head.starts_with("<?xml")) {
    const std::string_view declaration = head.substr(0, head.find("?>"));
    const std::size_t name = declaration.find("encoding");
    // The search for a quote starts at "encoding", which skips the quotes of the version. In <?xml
    // version="1.0" encoding='Latin1'?> it finds the single quote, and the name ends at the next
    // quote of the same kind: Latin1, lowered to latin1 below.
    const std::size_t open = name == std::string_view::npos ? name : declaration.find_first_of("\"'", name);
    if (open != std::string_view::npos) {
      const std::size_t close = declaration.find(declaration[open], open + 1);
      if (close != std::string_view::npos) encoding = std::string(declaration.substr(open + 1, close - open - 1));
    }
  }
  // The cast matters: tolower is undefined for negative values, which bytes above 0x7F can be as
  // plain char.
  for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (encoding == "iso-8859-1" || encoding == "iso_8859-1" || encoding == "latin1" || encoding == "l1") {
    std::u16string text(bytes.size(), u'\0');
    // In ISO-8859-1 a byte's value is its code point, so E9 becomes U+00E9. Without the cast a
    // signed char would be extended to FFE9.
    for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
    return text;
  }
  // Differs from ISO-8859-1 in 80 to 9F (80 is the euro sign), so it cannot share the loop above.
  if (encoding == "windows-1252" || encoding == "cp1252") return qvtext::Cp1252ToUtf16(bytes);
  return qvtext::Utf8ToUtf16(bytes);
}

HRESULT MakeScriptFileSystemObject(qvcom::ComPtr<qvcom::IDispatch>* object) {
  *object = qvcom::MakeObject<FileSystemObject>();
  return qvcom::S_OK;
}

// Each call makes a new document, so scripts do not see each other's loads.
HRESULT MakeScriptXmlDocument(qvcom::ComPtr<qvcom::IDispatch>* object) {
  *object = qvcom::MakeObject<XmlDocument>();
  return qvcom::S_OK;
}

// Scripts create the objects by exactly these names; changing one here breaks the scripts that use
// it.
void RegisterScriptHostObjects(qvscript::ScriptEngine& engine) {
  engine.RegisterObjectFactory(u"Scripting.FileSystemObject", &MakeScriptFileSystemObject);
  engine.RegisterObjectFactory(u"Msxml2.DOMDocument.4.0", &MakeScriptXmlDocument);
}
