// XPath 1.0 selection with the document's selection namespaces.
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

#include "compat/text/unicode.h"
#include "compat/xml/detail.h"
#include "compat/xml/document.h"

namespace qvxml {
namespace {

using qvcom::Bstr;
using qvcom::HRESULT;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsPrefixChar(char16_t c) {
  return !(IsSpace(c) || c == u':' || c == u'=' || c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'&');
}

// libxml2 hands XPath errors to a structured handler without a message.
constexpr const char* kXPathMessages[] = {
    "Ok",
    "Number encoding",
    "Unfinished literal",
    "Start of literal",
    "Expected $ for variable reference",
    "Undefined variable",
    "Invalid predicate",
    "Invalid expression",
    "Missing closing curly brace",
    "Unregistered function",
    "Invalid operand",
    "Invalid type",
    "Invalid number of arguments",
    "Invalid context size",
    "Invalid context position",
    "Memory allocation error",
    "Syntax error",
    "Resource error",
    "Sub resource error",
    "Undefined namespace prefix",
    "Encoding error",
    "Char out of XML range",
    "Invalid or incomplete context",
    "Stack usage error",
    "Forbidden variable",
};

// Error handler for one evaluation; context is the ErrorSink that Evaluate sets as userData. An
// error that has a message or comes from another domain goes to the sink as it is; a bare XPath
// error gets its reason from the table.
void RecordXPathError(void* context, xmlErrorPtr error) {
  auto& sink = *static_cast<detail::ErrorSink*>(context);
  if (!error || (error->message && *error->message) || error->domain != XML_FROM_XPATH) {
    sink.Record(error);
    return;
  }
  // The table follows the order of libxml2's codes from XML_XPATH_EXPRESSION_OK: an undefined
  // prefix lies 19 above it and picks entry 19.
  const int index = error->code - XML_XPATH_EXPRESSION_OK;
  std::u16string reason = qvtext::AsciiToU16(
      index >= 0 && index < static_cast<int>(std::size(kXPathMessages)) ? kXPathMessages[index] : "XPath error");
  // int1 counts from 0, so an error at the first character reads as position 1.
  if (error->str1) reason += u" at position " + qvtext::AsciiToU16(std::to_string(error->int1 + 1));
  sink.Set(error->code, 0, reason);
}

using Bindings = std::vector<std::pair<std::u16string, std::u16string>>;

// Parses "xmlns:p='uri' xmlns='uri' ..." (prefix empty for a default).
bool ParseDeclarations(std::u16string_view text, Bindings* out) {
  // Each round of the loop reads one declaration, and success comes only at the end of the text,
  // so empty or blank text gives true and no bindings. On false, out may already hold the
  // declarations before the bad one.
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < text.size() && IsSpace(text[i])) ++i;
  };
  for (;;) {
    skip_space();
    if (i == text.size()) return true;
    if (text.substr(i, 5) != u"xmlns") return false;
    i += 5;
    std::u16string prefix;
    if (i < text.size() && text[i] == u':') {
      ++i;
      const std::size_t start = i;
      while (i < text.size() && IsPrefixChar(text[i])) ++i;
      if (i == start) return false;
      prefix.assign(text.substr(start, i - start));
    }
    skip_space();
    if (i == text.size() || text[i] != u'=') return false;
    ++i;
    skip_space();
    if (i == text.size() || (text[i] != u'\'' && text[i] != u'"')) return false;
    const char16_t quote = text[i++];
    const std::size_t end = text.find(quote, i);
    if (end == std::u16string_view::npos) return false;
    std::u16string uri(text.substr(i, end - i));
    i = end + 1;
    // An empty URI is allowed for the default only: xmlns='' passes, xmlns:a='' does not.
    if (!prefix.empty() && uri.empty()) return false;
    if (i < text.size() && !IsSpace(text[i])) return false;
    out->emplace_back(std::move(prefix), std::move(uri));
  }
}

// Replaces the selection namespaces as a whole, building the list to register and the text to hand
// back from the same bindings. The lock keeps a running Evaluate from losing its context halfway.
void Apply(detail::DocImpl& impl, const Bindings& bindings) {
  std::lock_guard<std::mutex> lock(impl.xpath_mutex);
  impl.namespaces.clear();
  std::u16string text;
  for (const auto& [prefix, uri] : bindings) {
    if (!text.empty()) text += u' ';
    text += prefix.empty() ? u"xmlns='" : u"xmlns:" + prefix + u"='";
    // The text is rebuilt, not copied: xmlns:a = "urn:A" comes back as xmlns:a='urn:A'.
    text += uri + u"'";
    // XPath 1.0 has no default namespace: a default declaration is kept in
    // the text only.
    if (!prefix.empty()) impl.namespaces.emplace_back(detail::ToUtf8(prefix), detail::ToUtf8(uri));
  }
  impl.namespaces_text = Bstr(std::move(text));
  // The context still holds the old prefixes; without it ContextFor registers the new ones at the
  // next evaluation. Compiled expressions can stay, as libxml2 looks prefixes up when it
  // evaluates.
  if (impl.xpath) {
    xmlXPathFreeContext(impl.xpath);
    impl.xpath = nullptr;
  }
}

// Makes the document's one context on first use and points it at node; null if libxml2 cannot
// allocate it. The caller must hold xpath_mutex, since each evaluation overwrites these fields.
xmlXPathContextPtr ContextFor(detail::DocImpl& impl, xmlNodePtr node) {
  if (!impl.xpath) {
    impl.xpath = xmlXPathNewContext(node->doc);
    if (!impl.xpath) return nullptr;
    for (const auto& [prefix, uri] : impl.namespaces)
      xmlXPathRegisterNs(impl.xpath, detail::XmlChars(prefix), detail::XmlChars(uri));
  }
  xmlXPathContextPtr ctx = impl.xpath;
  ctx->doc = node->doc;
  ctx->node = node;
  // Back to libxml2's starting values, as the context is reused.
  ctx->contextSize = -1;
  ctx->proximityPosition = -1;
  return ctx;
}

// The expression compiled, kept with the document; null (not kept) when it
// does not compile, the error reported through the context.
xmlXPathCompExprPtr Compiled(detail::DocImpl& impl, xmlXPathContextPtr ctx, std::string expression) {
  if (const auto found = impl.compiled.find(expression); found != impl.compiled.end()) return found->second;
  xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(ctx, detail::XmlChars(expression));
  if (!compiled) return nullptr;
  // A full store is emptied as a whole before the new entry goes in. Pointers returned earlier die
  // here, which is why the lock must be held from this call to the end of the evaluation.
  if (impl.compiled.size() >= detail::DocImpl::kCompiledKept) {
    for (const auto& entry : impl.compiled) xmlXPathFreeCompExpr(entry.second);
    impl.compiled.clear();
  }
  impl.compiled.emplace(std::move(expression), compiled);
  return compiled;
}

// Common path of both selections: lock, aim the context at node, find or compile the expression,
// run it and append the matches to nodes. Matching nothing is S_OK; an expression that fails, or
// gives a number, string or boolean, is E_INVALIDARG with a text in error if the caller passed
// one.
HRESULT Evaluate(const std::shared_ptr<detail::DocImpl>& impl, xmlNodePtr node, std::u16string_view xpath,
                 std::vector<_xmlNode*>* nodes, bool first_only, Bstr* error) {
  if (!impl || !node) return qvcom::E_INVALIDARG;
  std::lock_guard<std::mutex> lock(impl->xpath_mutex);
  xmlXPathContextPtr ctx = ContextFor(*impl, node);
  if (!ctx) return qvcom::E_OUTOFMEMORY;
  detail::ErrorSink sink;
  detail::ErrorScope quiet;
  ctx->error = RecordXPathError;
  ctx->userData = &sink;

  xmlXPathObjectPtr result = nullptr;
  if (xmlXPathCompExprPtr compiled = Compiled(*impl, ctx, detail::ToUtf8(xpath)))
    result = xmlXPathCompiledEval(compiled, ctx);
  // sink ends with this call while the context lives on, so the context must not keep pointing at
  // it.
  ctx->error = nullptr;
  ctx->userData = nullptr;

  HRESULT hr = qvcom::S_OK;
  // A recorded error counts as failure even when a result came back, and the first one supplies
  // the text.
  if (!result || sink.has) {
    hr = qvcom::E_INVALIDARG;
    if (error)
      *error = Bstr((sink.has ? sink.first.reason.Str() : std::u16string(u"Invalid XPath expression")) + u" in '" +
                    std::u16string(xpath) + u"'");
  } else if (result->type != XPATH_NODESET) {
    hr = qvcom::E_INVALIDARG;
    if (error) *error = Bstr(u"The expression does not select nodes");
  } else if (xmlNodeSetPtr set = result->nodesetval) {
    for (int k = 0; k < set->nodeNr; ++k) {
      xmlNodePtr n = set->nodeTab[k];
      // Namespace nodes are copies that die with the result: not offered.
      if (!n || n->type == XML_NAMESPACE_DECL) continue;
      nodes->push_back(reinterpret_cast<_xmlNode*>(n));
      // Stands after the skip above: if the set opens with a namespace node, the node behind it is
      // taken.
      if (first_only) break;
    }
  }
  // Frees the set but not the document's nodes it lists, so the pointers in nodes stay good.
  if (result) xmlXPathFreeObject(result);
  return hr;
}

}  // namespace

// The whole text is parsed before anything is applied, so a malformed one leaves the earlier
// namespaces in force.
HRESULT Document::SetSelectionNamespaces(std::u16string_view declarations) {
  if (!impl_) return qvcom::E_UNEXPECTED;
  Bindings bindings;
  if (!ParseDeclarations(declarations, &bindings)) return qvcom::E_INVALIDARG;
  Apply(*impl_, bindings);
  return qvcom::S_OK;
}

HRESULT Document::SetSelectionNamespaces(const std::map<std::u16string, std::u16string>& prefixes) {
  if (!impl_) return qvcom::E_UNEXPECTED;
  Bindings bindings;
  for (const auto& [prefix, uri] : prefixes) {
    if (prefix.empty()) continue;
    for (char16_t c : prefix)
      if (!IsPrefixChar(c)) return qvcom::E_INVALIDARG;
    // Apply writes the URI between single quotes, so one inside it would end the value early in
    // the text.
    if (uri.empty() || uri.find(u'\'') != std::u16string::npos) return qvcom::E_INVALIDARG;
    bindings.emplace_back(prefix, uri);
  }
  Apply(*impl_, bindings);
  return qvcom::S_OK;
}

Bstr Document::SelectionNamespaces() const {
  if (!impl_) return Bstr();
  return impl_->namespaces_text.IsNull() ? Bstr(u"") : impl_->namespaces_text;
}

// The list is replaced on failure too, then by an empty one, so nothing of an earlier selection
// remains in it.
HRESULT Node::TrySelectNodes(std::u16string_view xpath, NodeList* result, Bstr* error) const {
  if (!result) return qvcom::E_POINTER;
  std::vector<_xmlNode*> nodes;
  const HRESULT hr = Evaluate(doc_, detail::Access::Raw(*this), xpath, &nodes, false, error);
  *result = detail::Access::MakeList(doc_, std::move(nodes));
  return hr;
}

HRESULT Node::TrySelectSingleNode(std::u16string_view xpath, Node* result, Bstr* error) const {
  if (!result) return qvcom::E_POINTER;
  std::vector<_xmlNode*> nodes;
  const HRESULT hr = Evaluate(doc_, detail::Access::Raw(*this), xpath, &nodes, true, error);
  *result = nodes.empty() ? Node() : detail::Access::MakeNode(doc_, reinterpret_cast<xmlNodePtr>(nodes.front()));
  return hr;
}

// Drops the HRESULT: a bad expression and one that matches nothing both give an empty list.
NodeList Node::SelectNodes(std::u16string_view xpath) const {
  NodeList list;
  TrySelectNodes(xpath, &list);
  return list;
}

Node Node::SelectSingleNode(std::u16string_view xpath) const {
  Node node;
  TrySelectSingleNode(xpath, &node);
  return node;
}

}  // namespace qvxml
