// The streaming reader: libxml2's push parser with SAX2 callbacks that turn
// its UTF-8 events into UTF-16 views for a SaxHandler.
#include "compat/xml/sax.h"

#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>

#include "compat/text/unicode.h"
#include "compat/xml/detail.h"

#include <libxml/dict.h>

namespace qvxml {

// A linear search that compares the name with its prefix, so "kind" does not find "qvl:kind". The
// pointer leads into items_, which the reader overwrites at the next start tag.
const SaxAttribute* SaxAttributes::Find(std::u16string_view qualified_name) const noexcept {
  for (const auto& a : items_)
    if (a.name.qualified_name == qualified_name) return &a;
  return nullptr;
}

std::u16string_view SaxAttributes::Value(std::u16string_view qualified_name) const noexcept {
  const SaxAttribute* a = Find(qualified_name);
  return a ? a->value : std::u16string_view();
}

namespace detail {
namespace {

constexpr std::size_t kDefaultChunk = 64 * 1024;

// Equality compares addresses, not characters. That is right only for strings interned in one
// parser's dictionary, where equal names share one address, so keys must not outlive their parse.
struct NameKey {
  const xmlChar* local;
  const xmlChar* prefix;
  const xmlChar* uri;
  friend bool operator==(const NameKey&, const NameKey&) = default;
};

struct NameKeyHash {
  std::size_t operator()(const NameKey& k) const noexcept {
    const auto h = std::hash<const void*>{};
    std::size_t v = h(k.local);
    v = v * 31 + h(k.prefix);
    v = v * 31 + h(k.uri);
    return v;
  }
};

// Owns the strings that a SaxName views. An entry must stay in place while such views are in use,
// which is why entries live in a node-based map or a deque that only grows at its end.
struct NameEntry {
  std::u16string qualified;
  std::u16string local;
  std::u16string uri;
  SaxName View() const { return SaxName{qualified, local, uri}; }
};

// Attribute values come with '&' written as "&#38;" (libxml2 leaves that
// reference for a later pass when entities are not substituted).
void AppendValue(std::u16string& out, const xmlChar* begin, const xmlChar* end) {
  const char* p = Chars(begin);
  const char* e = Chars(end);
  // Copies the runs between ampersands and writes one '&' for each. For "P&#38;Q" it appends "P",
  // then '&', skips five bytes and appends "Q". Cutting at '&' cannot split a character, since
  // that byte does not occur inside a multibyte UTF-8 sequence.
  while (p < e) {
    const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(e - p)));
    if (!amp) {
      AppendUtf16(out, p, static_cast<std::size_t>(e - p));
      return;
    }
    AppendUtf16(out, p, static_cast<std::size_t>(amp - p));
    out += u'&';
    // The length test comes first because the value ends at its closing quote, not at a null, and
    // memcmp must not read past it.
    p = (e - amp >= 5 && std::memcmp(amp, "&#38;", 5) == 0) ? amp + 5 : amp + 1;
  }
}

}  // namespace

// What the libxml2 callbacks share during a parse. Run resets the parse's own fields, while
// coalesce and chunk are settings that carry over to the next parse.
struct SaxState {
  xmlParserCtxtPtr ctxt = nullptr;
  SaxHandler* handler = nullptr;
  ErrorSink sink;
  bool stopped = false;
  bool coalesce = false;
  std::size_t chunk = kDefaultChunk;

  // Names converted once per parse, keyed by libxml2's interned pointers.
  std::unordered_map<NameKey, NameEntry, NameKeyHash> names;
  std::deque<NameEntry> uninterned;  // names that were not interned (not expected)
  std::vector<const NameEntry*> open;
  SaxAttributes attributes;
  // The values of the current start tag, back to back; value_ends[i] is the offset where value i
  // ends.
  std::u16string values;
  std::vector<std::size_t> value_ends;
  std::u16string text;

  bool Active() const { return !stopped && !sink.has; }

  void Act(SaxAction action) {
    if (action == SaxAction::kStop && !stopped) {
      // Set before xmlStopParser, so that OnError drops anything reported from inside that call
      // and the parse ends as kStopped.
      stopped = true;
      xmlStopParser(ctxt);
    }
  }

  bool Interned(const xmlChar* s) const { return !s || xmlDictOwns(ctxt->dict, s) == 1; }

  const NameEntry& Name(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    const NameKey key{local, prefix, uri};
    if (auto it = names.find(key); it != names.end()) return it->second;
    NameEntry entry;
    if (prefix) {
      AppendUtf16(entry.qualified, prefix);
      entry.qualified += u':';
    }
    AppendUtf16(entry.local, local);
    entry.qualified += entry.local;
    AppendUtf16(entry.uri, uri);
    // A pointer outside the dictionary could be freed and its address reused for another name, so
    // such an entry is never cached under its key. Neither container moves its entries when it
    // grows, so references returned earlier stay valid.
    if (Interned(local) && Interned(prefix) && Interned(uri)) return names.emplace(key, std::move(entry)).first->second;
    return uninterned.emplace_back(std::move(entry));
  }

  bool FlushText() {
    if (!text.empty()) {
      const SaxAction action = handler->Characters(text);
      text.clear();
      Act(action);
    }
    return Active();
  }

  void Start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int attribute_count,
             const xmlChar** attributes) {
    if (!Active()) return;
    // Joined text has to reach the handler before the tag that ends it, and the handler may answer
    // it with a stop.
    if (coalesce && !FlushText()) return;
    const NameEntry& name = Name(local, prefix, uri);
    open.push_back(&name);

    auto& items = this->attributes.items_;
    items.resize(static_cast<std::size_t>(attribute_count));
    values.clear();
    value_ends.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
      // libxml2 passes five pointers for each attribute: local name, prefix, namespace URI, and
      // the begin and end of the value.
      const xmlChar** a = attributes + 5 * i;
      items[i].name = Name(a[0], a[1], a[2]).View();
      AppendValue(values, a[3], a[4]);
      value_ends.push_back(values.size());
    }
    // Views only now: the buffer may have moved while it grew.
    std::size_t start = 0;
    // For the values "2" and "P&Q" the buffer holds "2P&Q" and the ends are 1 and 4, so the views
    // are substr(0, 1) and substr(1, 3).
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].value = std::u16string_view(values).substr(start, value_ends[i] - start);
      start = value_ends[i];
    }
    Act(handler->StartElement(name.View(), this->attributes));
  }

  SaxResult Run(ByteSource& source, const std::string& url, bool decoded_text, SaxHandler& h);
};

namespace {

SaxState& StateOf(void* ctx) { return *static_cast<SaxState*>(ctx); }

void OnStartElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                    int attribute_count, int, const xmlChar** attributes) {
  StateOf(ctx).Start(local, prefix, uri, attribute_count, attributes);
}

void OnEndElement(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
  SaxState& s = StateOf(ctx);
  if (!s.Active()) return;
  if (s.coalesce && !s.FlushText()) return;
  const NameEntry* name = nullptr;
  if (!s.open.empty()) {
    name = s.open.back();
    s.open.pop_back();
  } else {
    name = &s.Name(local, prefix, uri);
  }
  s.Act(s.handler->EndElement(name->View()));
}

void OnCharacters(void* ctx, const xmlChar* chars, int length) {
  SaxState& s = StateOf(ctx);
  if (!s.Active() || length <= 0) return;
  if (s.coalesce) {
    // A joined text is bounded as the tree's text nodes are.
    if (s.text.size() + static_cast<std::size_t>(length) > kMaxTextLength) {
      // Recording the error makes Active false, so no further callback reaches the handler and Run
      // reports kFailed.
      s.sink.Set(XML_ERR_USER_STOP, CurrentLine(s.ctxt),
                 u"A text is longer than " + qvtext::Utf8ToUtf16(std::to_string(kMaxTextLength)) + u" characters");
      xmlStopParser(s.ctxt);
      return;
    }
    // The check above adds UTF-8 bytes to UTF-16 units. A piece does not convert to more units
    // than it has bytes ("é" is two bytes, one unit), so the buffer stays within the limit.
    AppendUtf16(s.text, Chars(chars), static_cast<std::size_t>(length));
    return;
  }
  s.text.clear();
  AppendUtf16(s.text, Chars(chars), static_cast<std::size_t>(length));
  const SaxAction action = s.handler->Characters(s.text);
  s.text.clear();
  s.Act(action);
}

void OnError(void* ctx, xmlErrorPtr error) {
  SaxState& s = StateOf(ctx);
  if (!s.stopped) s.sink.Record(error);
}

void OnEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
  SaxState& s = StateOf(ctx);
  RefuseEntityDeclaration(s.ctxt, s.sink, name);
}

void OnUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
  SaxState& s = StateOf(ctx);
  RefuseEntityDeclaration(s.ctxt, s.sink, name);
}

void OnAttributeDecl(void* ctx, const xmlChar* element, const xmlChar* name, int, int def, const xmlChar* default_value,
                     xmlEnumerationPtr tree) {
  SaxState& s = StateOf(ctx);
  AcceptAttributeDeclaration(s.ctxt, s.sink, element, name, def, default_value);
  // The callback owns the enumeration list that libxml2 hands it, so it has to be freed here.
  if (tree) xmlFreeEnumeration(tree);
}

}  // namespace

SaxResult SaxState::Run(ByteSource& source, const std::string& url, bool decoded_text, SaxHandler& h) {
  EnsureLibrary();
  ErrorScope scope(&sink);
  handler = &h;
  sink = ErrorSink{};
  stopped = false;
  names.clear();
  uninterned.clear();
  open.clear();
  text.clear();

  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  // Without this magic value libxml2 would not use the namespace-aware callbacks startElementNs
  // and endElementNs. Events whose pointer stays null after the memset are simply not reported.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStartElement;
  sax.endElementNs = OnEndElement;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCharacters;
  sax.serror = OnError;
  sax.entityDecl = OnEntityDecl;
  sax.unparsedEntityDecl = OnUnparsedEntityDecl;
  sax.attributeDecl = OnAttributeDecl;

  SaxResult result;
  ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, url.empty() ? nullptr : url.c_str());
  if (!ctxt) {
    result.status = SaxStatus::kFailed;
    result.error = ParseError{XML_ERR_NO_MEMORY, 0, 0, qvcom::Bstr(u"Cannot create the XML parser")};
    return result;
  }
  // Decoded text has been converted to UTF-8, so an encoding named in its XML declaration no
  // longer describes the bytes.
  xmlCtxtUseOptions(ctxt, kParseOptions | (decoded_text ? XML_PARSE_IGNORE_ENC : 0));

  Pump(ctxt, source, chunk, sink, decoded_text, [this] { return !Active(); });
  // This must run while ctxt exists and before stopped is tested, because the handler can still
  // answer the last text with kStop.
  if (coalesce && Active()) FlushText();

  // A stop takes precedence over an error. The wellFormed test comes last and catches a bad
  // document for which no error was recorded.
  if (stopped) {
    result.status = SaxStatus::kStopped;
  } else if (sink.has) {
    result.status = SaxStatus::kFailed;
    result.error = sink.first;
  } else if (!ctxt->wellFormed) {
    result.status = SaxStatus::kFailed;
    result.error =
        ParseError{XML_ERR_DOCUMENT_END, CurrentLine(ctxt), 0, qvcom::Bstr(u"The document is not well-formed")};
  }
  // libxml2 may have made a document of its own to hold declarations.
  if (ctxt->myDoc) {
    // xmlFreeParserCtxt does not free the document, so it has to be released first.
    xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  ctxt = nullptr;
  handler = nullptr;
  // The keys point into the dictionary of the parser just freed; a later parser could reuse those
  // addresses for other names.
  names.clear();
  uninterned.clear();
  open.clear();
  return result;
}

}  // namespace detail

SaxReader::SaxReader() : state_(std::make_unique<detail::SaxState>()) {}
SaxReader::~SaxReader() = default;

void SaxReader::SetChunkSize(std::size_t bytes) {
  // The cap of 2^30 bytes keeps a chunk's size within a 32-bit int, the type in which libxml2
  // takes lengths.
  state_->chunk = bytes == 0 ? detail::kDefaultChunk : std::min<std::size_t>(bytes, 1u << 30);
}

void SaxReader::SetCoalesceCharacters(bool on) { state_->coalesce = on; }

long SaxReader::CurrentLine() const noexcept { return detail::CurrentLine(state_->ctxt); }

SaxResult SaxReader::ParseFile(std::u16string_view path, SaxHandler& handler) {
  detail::FileSource source(path, qvfile::LinkAtName::kFollowed);
  // No parser is created for a file that cannot be opened, so the handler gets no callback and the
  // error's line is 0.
  if (!source.IsOpen()) return SaxResult{SaxStatus::kFailed, ParseError{-1, 0, 0, qvcom::Bstr(source.Failure())}};
  return state_->Run(source, detail::ToUtf8(path), false, handler);
}

SaxResult SaxReader::ParseXml(std::u16string_view text, SaxHandler& handler) {
  const std::string utf8 = detail::ToUtf8(text);
  detail::MemorySource source(utf8);
  return state_->Run(source, std::string(), true, handler);
}

SaxResult SaxReader::ParseStream(qvcom::ISequentialStream* stream, SaxHandler& handler) {
  detail::StreamSource source(stream);
  return state_->Run(source, std::string(), false, handler);
}

}  // namespace qvxml
