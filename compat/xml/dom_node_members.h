#pragma once
// Internal to compat/xml: the members that every DOM object of a node has,
// for a class T whose Target() is its node.
#include <span>
#include <string_view>

#include "compat/object/dispatch.h"
#include "compat/xml/node.h"

namespace qvxml::detail {

// Member ids shared by the DOM objects.
enum DomMemberId : qvcom::DISPID {
  kNodeName = 1,
  kBaseName,
  kText,
  kNodeTypedValue,
  kXml,
  kChildNodes,
  kFirstChild,
  kNextSibling,
  kParentNode,
  kAttributes,
  kGetAttribute,
  kSelectSingleNode,
  kSelectNodes,
  kDocumentElement,
  kLength,
  kItem,
  kNextNode,
  kGetNamedItem,
};

// Leaves `description` as the thread's error information; returns `code`.
qvcom::HRESULT FailWith(std::u16string_view description, qvcom::HRESULT code = qvcom::E_FAIL);

// A node (or null) as a member's result.
qvcom::Variant NodeResult(const Node& node);
qvcom::Variant ListResult(const NodeList& list);
// The attributes of an element; null for any other node.
qvcom::Variant AttributesResult(const Node& node);

qvcom::HRESULT TypedValueOf(const Node& node, qvcom::Variant* result);
qvcom::HRESULT GetAttributeOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result);
qvcom::HRESULT SelectSingleNodeOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result);
qvcom::HRESULT SelectNodesOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result);

template <class T>
void AddNodeMembers(qvcom::DispatchTable<T>& t) {
  using qvcom::S_OK;
  using qvcom::Variant;
  using Args = std::span<Variant>;
  t.Get(u"nodeName", kNodeName, [](T& self, Args, Variant* r) { return *r = Variant(self.Target().Name()), S_OK; });
  t.Get(u"baseName", kBaseName, [](T& self, Args, Variant* r) { return *r = Variant(self.Target().BaseName()), S_OK; });
  t.Get(u"text", kText, [](T& self, Args, Variant* r) { return *r = Variant(self.Target().Text()), S_OK; });
  t.Get(u"nodeTypedValue", kNodeTypedValue, [](T& self, Args, Variant* r) { return TypedValueOf(self.Target(), r); });
  t.Get(u"xml", kXml, [](T& self, Args, Variant* r) { return *r = Variant(self.Target().Xml()), S_OK; });
  t.Get(u"childNodes", kChildNodes,
        [](T& self, Args, Variant* r) { return *r = ListResult(self.Target().ChildNodes()), S_OK; });
  t.Get(u"firstChild", kFirstChild,
        [](T& self, Args, Variant* r) { return *r = NodeResult(self.Target().FirstChild()), S_OK; });
  t.Get(u"nextSibling", kNextSibling,
        [](T& self, Args, Variant* r) { return *r = NodeResult(self.Target().NextSibling()), S_OK; });
  t.Get(u"parentNode", kParentNode,
        [](T& self, Args, Variant* r) { return *r = NodeResult(self.Target().Parent()), S_OK; });
  t.Get(u"attributes", kAttributes,
        [](T& self, Args, Variant* r) { return *r = AttributesResult(self.Target()), S_OK; });
  t.Method(u"getAttribute", kGetAttribute,
           [](T& self, Args args, Variant* r) { return GetAttributeOf(self.Target(), args, r); });
  t.Method(u"selectSingleNode", kSelectSingleNode,
           [](T& self, Args args, Variant* r) { return SelectSingleNodeOf(self.Target(), args, r); });
  t.Method(u"selectNodes", kSelectNodes,
           [](T& self, Args args, Variant* r) { return SelectNodesOf(self.Target(), args, r); });
}

}  // namespace qvxml::detail
