#pragma once
// An XML document (DOM) over libxml2. A Document is a reference-counted
// handle: copies designate the same document, and every Node or NodeList
// taken from it keeps it alive.
//
// Loading keeps white space as written (unless SetPreserveWhiteSpace says
// otherwise: no blank text is dropped), keeps
// CDATA sections, never touches the network, never loads an external DTD or
// entity, and refuses a document that declares entities (so that no file can
// be read through an entity and no entity can expand into a memory bomb).
// Large documents load (no libxml2 size limits).
//
// A failed load leaves the document empty; LastParseError says where and why.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "compat/file/input_file.h"
#include "compat/object/bstr.h"
#include "compat/object/hresult.h"
#include "compat/object/stream.h"
#include "compat/xml/error.h"
#include "compat/xml/node.h"

namespace qvxml {

class Document {
 public:
  // A new empty document (no document element), like a new DOMDocument.
  Document();

  // --- Loading -------------------------------------------------------------
  // Each returns true on success. The encoding comes from the document's own
  // declaration (or its byte order mark); LoadXml takes text that is already
  // decoded and ignores the declared encoding. The file is read in chunks;
  // its path holds the name's bytes (qvtext::PathToUtf16), and `link` says
  // whether a symbolic link at the name is followed.
  bool LoadFile(std::u16string_view path, qvfile::LinkAtName link = qvfile::LinkAtName::kFollowed);
  bool LoadXml(std::u16string_view text);
  bool LoadBytes(std::string_view bytes);
  bool LoadStream(qvcom::ISequentialStream* stream);
  // The error of the last load; IsError() is false after a successful one.
  const ParseError& LastParseError() const;
  // White space between elements: kept by the loads (the default), or
  // dropped as a DOM whose preserveWhiteSpace is false drops it. Text that
  // is not white space only, blanks in CDATA and an element's own blank
  // content (<P> </P>) stay. For large data documents: their short texts
  // are then also kept inside their nodes, to save memory.
  void SetPreserveWhiteSpace(bool preserve);

  // --- The tree ------------------------------------------------------------
  // The document itself as a node (type kDocument, name "#document").
  Node AsNode() const;
  // The root element; null for an empty document.
  Node DocumentElement() const;

  // Created nodes belong to this document and are not yet in its tree.
  // CreateElement takes a name without prefix (in no namespace) and returns
  // null for a name that is not an XML name; CreateElementNs takes a
  // qualified name and a namespace URI (empty: no namespace) and declares the
  // namespace on the element.
  Node CreateElement(std::u16string_view name);
  Node CreateElementNs(std::u16string_view namespace_uri, std::u16string_view qualified_name);
  Node CreateTextNode(std::u16string_view text);
  Node CreateCDataSection(std::u16string_view text);
  Node CreateComment(std::u16string_view text);

  // --- XPath ---------------------------------------------------------------
  // The prefixes that XPath expressions on this document's nodes may use,
  // in MSXML's form: declarations separated by white space, such as
  // "xmlns:qvl='urn:Kerrow' xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"".
  // A default declaration (xmlns='...') is accepted and, as XPath 1.0 wants,
  // does not apply to unprefixed names. E_INVALIDARG for malformed text (the
  // setting then stays as it was). An empty text clears the setting.
  qvcom::HRESULT SetSelectionNamespaces(std::u16string_view declarations);
  // The same from a map prefix -> URI (an empty prefix is ignored).
  qvcom::HRESULT SetSelectionNamespaces(const std::map<std::u16string, std::u16string>& prefixes);
  // The setting in MSXML's form.
  qvcom::Bstr SelectionNamespaces() const;

  // Selection from the document node (see Node).
  NodeList SelectNodes(std::u16string_view xpath) const { return AsNode().SelectNodes(xpath); }
  Node SelectSingleNode(std::u16string_view xpath) const { return AsNode().SelectSingleNode(xpath); }
  qvcom::HRESULT TrySelectNodes(std::u16string_view xpath, NodeList* result, qvcom::Bstr* error = nullptr) const {
    return AsNode().TrySelectNodes(xpath, result, error);
  }
  qvcom::HRESULT TrySelectSingleNode(std::u16string_view xpath, Node* result, qvcom::Bstr* error = nullptr) const {
    return AsNode().TrySelectSingleNode(xpath, result, error);
  }

  // --- Text form -----------------------------------------------------------
  // The whole document as text (the DOM `xml` property): the XML declaration
  // when the loaded text had one (without an encoding, as the text is
  // UTF-16), then each top-level node followed by a line break.
  qvcom::Bstr Xml() const;
  // Writes the document as UTF-8 with the declaration
  // <?xml version="1.0" encoding="UTF-8"?>. STG_E_WRITEFAULT (or the
  // stream's failure) when writing fails, E_ACCESSDENIED when the file
  // cannot be created.
  qvcom::HRESULT Save(std::u16string_view path) const;
  qvcom::HRESULT Save(qvcom::ISequentialStream* stream) const;

  friend bool operator==(const Document& a, const Document& b) noexcept { return a.impl_ == b.impl_; }
  // A key that is equal for handles of the same document, whatever it loads.
  const void* Identity() const noexcept { return impl_.get(); }

 private:
  friend struct detail::Access;
  explicit Document(std::shared_ptr<detail::DocImpl> impl) noexcept : impl_(std::move(impl)) {}
  std::shared_ptr<detail::DocImpl> impl_;
};

}  // namespace qvxml
