// Loading a document: libxml2's push parser building the tree, fed in
// chunks, with the safety settings of detail::kParseOptions and entity
// declarations refused.
#include <libxml/SAX2.h>

#include "compat/xml/detail.h"
#include "compat/xml/document.h"

namespace qvxml {
namespace detail {

// 64 KiB, the chunk size that Parse hands to Pump.
constexpr std::size_t kLoadChunk = 64 * 1024;

// Records the reason with the line the parser has reached, then stops the parser. The entity is
// not added to the tree, so no later reference can expand it.
void RefuseEntityDeclaration(xmlParserCtxtPtr ctxt, ErrorSink& sink, const xmlChar* name) {
  std::u16string reason = u"Entity declarations are not allowed (entity '";
  AppendUtf16(reason, name);
  reason += u"')";
  sink.Set(XML_ERR_ENTITY_PROCESSING, CurrentLine(ctxt), reason);
  xmlStopParser(ctxt);
}

}  // namespace detail

namespace {

using detail::ErrorSink;

// Works only with the context Parse has set up: no user data is given to the parser, so libxml2
// passes the context itself to the handlers, and its _private holds the sink.
ErrorSink& SinkOf(void* ctx) { return *static_cast<ErrorSink*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void OnError(void* ctx, xmlErrorPtr error) { SinkOf(ctx).Record(error); }

void OnEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
  detail::RefuseEntityDeclaration(static_cast<xmlParserCtxtPtr>(ctx), SinkOf(ctx), name);
}

void OnUnparsedEntityDecl(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, const xmlChar*) {
  detail::RefuseEntityDeclaration(static_cast<xmlParserCtxtPtr>(ctx), SinkOf(ctx), name);
}

void OnAttributeDecl(void* ctx, const xmlChar* element, const xmlChar* name, int type, int def,
                     const xmlChar* default_value, xmlEnumerationPtr tree) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  // The enumeration belongs to this handler. A refused declaration must free it here, while
  // xmlSAX2AttributeDecl takes it over with an accepted one.
  if (!detail::AcceptAttributeDeclaration(ctxt, SinkOf(ctx), element, name, def, default_value)) {
    if (tree) xmlFreeEnumeration(tree);
    return;
  }
  xmlSAX2AttributeDecl(ctx, element, name, type, def, default_value, tree);
}

// Parses `source` into a new tree; null (and `sink` set) on failure.
xmlDocPtr Parse(detail::ByteSource& source, const std::string& url, bool decoded_text, bool keep_blanks,
                ErrorSink& sink) {
  detail::EnsureLibrary();
  detail::ErrorScope scope(&sink);
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, url.empty() ? nullptr : url.c_str());
  if (!ctxt) {
    sink.Set(XML_ERR_NO_MEMORY, 0, u"Cannot create the XML parser");
    return nullptr;
  }
  // The sink and the handlers must be in place before the first chunk is pumped, since each
  // handler reaches the sink through _private.
  ctxt->_private = &sink;
  ctxt->sax->serror = OnError;
  ctxt->sax->entityDecl = OnEntityDecl;
  ctxt->sax->unparsedEntityDecl = OnUnparsedEntityDecl;
  ctxt->sax->attributeDecl = OnAttributeDecl;
  // Text from LoadXml is already UTF-8 here, so an encoding named in its declaration must not be
  // applied; "UTF-16" there would otherwise garble it.
  xmlCtxtUseOptions(ctxt, detail::kParseOptions | (decoded_text ? XML_PARSE_IGNORE_ENC : 0) |
                              (keep_blanks ? 0 : detail::kDataParseOptions));

  // The predicate lets the pump end at the first recorded error.
  detail::Pump(ctxt, source, detail::kLoadChunk, sink, decoded_text, [&] { return sink.has; });

  // Freeing the context does not free the tree, so from here it belongs to this function: returned
  // on success, freed on failure.
  xmlDocPtr doc = ctxt->myDoc;
  ctxt->myDoc = nullptr;
  // wellFormed alone is not enough: libxml2 leaves it set for a namespace error such as an
  // undeclared prefix, which the sink has recorded.
  const bool ok = !sink.has && ctxt->wellFormed && doc;
  // Gives a failure without a recorded error a reason too; the line must be read before the
  // context is freed.
  if (!ok && !sink.has) sink.Set(XML_ERR_DOCUMENT_END, detail::CurrentLine(ctxt), u"The document is not well-formed");
  xmlFreeParserCtxt(ctxt);
  if (!ok) {
    if (doc) xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

// Ends every load the same way. A failed one puts an empty document in place of the old tree and
// keeps the sink's first error; a successful one clears the error of an earlier load.
bool Finish(const std::shared_ptr<detail::DocImpl>& impl, xmlDocPtr doc, const ErrorSink& sink) {
  // Only this handle holds the state: the old tree can go at once.
  const bool sole_owner = impl.use_count() == 1;
  impl->ReplaceTree(doc ? doc : xmlNewDoc(BAD_CAST "1.0"), sole_owner);
  impl->parse_error = doc ? ParseError{} : sink.first;
  return doc != nullptr;
}

}  // namespace

// Read when a load starts, so a change does not parse the present tree again.
void Document::SetPreserveWhiteSpace(bool preserve) {
  if (impl_) impl_->preserve_white_space = preserve;
}

bool Document::LoadFile(std::u16string_view path, qvfile::LinkAtName link) {
  if (!impl_) return false;
  ErrorSink sink;
  detail::FileSource source(path, link);
  xmlDocPtr doc = nullptr;
  if (!source.IsOpen()) sink.Set(-1, 0, source.Failure());
  else
    doc = Parse(source, detail::ToUtf8(path), false, impl_->preserve_white_space, sink);
  return Finish(impl_, doc, sink);
}

bool Document::LoadXml(std::u16string_view text) {
  if (!impl_) return false;
  ErrorSink sink;
  const std::string utf8 = detail::ToUtf8(text);
  detail::MemorySource source(utf8);
  return Finish(impl_, Parse(source, std::string(), true, impl_->preserve_white_space, sink), sink);
}

// Here the bytes are not decoded yet, so the parser follows their declared encoding.
bool Document::LoadBytes(std::string_view bytes) {
  if (!impl_) return false;
  ErrorSink sink;
  detail::MemorySource source(bytes);
  return Finish(impl_, Parse(source, std::string(), false, impl_->preserve_white_space, sink), sink);
}

bool Document::LoadStream(qvcom::ISequentialStream* stream) {
  if (!impl_) return false;
  ErrorSink sink;
  detail::StreamSource source(stream);
  return Finish(impl_, Parse(source, std::string(), false, impl_->preserve_white_space, sink), sink);
}

}  // namespace qvxml
