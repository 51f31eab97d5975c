// The document handle: its tree, its node factory.
#include "compat/xml/document.h"

#include "compat/xml/detail.h"

namespace qvxml {
namespace {

using detail::Access;
using detail::XmlChars;

}  // namespace

Document::Document() : impl_(std::make_shared<detail::DocImpl>()) {}

// The result is a reference, so a handle without state answers with a static empty error, which
// outlives the call.
const ParseError& Document::LastParseError() const {
  static const ParseError kNone;
  return impl_ ? impl_->parse_error : kNone;
}

Node Document::AsNode() const {
  if (!impl_) return Node();
  // libxml2's document struct begins with the same fields as its node struct, which is what makes
  // this cast usable. A null tree gives a null Node through MakeNode.
  return Access::MakeNode(impl_, reinterpret_cast<xmlNodePtr>(impl_->doc));
}

Node Document::DocumentElement() const {
  if (!impl_) return Node();
  return Access::MakeNode(impl_, xmlDocGetRootElement(impl_->doc));
}

Node Document::CreateElement(std::u16string_view name) {
  if (!impl_) return Node();
  const std::string utf8 = detail::ToUtf8(name);
  // xmlValidateNCName returns 0 for a valid name, and its second argument 0 refuses surrounding
  // blanks. A colon fails too: "item" passes, "p:item" does not.
  if (utf8.empty() || xmlValidateNCName(XmlChars(utf8), 0) != 0) return Node();
  xmlNodePtr node = xmlNewDocNode(impl_->doc, nullptr, XmlChars(utf8), nullptr);
  if (!node) return Node();
  // xmlNewDocNode only points the node at its document and links it nowhere, so freeing the tree
  // would not reach it. The detached set is what remembers it.
  impl_->Detached(node);
  return Access::MakeNode(impl_, node);
}

Node Document::CreateElementNs(std::u16string_view namespace_uri, std::u16string_view qualified_name) {
  if (namespace_uri.empty()) return CreateElement(qualified_name);
  if (!impl_) return Node();
  const std::string name = detail::ToUtf8(qualified_name);
  const std::string uri = detail::ToUtf8(namespace_uri);
  if (name.empty() || xmlValidateQName(XmlChars(name), 0) != 0) return Node();
  std::string_view prefix_view, local_view;
  detail::SplitQName(name, &prefix_view, &local_view);
  // The views point into `name` and the prefix has no terminating NUL, so copies are made for
  // libxml2. "p:item" gives "p" and "item"; the node is named "item" and the prefix lives in its
  // namespace.
  const std::string prefix(prefix_view), local(local_view);
  // Both prefixes are reserved by XML namespaces and are refused whatever the URI.
  if (prefix == "xmlns" || prefix == "xml") return Node();
  xmlNodePtr node = xmlNewDocNode(impl_->doc, nullptr, XmlChars(local), nullptr);
  if (!node) return Node();
  impl_->Detached(node);
  // A null prefix declares the default namespace. xmlNewNs only puts the declaration on the
  // element; without xmlSetNs the element itself would be in no namespace.
  xmlNsPtr ns = xmlNewNs(node, XmlChars(uri), prefix.empty() ? nullptr : XmlChars(prefix));
  if (ns) xmlSetNs(node, ns);
  return Access::MakeNode(impl_, node);
}

Node Document::CreateTextNode(std::u16string_view text) {
  if (!impl_) return Node();
  const std::string utf8 = detail::ToUtf8(text);
  xmlNodePtr node = xmlNewDocTextLen(impl_->doc, XmlChars(utf8), static_cast<int>(utf8.size()));
  if (!node) return Node();
  impl_->Detached(node);
  return Access::MakeNode(impl_, node);
}

Node Document::CreateCDataSection(std::u16string_view text) {
  if (!impl_) return Node();
  const std::string utf8 = detail::ToUtf8(text);
  xmlNodePtr node = xmlNewCDataBlock(impl_->doc, XmlChars(utf8), static_cast<int>(utf8.size()));
  if (!node) return Node();
  impl_->Detached(node);
  return Access::MakeNode(impl_, node);
}

Node Document::CreateComment(std::u16string_view text) {
  if (!impl_) return Node();
  const std::string utf8 = detail::ToUtf8(text);
  xmlNodePtr node = xmlNewDocComment(impl_->doc, XmlChars(utf8));
  if (!node) return Node();
  impl_->Detached(node);
  return Access::MakeNode(impl_, node);
}

}  // namespace qvxml
