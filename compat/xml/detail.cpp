/*
 * Supports the XML classes on top of libxml2: it owns document trees, converts text between UTF-8
 * and UTF-16, collects errors and feeds input to the push parser. Pump takes blocks from a
 * ByteSource, has AttributeGuard and Utf8Input check them, and passes them on to the parser.
 * Errors from libxml2, from those checks and from the source meet in an ErrorSink, which keeps the
 * first one. ErrorScope routes libxml2's own errors to a sink for as long as it lives.
 */
#include "compat/xml/detail.h"

#include <libxml/xmlIO.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>

#include "compat/file/input_file.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "compat/xml/attribute_guard.h"
#include "compat/xml/utf32_input.h"
#include "compat/xml/utf8_input.h"

namespace qvxml::detail {

// Runs once however many threads arrive; DocImpl's constructor calls it before its first use of
// libxml2. The entity loader is a setting for the whole process.
void EnsureLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Nothing that libxml2 loads on its own (for example a schema's include)
    // may come from the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
  });
}

DocImpl::DocImpl() {
  EnsureLibrary();
  doc = xmlNewDoc(BAD_CAST "1.0");
}

// XPath objects go first, then the trees. xmlFreeNode looks into the node's document for the
// dictionary, so detached nodes must go while the documents still stand.
DocImpl::~DocImpl() {
  for (const auto& entry : compiled) xmlXPathFreeCompExpr(entry.second);
  if (xpath) xmlXPathFreeContext(xpath);
  // Detached subtrees first: their names may live in a document's dictionary.
  for (xmlNodePtr node : detached) xmlFreeNode(node);
  if (doc) xmlFreeDoc(doc);
  for (xmlDocPtr old : retired) xmlFreeDoc(old);
}

// Takes ownership of `fresh`. A sole owner can free the old trees at once, in the destructor's
// order. Otherwise the old tree moves to `retired`, where pointers into it stay valid until a
// later call with sole_owner or the destructor, and the detached nodes are kept too.
void DocImpl::ReplaceTree(xmlDocPtr fresh, bool sole_owner) {
  if (sole_owner) {
    for (xmlNodePtr node : detached) xmlFreeNode(node);
    detached.clear();
    if (doc) xmlFreeDoc(doc);
    for (xmlDocPtr old : retired) xmlFreeDoc(old);
    retired.clear();
  } else if (doc) {
    retired.push_back(doc);
  }
  doc = fresh;
}

void AppendUtf16(std::u16string& out, const char* utf8, std::size_t length) {
  std::size_t i = 0;
  // Names and numbers are ASCII: copy them without decoding (and without the
  // temporary string that appending a range of another character type makes).
  while (i < length && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  const std::size_t start = out.size();
  out.resize(start + i);
  std::copy(utf8, utf8 + i, out.begin() + static_cast<std::ptrdiff_t>(start));
  // In valid UTF-8 the first byte from 0x80 up starts a character, as ASCII bytes do not occur
  // inside a longer sequence. For "naïve" two bytes are copied and the rest is decoded.
  if (i < length) out += qvtext::Utf8ToUtf16(std::string_view(utf8 + i, length - i));
}

// Without keep_null a missing string reads as an empty one; with it the caller can tell the two
// apart.
qvcom::Bstr ToBstr(const xmlChar* utf8, bool keep_null) {
  if (!utf8) return keep_null ? qvcom::Bstr() : qvcom::Bstr(u"");
  std::u16string out;
  AppendUtf16(out, utf8);
  return qvcom::Bstr(std::move(out));
}

namespace {

bool IsAscii(std::u16string_view text) {
  for (const char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  if (!IsAscii(text)) return qvtext::Utf16ToUtf8(text);
  return std::string(text.begin(), text.end());
}

Utf8Text::Utf8Text(std::u16string_view text) {
  // Strictly less, to leave a place for the terminating zero. Other text goes to large_, and data_
  // is set after that because it points into its buffer.
  if (text.size() < sizeof small_ && IsAscii(text)) {
    std::copy(text.begin(), text.end(), small_);
    small_[text.size()] = '\0';
    size_ = text.size();
    return;
  }
  large_ = ToUtf8(text);
  data_ = large_.c_str();
  size_ = large_.size();
}

// Warnings are dropped and only the first error is kept, as later ones often follow from it. A
// recorded error does not carry the code 0, which becomes -1.
void ErrorSink::Record(const xmlError* error) {
  if (has || !error || error->level < XML_ERR_ERROR) return;
  std::u16string reason;
  if (error->message) AppendUtf16(reason, BAD_CAST error->message);
  while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' '))
    reason.pop_back();
  if (reason.empty()) reason = u"XML error";
  has = true;
  first.code = error->code ? error->code : -1;
  first.line = error->line;
  first.column = error->int2 > 0 ? error->int2 : 0;
  first.reason = qvcom::Bstr(std::move(reason));
}

void ErrorSink::Set(int code, long line, std::u16string_view reason) {
  if (has) return;
  has = true;
  first.code = code ? code : -1;
  first.line = line;
  first.column = 0;
  first.reason = qvcom::Bstr(reason);
}

void RecordStructuredError(void* sink, xmlErrorPtr error) { static_cast<ErrorSink*>(sink)->Record(error); }

namespace {
void IgnoreGenericError(void*, const char*, ...) {}
}  // namespace

// Keeps the four current handler settings and puts them back on destruction, so nested scopes must
// end in reverse order. With a null sink, errors reach the generic handler, which discards them.
ErrorScope::ErrorScope(ErrorSink* sink)
    : generic_(xmlGenericError),
      generic_context_(xmlGenericErrorContext),
      structured_(xmlStructuredError),
      structured_context_(xmlStructuredErrorContext) {
  xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
  xmlSetStructuredErrorFunc(sink, sink ? RecordStructuredError : nullptr);
}

ErrorScope::~ErrorScope() {
  xmlSetGenericErrorFunc(generic_context_, generic_);
  xmlSetStructuredErrorFunc(structured_context_, structured_);
}

// Follows the convention Pump relies on: a byte count, 0 at the end, and a negative number on
// failure, which cannot happen here.
long MemorySource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  std::char_traits<char>::copy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

// A failed open does not throw or return a code: it leaves file_ null and the reason in failure_,
// and Read then returns -1.
FileSource::FileSource(std::u16string_view path, qvfile::LinkAtName link) {
  const std::optional<std::string> name = qvtext::PathToBytes(path);
  if (!name) {
    failure_ = u"Cannot open the file '" + qvtext::PathForMessage(path) + u"': no file can have that name";
    return;
  }
  int fd = -1;
  switch (qvfile::OpenInput(*name, &fd, link)) {
    case qvfile::InputKind::kRegular:
      file_ = ::fdopen(fd, "rb");
      // fdopen takes over the descriptor only when it succeeds.
      if (!file_) ::close(fd);
      break;
    case qvfile::InputKind::kFolder: errno = EISDIR; break;
    case qvfile::InputKind::kNotRegular:
      // A FIFO or a device would hold the load or never end it.
      failure_ = u"Cannot open the file '" + qvtext::PathForMessage(path) + u"': it is not a regular file";
      return;
    case qvfile::InputKind::kCannotOpen: break;
  }
  if (!file_) {
    // Read before the message is built, as the calls in between may change errno.
    const int err = errno;
    failure_ = u"Cannot open the file '" + qvtext::PathForMessage(path) + u"': " +
               (err == ELOOP && link == qvfile::LinkAtName::kRefused
                    ? std::u16string(u"it is a symbolic link, which is not followed")
                    : qvtext::Utf8ToUtf16(std::generic_category().message(err)));
  }
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

long FileSource::Read(char* buffer, std::size_t size) {
  if (!file_) return -1;
  const std::size_t n = std::fread(buffer, 1, size, file_);
  // A short count alone is just the end of the file; ferror tells a real failure from it.
  if (n < size && std::ferror(file_)) {
    failure_ = u"Cannot read the file";
    return -1;
  }
  return static_cast<long>(n);
}

long StreamSource::Read(char* buffer, std::size_t size) {
  // After the end the stream is not asked again. The final block may come together with S_FALSE,
  // so its bytes are still returned and the next call gives 0.
  if (ended_) return 0;
  if (!stream_) {
    failure_ = u"No input stream";
    return -1;
  }
  std::uint32_t got = 0;
  const qvcom::HRESULT hr = stream_->Read(buffer, static_cast<std::uint32_t>(size), &got);
  if (qvcom::Failed(hr)) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string code = u"0x";
    for (int shift = 28; shift >= 0; shift -= 4) code += digits[(static_cast<std::uint32_t>(hr) >> shift) & 0xF];
    failure_ = u"Cannot read the input stream (error " + code + u")";
    return -1;
  }
  // S_FALSE marks the end; a stream that gives nothing has ended too.
  if (hr == qvcom::S_FALSE || got == 0) ended_ = true;
  return static_cast<long>(got);
}

bool AcceptAttributeDeclaration(xmlParserCtxtPtr ctxt, ErrorSink& sink, const xmlChar* element, const xmlChar* name,
                                int def, const xmlChar* default_value) {
  const bool defaulted = default_value && def != XML_ATTRIBUTE_IMPLIED && def != XML_ATTRIBUTE_REQUIRED;
  // Only declarations without a default are counted. The count lives in the sink, so it runs over
  // all elements reported to it: with a limit of N, the Nth is accepted and the next refused.
  if (!defaulted && ++sink.attributeDeclarations <= AttributeGuard::kMaxAttributes) return true;
  std::u16string reason;
  if (defaulted) {
    reason = u"Attribute defaults are not allowed (attribute '";
    AppendUtf16(reason, name);
    reason += u"' of element '";
    AppendUtf16(reason, element);
    reason += u"')";
  } else {
    reason = u"The document type declares more than " +
             qvtext::Utf8ToUtf16(std::to_string(AttributeGuard::kMaxAttributes)) + u" attributes";
  }
  // Set before the parser is stopped, so that an error raised by the stop cannot take the place of
  // this reason.
  sink.Set(XML_ERR_USER_STOP, CurrentLine(ctxt), reason);
  xmlStopParser(ctxt);
  return false;
}

// Reads until the source ends, `stop` returns true or a check fails. The outcome is in the sink
// and the parser context; a return before the end leaves the parser without its finishing call.
// `decoded_text` turns off the detection of UTF-32.
void Pump(xmlParserCtxtPtr ctxt, ByteSource& source, std::size_t chunk, ErrorSink& sink, bool decoded_text,
          const std::function<bool()>& stop) {
  std::vector<char> buffer(chunk);
  std::size_t total = 0;
  AttributeGuard guard(AttributeGuard::kMaxAttributes, !decoded_text);
  // The first four bytes are held until they tell whether the document is
  // UTF-32 with a byte order mark, which the parser is given as UTF-8.
  std::string head;
  bool decided = decoded_text;
  std::optional<Utf32Input> utf32;
  Utf8Input utf8;
  std::string converted;
  const auto parse = [&](const char* bytes, std::size_t size) {
    if (!utf32) {
      xmlParseChunk(ctxt, bytes, static_cast<int>(size), 0);
      return true;
    }
    converted.clear();
    if (!utf32->Decode(bytes, size, converted)) {
      sink.Set(XML_ERR_INVALID_CHAR, guard.Line(), u"The document holds a UTF-32 unit that is no character");
      return false;
    }
    xmlParseChunk(ctxt, converted.data(), static_cast<int>(converted.size()), 0);
    return true;
  };
  const auto decide = [&] {
    decided = true;
    if (!Utf32Input::StartsWithMark(head.data(), head.size())) return parse(head.data(), head.size());
    utf32.emplace();
    // The declaration names UTF-32; the parser reads the UTF-8 it is given.
    ctxt->options |= XML_PARSE_IGNORE_ENC;
    return parse(head.data(), head.size());
  };
  for (;;) {
    if (stop()) return;
    const long n = source.Read(buffer.data(), buffer.size());
    if (n < 0) {
      sink.Set(-1, CurrentLine(ctxt), source.Failure());
      return;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    // What would cost the parser more than its size never reaches it.
    if (!guard.Scan(buffer.data(), static_cast<std::size_t>(n))) {
      std::u16string reason;
      AppendUtf16(reason, guard.Reason().data(), guard.Reason().size());
      sink.Set(XML_ERR_USER_STOP, guard.Line(), reason);
      return;
    }
    // Nor bytes it would read as another text than they are.
    if (guard.ReadsUtf8() && !utf8.Check(buffer.data(), static_cast<std::size_t>(n))) {
      const auto rest = buffer.begin() + static_cast<std::ptrdiff_t>(utf8.FaultOffset());
      const long line = guard.Line() - static_cast<long>(std::count(rest, buffer.begin() + n, '\n'));
      std::u16string reason;
      AppendUtf16(reason, utf8.Fault().data(), utf8.Fault().size());
      sink.Set(XML_ERR_INVALID_CHAR, line, reason);
      return;
    }
    if (decided) {
      if (!parse(buffer.data(), static_cast<std::size_t>(n))) return;
      continue;
    }
    // A source may give one byte at a time, so bytes gather here over several reads until there
    // are four; all that is held then goes on in one call.
    head.append(buffer.data(), static_cast<std::size_t>(n));
    if (head.size() >= 4 && !decide()) return;
  }
  // A document of fewer than four bytes.
  if (!decided && !decide()) return;
  if (stop()) return;
  // At the end the push parser says "Extra content at the end of the
  // document" for any unfinished document; tell what is missing instead.
  const xmlParserInputState state = ctxt->instate;
  // State, open element and unparsed bytes are noted before the finishing call below, which can
  // change them.
  const bool open_tag = state == XML_PARSER_START_TAG;
  const bool no_root =
      ctxt->nameNr == 0 && (state == XML_PARSER_START || state == XML_PARSER_MISC || state == XML_PARSER_PROLOG);
  std::string open_element = (ctxt->nameNr > 0 && ctxt->name) ? Chars(ctxt->name) : "";
  bool pending_markup = false;  // unparsed bytes other than white space
  if (ctxt->input && ctxt->input->cur)
    for (const xmlChar* p = ctxt->input->cur; p < ctxt->input->end; ++p)
      if (*p != 0x20 && *p != 0x09 && *p != 0x0A && *p != 0x0D) pending_markup = true;
  const bool had_error = sink.has;
  xmlParseChunk(ctxt, nullptr, 0, 1);
  // Only the general error first raised by the finishing call is reworded; an earlier error stays
  // as it is.
  if (had_error || !sink.has || sink.first.code != XML_ERR_DOCUMENT_END) return;
  // The root was already closed, so the parser's message holds as it stands.
  if (state == XML_PARSER_EPILOG || state == XML_PARSER_EOF) return;
  // Input ending in "<root a=" lands here. A lone comment goes to the next branch, and "<a><b>" to
  // the one after it, which names b, the innermost open element.
  if (open_tag || (no_root && pending_markup)) {
    sink.first.code = XML_ERR_GT_REQUIRED;
    sink.first.reason = qvcom::Bstr(u"Couldn't find end of a start tag");
  } else if (no_root) {
    sink.first.code = XML_ERR_DOCUMENT_EMPTY;
    sink.first.reason = qvcom::Bstr(total == 0 ? u"Document is empty" : u"The document has no root element");
  } else if (!open_element.empty()) {
    std::u16string reason = u"Premature end of data in tag ";
    AppendUtf16(reason, open_element.data(), open_element.size());
    sink.first.code = XML_ERR_TAG_NOT_FINISHED;
    sink.first.reason = qvcom::Bstr(std::move(reason));
  } else {
    sink.first.reason = qvcom::Bstr(u"Premature end of data");
  }
}

long CurrentLine(xmlParserCtxtPtr ctxt) { return (ctxt && ctxt->input) ? ctxt->input->line : 0; }

}  // namespace qvxml::detail
