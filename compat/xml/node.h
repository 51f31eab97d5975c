#pragma once
// Nodes of an XML document: lightweight handles that keep their document
// alive. Two handles are equal when they designate the same node. Names,
// texts and values are the object layer's UTF-16 strings.
//
// A handle does not own the node: the document does. Nodes that are created
// and never inserted, or removed from the tree, stay owned by the document
// and are freed with it, so a handle never dangles.
//
// Reading a document (names, texts, attributes, selections) may go on in
// several threads at once; changing it (loading, creating, inserting,
// setting) needs exclusive use. Different documents are independent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/bstr.h"
#include "compat/object/hresult.h"
#include "compat/object/variant.h"

struct _xmlNode;

namespace qvxml {

class Document;
class NodeList;
namespace detail {
struct DocImpl;
struct Access;
}  // namespace detail

// The DOM's node type numbers.
enum class NodeType : int {
  kNone = 0,
  kElement = 1,
  kAttribute = 2,
  kText = 3,
  kCData = 4,
  kEntityReference = 5,
  kEntity = 6,
  kProcessingInstruction = 7,
  kComment = 8,
  kDocument = 9,
  kDocumentType = 10,
  kDocumentFragment = 11,
  kNotation = 12,
};

// The namespace of the `dt:dt` data-type attribute.
inline constexpr std::u16string_view kDataTypesNamespace = u"urn:schemas-microsoft-com:datatypes";

class Node {
 public:
  Node() noexcept = default;  // the null node

  bool IsNull() const noexcept { return node_ == nullptr; }
  explicit operator bool() const noexcept { return node_ != nullptr; }
  friend bool operator==(const Node& a, const Node& b) noexcept { return a.node_ == b.node_; }
  // A key that is equal for handles of the same node (for maps of wrappers).
  const void* Identity() const noexcept { return node_; }

  // --- What the node is ---------------------------------------------------
  NodeType Type() const noexcept;
  // nodeName: the qualified name as written for elements and attributes
  // ("qvl:option-file"), the target of a processing instruction, "#text",
  // "#cdata-section", "#comment", "#document", "#document-fragment".
  qvcom::Bstr Name() const;
  // baseName: the local name of an element or attribute ("option-file"),
  // the target of a processing instruction; empty for the other nodes.
  qvcom::Bstr BaseName() const;
  // The prefix as written (empty when none) and the namespace URI (empty when none).
  qvcom::Bstr Prefix() const;
  qvcom::Bstr NamespaceUri() const;
  // text: the node's text and that of its descendants, concatenated in
  // document order, white space as written (comments and processing
  // instructions inside an element do not count). For a text, CDATA, comment
  // or processing-instruction node its own content; for an attribute its value.
  qvcom::Bstr Text() const;
  // nodeValue: the content of a text, CDATA, comment or processing-instruction
  // node and the value of an attribute; a null string for the other nodes.
  qvcom::Bstr Value() const;
  // The line of the source text where the node began (0 when unknown, for
  // example for a created node). libxml2 caps the lines of elements at 65535.
  long Line() const noexcept;

  // --- Reading walks over large documents (no new handle or string per node)
  // True for an element of this local name in no namespace: the nodes that
  // an unprefixed name test of XPath selects.
  bool IsElementNamed(std::string_view local_name) const noexcept;
  // True for an element of this local name in that namespace: what a
  // prefixed name test selects with the prefix bound to `namespace_uri`.
  bool IsElementNamed(std::string_view namespace_uri, std::string_view local_name) const noexcept;
  // Moves this handle to its next sibling: NextSibling() in place.
  void MoveToNextSibling() noexcept;
  // Moves this handle to its first child: FirstChild() in place.
  void MoveToFirstChild() noexcept;
  // baseName in UTF-8, as BaseName() gives it: the stored name itself.
  std::string_view BaseNameUtf8() const noexcept;
  // A hint for walks that wait on memory more than they compute: starts
  // loading the next sibling and the `bytes` of memory after it, where a
  // tree built or parsed in document order keeps the sibling's descendants.
  // Changes nothing.
  void PrefetchNextSibling(std::size_t bytes) const noexcept;
  // nodeName in UTF-8: the stored name itself for an element or attribute
  // without prefix, otherwise built in `scratch`.
  std::string_view NameUtf8(std::string& scratch) const;
  // text, as Text() gives it, into `out` (replaced; its storage is reused).
  void TextInto(std::u16string& out) const;
  // nodeName, as Name() gives it, into `out` (replaced; its storage is reused).
  void NameInto(std::u16string& out) const;
  // An element's text where it is stored in one piece, viewed in place as
  // UTF-8: the content of its only child, a text or CDATA node, or empty for
  // an element without children. False for every other node and content.
  bool SoleTextUtf8(std::string_view& text) const noexcept;

  // --- Attributes (elements only) ------------------------------------------
  // The value of the attribute with this qualified name; a null string when
  // the attribute is absent (which reads as empty text), an empty one when it
  // is present and empty. "xmlns" and "xmlns:p" read namespace declarations.
  qvcom::Bstr GetAttribute(std::u16string_view qualified_name) const;
  // GetAttribute's value into `out` (replaced; its storage is reused), and
  // whether the attribute is there: absent leaves `out` empty.
  bool AttributeInto(std::u16string_view qualified_name, std::u16string& out) const;
  bool HasAttribute(std::u16string_view qualified_name) const;
  // The attribute with this namespace URI and local name; null when absent.
  qvcom::Bstr GetAttributeNs(std::u16string_view namespace_uri, std::u16string_view local_name) const;
  // The attribute as a node (getNamedItem); null when absent or for a
  // namespace declaration.
  Node GetAttributeNode(std::u16string_view qualified_name) const;
  // The attribute nodes in document order (namespace declarations are not
  // attribute nodes here).
  NodeList Attributes() const;
  // The namespace declarations of an element, in the order it holds them:
  // each as the attribute name that declares it ("xmlns", "xmlns:p") and
  // the URI. Empty for any other node.
  struct NamespaceDeclaration {
    qvcom::Bstr name;
    qvcom::Bstr uri;
  };
  std::vector<NamespaceDeclaration> NamespaceDeclarations() const;
  // Sets (adds or replaces) an attribute. A prefixed name must have its prefix
  // declared in scope ("xmlns:p" itself declares one); otherwise use
  // SetAttributeNs. E_INVALIDARG for a bad name or a node that is no element.
  qvcom::HRESULT SetAttribute(std::u16string_view qualified_name, std::u16string_view value) const;
  // Sets an attribute in a namespace; the prefix is declared on this element
  // when the scope does not already bind it to the URI.
  qvcom::HRESULT SetAttributeNs(std::u16string_view namespace_uri, std::u16string_view qualified_name,
                                std::u16string_view value) const;
  // S_FALSE when there was no such attribute.
  qvcom::HRESULT RemoveAttribute(std::u16string_view qualified_name) const;

  // --- Typed values (the `dt:dt` attribute) --------------------------------
  // The data type: the value of the attribute dt in kDataTypesNamespace; a
  // null string when untyped.
  qvcom::Bstr DataType() const;
  // Sets the data type ("i4", "r8", "string", "boolean", ...): adds dt:dt to
  // the element. E_INVALIDARG for an unknown type name or a non-element.
  qvcom::HRESULT SetDataType(std::u16string_view type) const;
  // nodeTypedValue: for an element typed "i4" a VT_I4, "r8"/"float" a VT_R8,
  // "r4" a VT_R4, "boolean" a VT_BOOL (text 1/0/true/false), "i1" "i2" "i8"
  // "ui1" "ui2" "ui4" "ui8" "int" "char" "fixed.14.4" their types, "string"
  // "number" "uri" "uuid" "id" ... a VT_BSTR; untyped nodes give their text as
  // VT_BSTR. Text that is not a value of the type fails with
  // DISP_E_TYPEMISMATCH (DISP_E_OVERFLOW when out of range), the date and
  // binary types with E_NOTIMPL, an unknown type with DISP_E_BADVARTYPE; on
  // failure `*value` is left unchanged and `error` (optional) says why.
  qvcom::HRESULT TypedValue(qvcom::Variant* value, qvcom::Bstr* error = nullptr) const;

  // --- The tree ------------------------------------------------------------
  // The parent (the document node for the document element); null for the
  // document, an attribute and a detached node.
  Node Parent() const;
  Node FirstChild() const;
  Node LastChild() const;
  Node NextSibling() const;
  Node PreviousSibling() const;
  bool HasChildNodes() const noexcept;
  // Snapshots of the children in document order: all of them, or the
  // elements only. An attribute has no children here.
  NodeList ChildNodes() const;
  NodeList ChildElements() const;
  // The document that owns the node.
  Document OwnerDocument() const;

  // --- Changing the tree ---------------------------------------------------
  // (A handle is const like a pointer: the changes are to the node.)
  // Appends `child` as the last child (moving it when it is in the tree).
  // E_INVALIDARG for a null child, a child from another document, an
  // attribute or document, a child that contains this node, a second
  // document element, or text directly under the document; E_FAIL when this
  // node cannot have children.
  qvcom::HRESULT AppendChild(const Node& child) const;
  // Inserts `child` before `reference` (a child of this node; null appends).
  qvcom::HRESULT InsertBefore(const Node& child, const Node& reference) const;
  // Detaches `child` (which must be a child of this node); the handle stays
  // valid and the node may be inserted again.
  qvcom::HRESULT RemoveChild(const Node& child) const;
  // Building in order: a new element, text or CDATA node appended as the
  // last child. The tree is the one that Document::CreateElement (or
  // CreateTextNode, CreateCDataSection) and AppendChild give, made in one
  // step. AppendNewElement returns null for a name that CreateElement
  // refuses or a child that AppendChild refuses; the others return what
  // AppendChild would.
  Node AppendNewElement(std::u16string_view name) const;
  qvcom::HRESULT AppendNewText(std::u16string_view text) const;
  qvcom::HRESULT AppendNewCData(std::u16string_view text) const;
  // Replaces the children of an element with one text node (none for an
  // empty text); sets the content of a text, CDATA or comment node and the
  // value of an attribute.
  qvcom::HRESULT SetText(std::u16string_view text) const;

  // --- XPath 1.0 selection (context node: this node) -----------------------
  // Prefixes resolve through the document's selection namespaces
  // (Document::SetSelectionNamespaces); unprefixed names match elements in
  // no namespace. The result is in document order.
  // The Try forms fail with E_INVALIDARG for an expression that does not
  // compile or evaluate, or whose value is not a node set (`error` says why).
  qvcom::HRESULT TrySelectNodes(std::u16string_view xpath, NodeList* result, qvcom::Bstr* error = nullptr) const;
  qvcom::HRESULT TrySelectSingleNode(std::u16string_view xpath, Node* result, qvcom::Bstr* error = nullptr) const;
  // The same with failures giving an empty list / a null node.
  NodeList SelectNodes(std::u16string_view xpath) const;
  Node SelectSingleNode(std::u16string_view xpath) const;

  // --- Text form -----------------------------------------------------------
  // The node as XML text (the DOM `xml` property): markup as stored, white
  // space as written, no indentation. For the document node see Document::Xml.
  qvcom::Bstr Xml() const;

 private:
  friend struct detail::Access;
  Node(std::shared_ptr<detail::DocImpl> doc, _xmlNode* node) noexcept : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<detail::DocImpl> doc_;
  _xmlNode* node_ = nullptr;
};

// An ordered snapshot of nodes (a selection or a list of children).
class NodeList {
 public:
  NodeList() = default;

  std::size_t Length() const noexcept { return nodes_.size(); }
  bool Empty() const noexcept { return nodes_.empty(); }
  // The node at `index`; null when out of range.
  Node Item(std::size_t index) const;
  // The hint of Node::PrefetchNextSibling for the node at `index` and the
  // `bytes` after it; nothing for an index out of range.
  void Prefetch(std::size_t index, std::size_t bytes) const noexcept;
  // Adds `node` at the end. False, and nothing added, for a null node or a
  // node of another document than the list's.
  bool Append(const Node& node);

  class Iterator {
   public:
    Iterator(const NodeList* list, std::size_t index) : list_(list), index_(index) {}
    Node operator*() const { return list_->Item(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const NodeList* list_;
    std::size_t index_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, nodes_.size()); }

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::DocImpl> doc_;
  std::vector<_xmlNode*> nodes_;
};

}  // namespace qvxml
