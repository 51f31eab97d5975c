// Reading nodes: names, texts, attributes and the tree around a node.
#include "compat/xml/node.h"

#include "compat/xml/detail.h"
#include "compat/xml/document.h"

namespace qvxml {
namespace {

using detail::Access;
using detail::ToBstr;

xmlNodePtr Raw(_xmlNode* node) { return reinterpret_cast<xmlNodePtr>(node); }

// Only these two kinds may be asked for a namespace. A document or DTD shares just its leading
// fields with xmlNode, so reading `ns` from one would read something else.
bool IsNamed(xmlNodePtr n) { return n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE; }

// Nodes whose libxml2 children are not DOM children here.
bool IsLeaf(xmlNodePtr n) {
  // An attribute has its value as children in libxml2, and an entity reference points to its
  // declaration; walking into either would show nodes that are not children in the DOM.
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: return false;
    default: return true;
  }
}

// Skips the XInclude markers, which are no DOM nodes.
xmlNodePtr Visible(xmlNodePtr n) {
  while (n && (n->type == XML_XINCLUDE_START || n->type == XML_XINCLUDE_END)) n = n->next;
  return n;
}

// A cache line at a time; prefetching never faults, whatever the address.
void PrefetchSpan(const void* at, std::size_t bytes) noexcept {
  const char* start = static_cast<const char*>(at);
  // The end is included because a span seldom starts on a cache line: 128 bytes from the middle of
  // a line touch three lines, at offsets 0, 64 and 128.
  for (std::size_t offset = 0; offset <= bytes; offset += 64) __builtin_prefetch(start + offset);
}

xmlNodePtr VisibleBackwards(xmlNodePtr n) {
  while (n && (n->type == XML_XINCLUDE_START || n->type == XML_XINCLUDE_END)) n = n->prev;
  return n;
}

// Replaces `out` with an ASCII text, unit by unit, resizing it only when
// the length changes (the codes and values of a walk mostly keep theirs).
// False, with `out` unspecified, when the text is not all ASCII.
[[gnu::always_inline]] inline bool AssignAscii(std::u16string& out, const char* text) {
  // Subtracting 1 lets one comparison stop at both ends: a zero byte wraps round to a huge value,
  // and 0x80 gives 0x7F, which is no longer below the limit. 0x7F itself gives 0x7E and is still
  // counted.
  std::size_t length = 0;
  while (static_cast<unsigned char>(text[length]) - 1u < 0x7Fu) ++length;  // ASCII, not the end
  if (text[length] != '\0') return false;
  if (out.size() != length) out.resize(length);
  char16_t* const units = out.data();
  for (std::size_t i = 0; i < length; ++i) units[i] = static_cast<char16_t>(text[i]);
  return true;
}

}  // namespace

namespace detail {

// The attribute of `element` with the qualified name `qname` (UTF-8).
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qname) {
  if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
  // "dt:type" is split into prefix "dt" and local name "type"; libxml2 stores the two apart, so
  // the whole name cannot be compared at once.
  const std::size_t colon = qname.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  for (xmlAttrPtr a = element->properties; a; a = a->next) {
    if (local != Chars(a->name)) continue;
    const bool has_prefix = a->ns && a->ns->prefix;
    // A name without a prefix matches only an attribute without one: "type" does not find
    // "dt:type". Prefixes are compared as written, not by the namespace they stand for.
    if (prefix.empty() ? !has_prefix : (has_prefix && prefix == Chars(a->ns->prefix))) return a;
  }
  return nullptr;
}

xmlAttrPtr FindAttributeNs(xmlNodePtr element, std::string_view uri, std::string_view local) {
  if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
  for (xmlAttrPtr a = element->properties; a; a = a->next) {
    if (local != Chars(a->name)) continue;
    // An empty `uri` asks for an attribute in no namespace; the prefix plays no part here.
    if (uri.empty() ? a->ns == nullptr : (a->ns && a->ns->href && uri == Chars(a->ns->href))) return a;
  }
  return nullptr;
}

// The declaration on `element` that "xmlns" / "xmlns:p" names; found tells
// whether `qname` is such a name at all.
xmlNsPtr FindDeclaration(xmlNodePtr element, std::string_view qname, bool* is_declaration) {
  *is_declaration = false;
  // Stays empty for plain "xmlns", which then matches the declaration that has no prefix.
  std::string_view prefix;
  if (qname == "xmlns") {
    *is_declaration = true;
  } else if (qname.substr(0, 6) == "xmlns:") {
    *is_declaration = true;
    prefix = qname.substr(6);
  } else {
    return nullptr;
  }
  // The flag is already set, so a caller can tell "a declaration, but not here" from "not a
  // declaration".
  if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
  // Looks at this element's own declarations only; those inherited from its ancestors are not
  // found.
  for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
    if (prefix.empty() ? ns->prefix == nullptr : (ns->prefix && prefix == Chars(ns->prefix))) return ns;
  }
  return nullptr;
}

// A value held in one text node (the usual case) is read in place.
void AppendAttributeValue(std::u16string& out, xmlAttrPtr attr) {
  // An attribute with an empty value may have no child at all; nothing is appended then.
  xmlNodePtr first = attr->children;
  if (!first) return;
  if (first->next == nullptr && first->type == XML_TEXT_NODE) return AppendUtf16(out, first->content);
  // Several children, such as text around an entity reference, are joined by libxml2 into a new
  // string, which must be released with xmlFree.
  xmlChar* content = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
  AppendUtf16(out, content);
  xmlFree(content);
}

qvcom::Bstr AttributeValue(xmlAttrPtr attr) {
  std::u16string value;
  AppendAttributeValue(value, attr);
  return qvcom::Bstr(std::move(value));
}

}  // namespace detail

NodeType Node::Type() const noexcept {
  if (!node_) return NodeType::kNone;
  switch (Raw(node_)->type) {
    case XML_ELEMENT_NODE: return NodeType::kElement;
    case XML_ATTRIBUTE_NODE: return NodeType::kAttribute;
    case XML_TEXT_NODE: return NodeType::kText;
    case XML_CDATA_SECTION_NODE: return NodeType::kCData;
    case XML_ENTITY_REF_NODE: return NodeType::kEntityReference;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NodeType::kEntity;
    case XML_PI_NODE: return NodeType::kProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::kComment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NodeType::kDocument;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NodeType::kDocumentType;
    case XML_DOCUMENT_FRAG_NODE: return NodeType::kDocumentFragment;
    case XML_NOTATION_NODE: return NodeType::kNotation;
    default: return NodeType::kNone;
  }
}

qvcom::Bstr Node::Name() const {
  if (!node_) return qvcom::Bstr();
  xmlNodePtr n = Raw(node_);
  switch (Type()) {
    case NodeType::kText: return qvcom::Bstr(u"#text");
    case NodeType::kCData: return qvcom::Bstr(u"#cdata-section");
    case NodeType::kComment: return qvcom::Bstr(u"#comment");
    case NodeType::kDocument: return qvcom::Bstr(u"#document");
    case NodeType::kDocumentFragment: return qvcom::Bstr(u"#document-fragment");
    default: break;
  }
  std::u16string name;
  // libxml2 keeps only the local part in `name`, so the qualified name is put together again:
  // prefix "qvl" and name "option-file" give "qvl:option-file".
  if (IsNamed(n) && n->ns && n->ns->prefix) {
    detail::AppendUtf16(name, n->ns->prefix);
    name += u':';
  }
  detail::AppendUtf16(name, n->name);
  return qvcom::Bstr(std::move(name));
}

qvcom::Bstr Node::BaseName() const {
  if (!node_) return qvcom::Bstr();
  switch (Type()) {
    case NodeType::kElement:
    case NodeType::kAttribute:
    case NodeType::kProcessingInstruction:
    case NodeType::kEntityReference: return ToBstr(Raw(node_)->name);
    // Kinds without a base name give an empty string, while a null node gives a null one.
    default: return qvcom::Bstr(u"");
  }
}

qvcom::Bstr Node::Prefix() const {
  if (!node_) return qvcom::Bstr();
  xmlNodePtr n = Raw(node_);
  return ToBstr(IsNamed(n) && n->ns ? n->ns->prefix : nullptr);
}

qvcom::Bstr Node::NamespaceUri() const {
  if (!node_) return qvcom::Bstr();
  xmlNodePtr n = Raw(node_);
  return ToBstr(IsNamed(n) && n->ns ? n->ns->href : nullptr);
}

// Takes the cheapest way for each kind: attributes through their value, text-like nodes from their
// content, and an element with one text child from that child. Only mixed or nested content and
// documents go through xmlNodeGetContent, which joins the text of all descendants into a string to
// be freed here.
qvcom::Bstr Node::Text() const {
  if (!node_) return qvcom::Bstr();
  xmlNodePtr n = Raw(node_);
  if (n->type == XML_ATTRIBUTE_NODE) return detail::AttributeValue(reinterpret_cast<xmlAttrPtr>(n));
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
      n->type == XML_PI_NODE)
    return ToBstr(n->content);
  // Most parameter elements hold one text or CDATA node: no copy through libxml2.
  if (n->type == XML_ELEMENT_NODE) {
    xmlNodePtr c = n->children;
    // An empty element has an empty text, not a null one.
    if (!c) return qvcom::Bstr(u"");
    if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)) return ToBstr(c->content);
  }
  if (IsLeaf(n)) return qvcom::Bstr(u"");
  xmlChar* content = xmlNodeGetContent(n);
  qvcom::Bstr text = ToBstr(content);
  xmlFree(content);
  return text;
}

// The same text as Text(), written into the caller's string so that a walk over many nodes can use
// one buffer again and again.
void Node::TextInto(std::u16string& out) const {
  if (!node_) return out.clear();
  xmlNodePtr n = Raw(node_);
  if (n->type == XML_ELEMENT_NODE) {
    xmlNodePtr c = n->children;
    if (!c) return out.clear();
    if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)) {
      // When the text is not all ASCII, `out` is unspecified, so it is cleared before the full
      // conversion.
      if (c->content && AssignAscii(out, detail::Chars(c->content))) return;
      out.clear();
      detail::AppendUtf16(out, c->content);
      return;
    }
  }
  out = Text().Str();
}

void Node::NameInto(std::u16string& out) const {
  if (!node_) return out.clear();
  xmlNodePtr n = Raw(node_);
  // An element name without prefix (every command code).
  if (n->type == XML_ELEMENT_NODE && !(n->ns && n->ns->prefix) && n->name && AssignAscii(out, detail::Chars(n->name)))
    return;
  // Also needed after a failed AssignAscii, which promises nothing about `out`; the lines below
  // append.
  out.clear();
  switch (Type()) {
    case NodeType::kText: out = u"#text"; return;
    case NodeType::kCData: out = u"#cdata-section"; return;
    case NodeType::kComment: out = u"#comment"; return;
    case NodeType::kDocument: out = u"#document"; return;
    case NodeType::kDocumentFragment: out = u"#document-fragment"; return;
    default: break;
  }
  if (IsNamed(n) && n->ns && n->ns->prefix) {
    detail::AppendUtf16(out, n->ns->prefix);
    out += u':';
  }
  detail::AppendUtf16(out, n->name);
}

// True for an element that is empty or holds exactly one text or CDATA node; an empty one gives an
// empty view. False leaves `text` untouched. The view points into the tree, so it must not be used
// once the node's text is changed or its tree is gone.
bool Node::SoleTextUtf8(std::string_view& text) const noexcept {
  if (!node_ || Raw(node_)->type != XML_ELEMENT_NODE) return false;
  xmlNodePtr c = Raw(node_)->children;
  if (c && (c->next || (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE))) return false;
  text = c && c->content ? std::string_view(detail::Chars(c->content)) : std::string_view();
  return true;
}

// The view points to a literal, to the tree, or, for a prefixed name, to `scratch`. A caller must
// therefore keep `scratch` unchanged and alive while it uses the result, and take each result
// before the next call with the same string.
std::string_view Node::NameUtf8(std::string& scratch) const {
  if (!node_) return {};
  xmlNodePtr n = Raw(node_);
  // The usual parameter: an element without prefix, its stored name.
  if (n->type == XML_ELEMENT_NODE && !n->ns && n->name) return detail::Chars(n->name);
  switch (Type()) {
    case NodeType::kText: return "#text";
    case NodeType::kCData: return "#cdata-section";
    case NodeType::kComment: return "#comment";
    case NodeType::kDocument: return "#document";
    case NodeType::kDocumentFragment: return "#document-fragment";
    default: break;
  }
  if (IsNamed(n) && n->ns && n->ns->prefix) {
    scratch.assign(detail::Chars(n->ns->prefix));
    scratch += ':';
    scratch += n->name ? detail::Chars(n->name) : "";
    return scratch;
  }
  // Reached by elements in a default namespace as well: they have a namespace but no prefix.
  return n->name ? detail::Chars(n->name) : "";
}

namespace {

// In place, without measuring the stored text: most names differ at once.
bool StoredEquals(const xmlChar* stored, std::string_view text) noexcept {
  const char* chars = detail::Chars(stored);
  for (const char c : text) {
    // The test for the end comes first, so that a zero character within `text` cannot carry the
    // pointer past the stored string.
    if (*chars == '\0' || *chars != c) return false;
    ++chars;
  }
  // Refuses a stored name that merely begins with `text`: "PST" is not "PS".
  return *chars == '\0';
}

}  // namespace

bool Node::IsElementNamed(std::string_view local_name) const noexcept {
  if (!node_) return false;
  xmlNodePtr n = Raw(node_);
  // The element must be in no namespace at all; a default namespace inherited from an ancestor is
  // enough to make this false.
  if (n->type != XML_ELEMENT_NODE || n->ns || !n->name) return false;
  return StoredEquals(n->name, local_name);
}

// Matches by namespace address and local name, so the prefix the file happens to use does not
// matter.
bool Node::IsElementNamed(std::string_view namespace_uri, std::string_view local_name) const noexcept {
  if (!node_) return false;
  xmlNodePtr n = Raw(node_);
  if (n->type != XML_ELEMENT_NODE || !n->ns || !n->ns->href || !n->name) return false;
  return StoredEquals(n->name, local_name) && StoredEquals(n->ns->href, namespace_uri);
}

// Moves this handle in place, without the new Node that NextSibling makes; past the last sibling
// it becomes null, which ends a loop.
void Node::MoveToNextSibling() noexcept {
  // The `next` of an attribute is the element's next attribute, which is not a sibling in the DOM.
  if (!node_ || Raw(node_)->type == XML_ATTRIBUTE_NODE) {
    node_ = nullptr;
    return;
  }
  node_ = reinterpret_cast<_xmlNode*>(Visible(Raw(node_)->next));
}

void Node::MoveToFirstChild() noexcept {
  // A leaf has no DOM children, whatever libxml2 hangs below it, so the handle becomes null.
  if (!node_ || IsLeaf(Raw(node_))) {
    node_ = nullptr;
    return;
  }
  node_ = reinterpret_cast<_xmlNode*>(Visible(Raw(node_)->children));
}

void Node::PrefetchNextSibling(std::size_t bytes) const noexcept {
  // Takes the raw link and does not skip markers: reading the type of the next node would wait for
  // the very memory that is to be fetched ahead.
  if (node_ && Raw(node_)->next) PrefetchSpan(Raw(node_)->next, bytes);
}

std::string_view Node::BaseNameUtf8() const noexcept {
  if (!node_) return {};
  switch (Type()) {
    case NodeType::kElement:
    case NodeType::kAttribute:
    case NodeType::kProcessingInstruction:
    case NodeType::kEntityReference: {
      const xmlChar* name = Raw(node_)->name;
      return name ? detail::Chars(name) : "";
    }
    default: return {};
  }
}

// Null for elements, documents and other kinds that have no value of their own, even where Text()
// gives their content.
qvcom::Bstr Node::Value() const {
  if (!node_) return qvcom::Bstr();
  switch (Type()) {
    case NodeType::kAttribute:
    case NodeType::kText:
    case NodeType::kCData:
    case NodeType::kComment:
    case NodeType::kProcessingInstruction: return Text();
    default: return qvcom::Bstr();
  }
}

long Node::Line() const noexcept {
  if (!node_) return 0;
  xmlNodePtr n = Raw(node_);
  // libxml2 keeps no line for an attribute, so its element's line is given.
  if (n->type == XML_ATTRIBUTE_NODE) n = n->parent;
  if (!n || n->type == XML_DOCUMENT_NODE) return 0;
  const long line = xmlGetLineNo(n);
  // libxml2 answers -1 when it does not know the line; callers get 0 for that.
  return line > 0 ? line : 0;
}

bool Node::AttributeInto(std::u16string_view qualified_name, std::u16string& out) const {
  // Cleared first, so a caller that reuses its string never sees an earlier value when the answer
  // is false.
  out.clear();
  if (!node_) return false;
  // The name converted on the stack: attribute names are short.
  const detail::Utf8Text name(qualified_name);
  bool declaration = false;
  // Declarations are tried first because libxml2 keeps them apart from the attributes: "xmlns:dt"
  // gives the address that dt is bound to.
  if (xmlNsPtr ns = detail::FindDeclaration(Raw(node_), name.View(), &declaration)) {
    detail::AppendUtf16(out, ns->href);
    return true;
  }
  // A declaration's name cannot be among the stored attributes, so the search ends here.
  if (declaration) return false;
  xmlAttrPtr attr = detail::FindAttribute(Raw(node_), name.View());
  if (!attr) return false;
  detail::AppendAttributeValue(out, attr);
  return true;
}

qvcom::Bstr Node::GetAttribute(std::u16string_view qualified_name) const {
  std::u16string value;
  // Null means absent; a present attribute without text goes on to the line below.
  if (!AttributeInto(qualified_name, value)) return qvcom::Bstr();
  return qvcom::Bstr(std::move(value));
}

// Counts namespace declarations too, as GetAttribute does, and builds the value just to test it.
bool Node::HasAttribute(std::u16string_view qualified_name) const { return !GetAttribute(qualified_name).IsNull(); }

qvcom::Bstr Node::GetAttributeNs(std::u16string_view namespace_uri, std::u16string_view local_name) const {
  if (!node_) return qvcom::Bstr();
  // The converted strings are temporaries that live until the call returns; the attribute found
  // does not refer to them.
  xmlAttrPtr attr = detail::FindAttributeNs(Raw(node_), detail::ToUtf8(namespace_uri), detail::ToUtf8(local_name));
  return attr ? detail::AttributeValue(attr) : qvcom::Bstr();
}

// Unlike GetAttribute, finds no namespace declarations, since libxml2 has no attribute node for
// them.
Node Node::GetAttributeNode(std::u16string_view qualified_name) const {
  if (!node_) return Node();
  xmlAttrPtr attr = detail::FindAttribute(Raw(node_), detail::ToUtf8(qualified_name));
  return Access::MakeNode(doc_, reinterpret_cast<xmlNodePtr>(attr));
}

NodeList Node::Attributes() const {
  std::vector<_xmlNode*> nodes;
  // Namespace declarations are left out here; NamespaceDeclarations gives those.
  if (node_ && Raw(node_)->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = Raw(node_)->properties; a; a = a->next) nodes.push_back(reinterpret_cast<_xmlNode*>(a));
  return Access::MakeList(doc_, std::move(nodes));
}

std::vector<Node::NamespaceDeclaration> Node::NamespaceDeclarations() const {
  std::vector<NamespaceDeclaration> declarations;
  if (!node_ || Raw(node_)->type != XML_ELEMENT_NODE) return declarations;
  for (xmlNsPtr ns = Raw(node_)->nsDef; ns; ns = ns->next) {
    // Rebuilds the name as written in the start tag: "xmlns" for the default namespace, "xmlns:dt"
    // for the prefix dt.
    std::u16string name = u"xmlns";
    if (ns->prefix) {
      name += u':';
      detail::AppendUtf16(name, ns->prefix);
    }
    declarations.push_back({qvcom::Bstr(std::move(name)), detail::ToBstr(ns->href)});
  }
  return declarations;
}

Node Node::Parent() const {
  if (!node_) return Node();
  xmlNodePtr n = Raw(node_);
  // An attribute has no parent in the DOM, although libxml2 links it to its element.
  if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return Node();
  return Access::MakeNode(doc_, n->parent);
}

Node Node::FirstChild() const {
  if (!node_ || IsLeaf(Raw(node_))) return Node();
  return Access::MakeNode(doc_, Visible(Raw(node_)->children));
}

Node Node::LastChild() const {
  if (!node_ || IsLeaf(Raw(node_))) return Node();
  // Starts from the last child and skips markers backwards, so a marker at the end does not hide
  // the node before it.
  return Access::MakeNode(doc_, VisibleBackwards(Raw(node_)->last));
}

Node Node::NextSibling() const {
  if (!node_ || Raw(node_)->type == XML_ATTRIBUTE_NODE) return Node();
  return Access::MakeNode(doc_, Visible(Raw(node_)->next));
}

Node Node::PreviousSibling() const {
  if (!node_ || Raw(node_)->type == XML_ATTRIBUTE_NODE) return Node();
  return Access::MakeNode(doc_, VisibleBackwards(Raw(node_)->prev));
}

bool Node::HasChildNodes() const noexcept {
  // An element that holds nothing but XInclude markers has no children here.
  return node_ && !IsLeaf(Raw(node_)) && Visible(Raw(node_)->children) != nullptr;
}

NodeList Node::ChildNodes() const {
  // The pointers are collected now, so the list does not follow later changes to the children.
  std::vector<_xmlNode*> nodes;
  if (node_ && !IsLeaf(Raw(node_)))
    for (xmlNodePtr c = Visible(Raw(node_)->children); c; c = Visible(c->next))
      nodes.push_back(reinterpret_cast<_xmlNode*>(c));
  return Access::MakeList(doc_, std::move(nodes));
}

NodeList Node::ChildElements() const {
  std::vector<_xmlNode*> nodes;
  if (node_ && !IsLeaf(Raw(node_)))
    for (xmlNodePtr c = Raw(node_)->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) nodes.push_back(reinterpret_cast<_xmlNode*>(c));
  return Access::MakeList(doc_, std::move(nodes));
}

Document Node::OwnerDocument() const { return Access::MakeDocument(doc_); }

Node NodeList::Item(std::size_t index) const {
  // An index past the end gives a null node, so a caller can walk until it meets one.
  if (index >= nodes_.size()) return Node();
  return Access::MakeNode(doc_, reinterpret_cast<xmlNodePtr>(nodes_[index]));
}

void NodeList::Prefetch(std::size_t index, std::size_t bytes) const noexcept {
  // An index past the end is ignored, so a loop may fetch ahead of its last items without a check
  // of its own.
  if (index < nodes_.size()) PrefetchSpan(nodes_[index], bytes);
}

// A list keeps one document for all its nodes. An empty list without one takes that of the first
// node appended; a null node or one from another document is refused, and the list stays as it
// was.
bool NodeList::Append(const Node& node) {
  const std::shared_ptr<detail::DocImpl>& doc = Access::Impl(node);
  if (node.IsNull() || (doc_ && doc_ != doc)) return false;
  if (!doc_) doc_ = doc;
  nodes_.push_back(reinterpret_cast<_xmlNode*>(Access::Raw(node)));
  return true;
}

}  // namespace qvxml
