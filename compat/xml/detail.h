#pragma once
// Internal to compat/xml: the shared state of a document, string conversions
// at the libxml2 edge, error capture, byte sources and the push-parse pump.
// Not for use outside this folder.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compat/object/bstr.h"
#include "compat/object/stream.h"
#include "compat/xml/document.h"
#include "compat/xml/error.h"
#include "compat/xml/node.h"

namespace qvxml::detail {

// Parser options of every load: no network, no entity substitution, no DTD
// loading; libxml2's own limits kept (a text node of at most 10,000,000
// bytes, names of 50,000). White space and CDATA are kept.
inline constexpr int kParseOptions = XML_PARSE_NONET;
// Characters of one text that the streaming reader joins, as the tree's limit.
inline constexpr std::size_t kMaxTextLength = 10000000;
// Added when white space between elements is not kept: blank text nodes
// dropped, short texts stored in their nodes.
inline constexpr int kDataParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_COMPACT;

// Initialises libxml2 once per process.
void EnsureLibrary();

struct DocImpl {
  DocImpl();
  ~DocImpl();
  DocImpl(const DocImpl&) = delete;
  DocImpl& operator=(const DocImpl&) = delete;

  // Replaces the tree. The old one is freed at once when nothing else holds
  // this state, else kept (with its detached nodes) until this state dies.
  void ReplaceTree(xmlDocPtr fresh, bool sole_owner);
  void Detached(xmlNodePtr node) { detached.insert(node); }
  void Attached(xmlNodePtr node) { detached.erase(node); }

  xmlDocPtr doc = nullptr;
  std::vector<xmlDocPtr> retired;
  // Roots of subtrees that belong to the document and are outside its tree.
  std::unordered_set<xmlNodePtr> detached;
  // Selection namespaces (prefix, URI) in UTF-8, and their MSXML text form.
  std::vector<std::pair<std::string, std::string>> namespaces;
  qvcom::Bstr namespaces_text;
  ParseError parse_error;
  bool preserve_white_space = true;
  // XPath context reused by the selections (namespaces registered); the
  // mutex lets several threads select from one document at once.
  xmlXPathContextPtr xpath = nullptr;
  // Expressions compiled once (under the mutex): readers ask the same few
  // hundred times, and compiling costs more than evaluating. Namespace
  // prefixes are looked up when an expression is evaluated, so a change of
  // the selection namespaces keeps them.
  std::unordered_map<std::string, xmlXPathCompExprPtr> compiled;
  static constexpr std::size_t kCompiledKept = 512;
  std::mutex xpath_mutex;
};

// Builds handles; the only place that reaches the private parts.
struct Access {
  static Node MakeNode(const std::shared_ptr<DocImpl>& doc, xmlNodePtr node) {
    return node ? Node(doc, reinterpret_cast<_xmlNode*>(node)) : Node();
  }
  static xmlNodePtr Raw(const Node& node) { return reinterpret_cast<xmlNodePtr>(node.node_); }
  static const std::shared_ptr<DocImpl>& Impl(const Node& node) { return node.doc_; }
  static const std::shared_ptr<DocImpl>& Impl(const Document& doc) { return doc.impl_; }
  static Document MakeDocument(std::shared_ptr<DocImpl> impl) { return Document(std::move(impl)); }
  static NodeList MakeList(const std::shared_ptr<DocImpl>& doc, std::vector<_xmlNode*> nodes) {
    NodeList list;
    list.doc_ = doc;
    list.nodes_ = std::move(nodes);
    return list;
  }
};

inline const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline const xmlChar* XmlChars(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// UTF-8 from libxml2 appended to a UTF-16 buffer (ASCII copies directly).
void AppendUtf16(std::u16string& out, const char* utf8, std::size_t length);
inline void AppendUtf16(std::u16string& out, const xmlChar* utf8) {
  if (utf8) AppendUtf16(out, Chars(utf8), std::char_traits<char>::length(Chars(utf8)));
}
// A libxml2 string as a Bstr; null stays null when `keep_null`, else empty.
qvcom::Bstr ToBstr(const xmlChar* utf8, bool keep_null = false);
std::string ToUtf8(std::u16string_view text);

// UTF-16 text as UTF-8 for one libxml2 call (NUL-terminated): short ASCII
// texts, the names and numbers of a program model, stay on the stack.
class Utf8Text {
 public:
  explicit Utf8Text(std::u16string_view text);
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;
  const xmlChar* Get() const { return reinterpret_cast<const xmlChar*>(data_); }
  int Size() const { return static_cast<int>(size_); }
  std::string_view View() const { return {data_, size_}; }

 private:
  char small_[64];
  std::string large_;
  const char* data_ = small_;
  std::size_t size_ = 0;
};

// Collects the first error (level error or fatal) that libxml2 reports.
struct ErrorSink {
  bool has = false;
  // Attribute declarations of the document type seen so far.
  std::size_t attributeDeclarations = 0;
  ParseError first;
  void Record(const xmlError* error);
  void Set(int code, long line, std::u16string_view reason);
};
// An xmlStructuredErrorFunc whose user data is an ErrorSink.
void RecordStructuredError(void* sink, xmlErrorPtr error);

// While alive, libxml2's per-thread error channels report to `sink` (or
// nowhere): nothing of ours is printed on the standard error stream.
class ErrorScope {
 public:
  explicit ErrorScope(ErrorSink* sink = nullptr);
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* generic_context_;
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
};

// A source of bytes for the push parser.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes read, 0 at the end, -1 on failure (then Failure() says why).
  virtual long Read(char* buffer, std::size_t size) = 0;
  virtual std::u16string Failure() const { return u"Cannot read the input"; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
};

class FileSource final : public ByteSource {
 public:
  // Opens the file; IsOpen() false (and Failure() set) when it cannot.
  FileSource(std::u16string_view path, qvfile::LinkAtName link);
  ~FileSource() override;
  bool IsOpen() const { return file_ != nullptr; }
  long Read(char* buffer, std::size_t size) override;
  std::u16string Failure() const override { return failure_; }

 private:
  std::FILE* file_ = nullptr;
  std::u16string failure_;
};

class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(qvcom::ISequentialStream* stream) : stream_(stream) {}
  long Read(char* buffer, std::size_t size) override;
  std::u16string Failure() const override { return failure_; }

 private:
  qvcom::ISequentialStream* stream_;
  bool ended_ = false;
  std::u16string failure_;
};

// Feeds `source` to the push parser `ctxt` in chunks of `chunk` bytes until
// the end, a read failure (recorded in `sink`), a refusal of the attribute
// guard, or `stop()` turns true.
// Ends the parse (terminate) only when the input was read to its end; an
// input that ends too early gets a reason that says so. `decoded_text`: the
// bytes are UTF-8 whatever the document declares.
void Pump(xmlParserCtxtPtr ctxt, ByteSource& source, std::size_t chunk, ErrorSink& sink, bool decoded_text,
          const std::function<bool()>& stop);

// Where the parser is, for errors raised from a callback.
long CurrentLine(xmlParserCtxtPtr ctxt);

// Records that a document declares an entity (refused) and stops the parse.
void RefuseEntityDeclaration(xmlParserCtxtPtr ctxt, ErrorSink& sink, const xmlChar* name);
// An attribute declaration of the document type: false (recorded, the parse
// stopped) for one with a default value, which the parser would compare
// with every attribute of each such element, or one past the 256th.
bool AcceptAttributeDeclaration(xmlParserCtxtPtr ctxt, ErrorSink& sink, const xmlChar* element, const xmlChar* name,
                                int def, const xmlChar* default_value);

// Attribute look-ups on an element (null when absent or not an element).
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qname);
xmlAttrPtr FindAttributeNs(xmlNodePtr element, std::string_view uri, std::string_view local);
// The namespace declaration on `element` named by "xmlns" or "xmlns:p";
// `is_declaration` tells whether `qname` has that form.
xmlNsPtr FindDeclaration(xmlNodePtr element, std::string_view qname, bool* is_declaration);
qvcom::Bstr AttributeValue(xmlAttrPtr attr);
void AppendAttributeValue(std::u16string& out, xmlAttrPtr attr);

// Splits "p:local" into its parts (prefix empty when none).
inline void SplitQName(std::string_view qname, std::string_view* prefix, std::string_view* local) {
  const std::size_t colon = qname.find(':');
  *prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  *local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

}  // namespace qvxml::detail
