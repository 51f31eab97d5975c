// Changing the tree: inserting, removing, texts and attributes.
//
// libxml2's own insertion functions merge adjacent text nodes and free the
// inserted one, and its content setters free children; a handle could then
// dangle. So nodes are linked here by hand, and children that are replaced
// are detached (kept by the document) instead of freed.
#include <string>
#include <utility>
#include <vector>

#include "compat/xml/detail.h"
#include "compat/xml/node.h"

namespace qvxml {
namespace {

using qvcom::E_FAIL;
using qvcom::E_INVALIDARG;
using qvcom::HRESULT;
using qvcom::S_FALSE;
using qvcom::S_OK;

xmlNodePtr Raw(const Node& node) { return detail::Access::Raw(node); }

bool CanHaveChildren(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
}

bool CanBeChild(xmlNodePtr n) {
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return true;
    default: return false;
  }
}

// Points every reference to `from` in the subtree of `root` at `to`.
void Repoint(xmlNodePtr root, xmlNsPtr from, xmlNsPtr to) {
  xmlNodePtr n = root;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      if (n->ns == from) n->ns = to;
      for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (a->ns == from) a->ns = to;
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n && n != root && !n->next) n = n->parent;
    if (!n || n == root) break;
    n = n->next;
  }
}

// After `element` was linked under a new parent: drops the declarations on
// it that the new scope already makes (same prefix, same URI), so that a
// created element does not repeat its ancestors' declarations.
void TidyNamespaces(xmlNodePtr element) {
  xmlNodePtr parent = element->parent;
  if (!parent || parent->type != XML_ELEMENT_NODE) return;
  xmlNsPtr* link = &element->nsDef;
  while (*link) {
    xmlNsPtr decl = *link;
    xmlNsPtr outer = xmlSearchNs(element->doc, parent, decl->prefix);
    if (outer && outer->href && decl->href && xmlStrEqual(outer->href, decl->href)) {
      Repoint(element, decl, outer);
      *link = decl->next;
      decl->next = nullptr;
      xmlFreeNs(decl);
    } else {
      link = &decl->next;
    }
  }
}

// The declaration that `ns` (no longer in scope at `node`, inside the subtree
// of `root`) becomes: one in scope with the same prefix and URI, else a new
// one on `root` (under another prefix when `root` binds this one otherwise).
xmlNsPtr Redeclare(xmlNodePtr root, xmlNodePtr node, xmlNsPtr ns) {
  if (xmlNsPtr same = xmlSearchNs(node->doc, node, ns->prefix); same && xmlStrEqual(same->href, ns->href)) return same;
  std::string prefix = ns->prefix ? detail::Chars(ns->prefix) : "";
  const std::string base = prefix.empty() ? "default" : prefix;
  for (int k = 1;; ++k) {
    bool taken = false;
    for (xmlNsPtr d = root->nsDef; d; d = d->next)
      if ((d->prefix ? std::string(detail::Chars(d->prefix)) : std::string()) == prefix) taken = true;
    if (!taken) break;
    prefix = base + std::to_string(k);
  }
  return xmlNewNs(root, ns->href, prefix.empty() ? nullptr : detail::XmlChars(prefix));
}

// After `root` was cut from its ancestors: declares on it the namespaces
// that its subtree used from them. (xmlReconciliateNs would also redeclare
// on the root what the subtree declares deeper down.)
void ReconcileNamespaces(xmlNodePtr root) {
  std::vector<std::pair<xmlNsPtr, xmlNsPtr>> moved;
  auto fix = [&](xmlNodePtr node, xmlNsPtr ns) -> xmlNsPtr {
    if (!ns || xmlSearchNs(node->doc, node, ns->prefix) == ns) return ns;
    for (const auto& [from, to] : moved)
      if (from == ns && xmlSearchNs(node->doc, node, to->prefix) == to) return to;
    xmlNsPtr to = Redeclare(root, node, ns);
    if (!to) return ns;
    moved.emplace_back(ns, to);
    return to;
  };
  xmlNodePtr n = root;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      n->ns = fix(n, n->ns);
      for (xmlAttrPtr a = n->properties; a; a = a->next) a->ns = fix(n, a->ns);
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n && n != root && !n->next) n = n->parent;
    if (!n || n == root) break;
    n = n->next;
  }
}

// Takes `n` out of the tree (or out of the detached set).
void Unlink(detail::DocImpl& doc, xmlNodePtr n) {
  if (n->parent) {
    xmlUnlinkNode(n);
    // References to declarations of the former ancestors are declared anew.
    if (n->type == XML_ELEMENT_NODE) ReconcileNamespaces(n);
  } else {
    doc.Attached(n);
  }
}

void Link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
  child->parent = parent;
  if (before) {
    child->next = before;
    child->prev = before->prev;
    if (before->prev) before->prev->next = child;
    else
      parent->children = child;
    before->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last) parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

void SetAttrValue(xmlAttrPtr attr, const std::string& value) {
  if (attr->children) xmlFreeNodeList(attr->children);
  attr->children = attr->last = nullptr;
  xmlNodePtr text = xmlNewDocTextLen(attr->doc, detail::XmlChars(value), static_cast<int>(value.size()));
  if (!text) return;
  text->parent = reinterpret_cast<xmlNodePtr>(attr);
  attr->children = attr->last = text;
}

bool ValidQName(const std::string& name) { return !name.empty() && xmlValidateQName(detail::XmlChars(name), 0) == 0; }

}  // namespace

HRESULT Node::InsertBefore(const Node& child, const Node& reference) const {
  if (!node_ || !child.node_) return E_INVALIDARG;
  xmlNodePtr parent = Raw(*this);
  xmlNodePtr c = Raw(child);
  xmlNodePtr ref = reference ? Raw(reference) : nullptr;
  if (detail::Access::Impl(child) != doc_ || c->doc != parent->doc) return E_INVALIDARG;
  if (!CanHaveChildren(parent)) return E_FAIL;
  if (!CanBeChild(c)) return E_INVALIDARG;
  if (ref && (ref->parent != parent || ref->type == XML_ATTRIBUTE_NODE)) return E_INVALIDARG;
  if (ref == c) return S_OK;
  for (xmlNodePtr a = parent; a; a = a->parent)
    if (a == c) return E_INVALIDARG;
  if (parent->type == XML_DOCUMENT_NODE) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) return E_INVALIDARG;
    if (c->type == XML_ELEMENT_NODE) {
      xmlNodePtr root = xmlDocGetRootElement(parent->doc);
      if (root && root != c) return E_INVALIDARG;
    }
  }
  Unlink(*doc_, c);
  Link(parent, c, ref);
  if (c->type == XML_ELEMENT_NODE) TidyNamespaces(c);
  return S_OK;
}

HRESULT Node::AppendChild(const Node& child) const { return InsertBefore(child, Node()); }

// A new node linked under an element at once is what creating it apart and
// appending it gives: it carries no namespace declaration to tidy and was
// never in the document's detached set. Other parents take the two steps.
Node Node::AppendNewElement(std::u16string_view name) const {
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) {
    if (!node_) return Node();
    Node child = OwnerDocument().CreateElement(name);
    return child && AppendChild(child) == S_OK ? child : Node();
  }
  const detail::Utf8Text utf8(name);
  if (utf8.Size() == 0 || xmlValidateNCName(utf8.Get(), 0) != 0) return Node();
  xmlNodePtr parent = Raw(*this);
  xmlNodePtr element = xmlNewDocNode(parent->doc, nullptr, utf8.Get(), nullptr);
  if (!element) return Node();
  Link(parent, element, nullptr);
  return detail::Access::MakeNode(doc_, element);
}

HRESULT Node::AppendNewText(std::u16string_view text) const {
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) {
    if (!node_) return E_INVALIDARG;
    return AppendChild(OwnerDocument().CreateTextNode(text));
  }
  const detail::Utf8Text utf8(text);
  xmlNodePtr parent = Raw(*this);
  xmlNodePtr node = xmlNewDocTextLen(parent->doc, utf8.Get(), utf8.Size());
  if (!node) return qvcom::E_OUTOFMEMORY;
  Link(parent, node, nullptr);
  return S_OK;
}

HRESULT Node::AppendNewCData(std::u16string_view text) const {
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) {
    if (!node_) return E_INVALIDARG;
    return AppendChild(OwnerDocument().CreateCDataSection(text));
  }
  const detail::Utf8Text utf8(text);
  xmlNodePtr parent = Raw(*this);
  xmlNodePtr node = xmlNewCDataBlock(parent->doc, utf8.Get(), utf8.Size());
  if (!node) return qvcom::E_OUTOFMEMORY;
  Link(parent, node, nullptr);
  return S_OK;
}

HRESULT Node::RemoveChild(const Node& child) const {
  if (!node_ || !child.node_) return E_INVALIDARG;
  xmlNodePtr c = Raw(child);
  if (c->parent != Raw(*this) || c->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
  Unlink(*doc_, c);
  doc_->Detached(c);
  return S_OK;
}

HRESULT Node::SetText(std::u16string_view text) const {
  if (!node_) return E_INVALIDARG;
  xmlNodePtr n = Raw(*this);
  const std::string utf8 = detail::ToUtf8(text);
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      while (xmlNodePtr c = n->children) {
        Unlink(*doc_, c);
        doc_->Detached(c);
      }
      if (!utf8.empty()) {
        xmlNodePtr t = xmlNewDocTextLen(n->doc, detail::XmlChars(utf8), static_cast<int>(utf8.size()));
        if (!t) return qvcom::E_OUTOFMEMORY;
        Link(n, t, nullptr);
      }
      return S_OK;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: xmlNodeSetContentLen(n, detail::XmlChars(utf8), static_cast<int>(utf8.size())); return S_OK;
    case XML_ATTRIBUTE_NODE: SetAttrValue(reinterpret_cast<xmlAttrPtr>(n), utf8); return S_OK;
    default: return E_FAIL;
  }
}

HRESULT Node::SetAttribute(std::u16string_view qualified_name, std::u16string_view value) const {
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) return E_INVALIDARG;
  xmlNodePtr n = Raw(*this);
  const std::string name = detail::ToUtf8(qualified_name);
  const std::string text = detail::ToUtf8(value);
  if (!ValidQName(name)) return E_INVALIDARG;
  std::string_view prefix, local;
  detail::SplitQName(name, &prefix, &local);

  bool declaration = false;
  xmlNsPtr existing = detail::FindDeclaration(n, name, &declaration);
  if (declaration) {
    if (existing) return existing->href && text == detail::Chars(existing->href) ? S_OK : E_INVALIDARG;
    if (text.empty() && name != "xmlns") return E_INVALIDARG;
    const std::string p(name == "xmlns" ? std::string_view() : local);
    return xmlNewNs(n, detail::XmlChars(text), p.empty() ? nullptr : detail::XmlChars(p)) ? S_OK : E_INVALIDARG;
  }

  if (xmlAttrPtr attr = detail::FindAttribute(n, name)) {
    SetAttrValue(attr, text);
    return S_OK;
  }
  xmlNsPtr ns = nullptr;
  if (!prefix.empty()) {
    const std::string p(prefix);
    ns = xmlSearchNs(n->doc, n, detail::XmlChars(p));
    if (!ns) return E_INVALIDARG;
  }
  const std::string l(local);
  return xmlNewNsProp(n, ns, detail::XmlChars(l), detail::XmlChars(text)) ? S_OK : qvcom::E_OUTOFMEMORY;
}

HRESULT Node::SetAttributeNs(std::u16string_view namespace_uri, std::u16string_view qualified_name,
                             std::u16string_view value) const {
  if (namespace_uri.empty()) {
    if (qualified_name.find(u':') != std::u16string_view::npos) return E_INVALIDARG;
    return SetAttribute(qualified_name, value);
  }
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) return E_INVALIDARG;
  xmlNodePtr n = Raw(*this);
  const std::string uri = detail::ToUtf8(namespace_uri);
  const std::string name = detail::ToUtf8(qualified_name);
  const std::string text = detail::ToUtf8(value);
  if (!ValidQName(name)) return E_INVALIDARG;
  std::string_view prefix_view, local_view;
  detail::SplitQName(name, &prefix_view, &local_view);
  const std::string prefix(prefix_view), local(local_view);
  // An attribute in a namespace needs a prefix; "xmlns" is not one.
  if (prefix.empty() || prefix == "xmlns") return E_INVALIDARG;

  if (xmlAttrPtr attr = detail::FindAttributeNs(n, uri, local)) {
    SetAttrValue(attr, text);
    return S_OK;
  }
  xmlNsPtr ns = xmlSearchNs(n->doc, n, detail::XmlChars(prefix));
  if (!ns || !ns->href || uri != detail::Chars(ns->href)) {
    // Declare it here, unless this element already binds the prefix (or
    // uses it, through an outer declaration) for another URI.
    for (xmlNsPtr d = n->nsDef; d; d = d->next)
      if (d->prefix && prefix == detail::Chars(d->prefix)) return E_INVALIDARG;
    if (n->ns && n->ns->prefix && prefix == detail::Chars(n->ns->prefix)) return E_INVALIDARG;
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (a->ns && a->ns->prefix && prefix == detail::Chars(a->ns->prefix)) return E_INVALIDARG;
    ns = xmlNewNs(n, detail::XmlChars(uri), detail::XmlChars(prefix));
    if (!ns) return E_INVALIDARG;
  }
  return xmlNewNsProp(n, ns, detail::XmlChars(local), detail::XmlChars(text)) ? S_OK : qvcom::E_OUTOFMEMORY;
}

HRESULT Node::RemoveAttribute(std::u16string_view qualified_name) const {
  if (!node_ || Raw(*this)->type != XML_ELEMENT_NODE) return E_INVALIDARG;
  const std::string name = detail::ToUtf8(qualified_name);
  bool declaration = false;
  detail::FindDeclaration(Raw(*this), name, &declaration);
  if (declaration) return E_INVALIDARG;  // other nodes may depend on it
  xmlAttrPtr attr = detail::FindAttribute(Raw(*this), name);
  if (!attr) return S_FALSE;
  xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(attr));
  doc_->Detached(reinterpret_cast<xmlNodePtr>(attr));
  return S_OK;
}

}  // namespace qvxml
