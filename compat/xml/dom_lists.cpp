// The list objects of the DOM (childNodes, selectNodes, attributes) and the
// attribute objects of namespace declarations.
#include <variant>
#include <vector>

#include "compat/xml/dom_node_members.h"
#include "compat/xml/dom_objects.h"

namespace qvxml::detail {
namespace {

using qvcom::S_OK;
using qvcom::Variant;
using Args = std::span<Variant>;

// Holds the list together with a cursor that only nextNode moves; reading by index leaves it where
// it is.
class NodeListObject final : public qvcom::DispatchObject<NodeListObject, qvcom::IDispatch> {
 public:
  explicit NodeListObject(NodeList list) : list_(std::move(list)) {}

  static const qvcom::DispatchTable<NodeListObject>& DispatchMembers() {
    static const qvcom::DispatchTable<NodeListObject> table = [] {
      qvcom::DispatchTable<NodeListObject> t;
      t.Get(u"length", kLength, [](NodeListObject& self, Args, Variant* r) {
        // The comma operator stores the result first and then makes S_OK the value returned. The
        // other short handlers use the same form.
        return *r = Variant(static_cast<std::int32_t>(self.list_.Length())), S_OK;
      });
      t.Method(u"item", kItem, [](NodeListObject& self, Args args, Variant* r) {
        std::int32_t index = 0;
        if (qvcom::HRESULT hr = qvcom::ArgInt(args, 0, &index); qvcom::Failed(hr)) return hr;
        // The sign is tested before the cast, since -1 as a size_t would be a huge index. A
        // negative index gives a null node and still succeeds.
        return *r = NodeResult(index < 0 ? Node() : self.list_.Item(static_cast<std::size_t>(index))), S_OK;
      });
      t.Method(u"nextNode", kNextNode, [](NodeListObject& self, Args, Variant* r) {
        *r = NodeResult(self.list_.Item(self.next_));
        // The cursor stops at the length: with two nodes it goes 0, 1, 2 and stays at 2, so
        // further calls keep asking for the position past the end.
        if (self.next_ < self.list_.Length()) ++self.next_;
        return S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  NodeList list_;
  std::size_t next_ = 0;
};

// A namespace declaration seen as the attribute that declares it.
class DeclarationObject final : public qvcom::DispatchObject<DeclarationObject, qvcom::IDispatch> {
 public:
  // The members answer from this declaration alone and reach no node, which is why the navigation
  // members below have fixed results.
  explicit DeclarationObject(Node::NamespaceDeclaration declaration) : declaration_(std::move(declaration)) {}

  static const qvcom::DispatchTable<DeclarationObject>& DispatchMembers() {
    static const qvcom::DispatchTable<DeclarationObject> table = [] {
      qvcom::DispatchTable<DeclarationObject> t;
      t.Get(u"nodeName", kNodeName,
            [](DeclarationObject& self, Args, Variant* r) { return *r = Variant(self.declaration_.name), S_OK; });
      t.Get(u"baseName", kBaseName, [](DeclarationObject& self, Args, Variant* r) {
        const std::u16string_view name = self.declaration_.name.View();
        const std::size_t colon = name.find(u':');
        // "xmlns:qvl" gives "qvl"; the default declaration "xmlns" has no colon and is returned
        // whole.
        return *r = Variant(colon == name.npos ? name : name.substr(colon + 1)), S_OK;
      });
      for (const auto& [name, id] : {std::pair{u"text", kText}, std::pair{u"nodeTypedValue", kNodeTypedValue}})
        t.Get(name, id,
              [](DeclarationObject& self, Args, Variant* r) { return *r = Variant(self.declaration_.uri), S_OK; });
      t.Get(u"xml", kXml, [](DeclarationObject& self, Args, Variant* r) { return *r = Variant(self.Xml()), S_OK; });
      // An empty list rather than null, so a caller can still read its length or loop over it.
      t.Get(u"childNodes", kChildNodes, [](DeclarationObject&, Args, Variant* r) { return *r = ListResult({}), S_OK; });
      for (const auto& [name, id] : {std::pair{u"firstChild", kFirstChild}, std::pair{u"nextSibling", kNextSibling},
                                     std::pair{u"parentNode", kParentNode}, std::pair{u"attributes", kAttributes}})
        t.Get(name, id, [](DeclarationObject&, Args, Variant* r) { return *r = NodeResult({}), S_OK; });
      return t;
    }();
    return table;
  }

 private:
  // Builds the declaration as attribute text. The name xmlns:p with the URI a&b"c becomes
  // xmlns:p="a&amp;b&quot;c".
  std::u16string Xml() const {
    std::u16string text(declaration_.name.View());
    text += u"=\"";
    for (const char16_t c : declaration_.uri.View()) {
      // Only what would break a value in double quotes is escaped; an apostrophe or a greater-than
      // sign is legal there and passes unchanged.
      switch (c) {
        case u'&': text += u"&amp;"; break;
        case u'<': text += u"&lt;"; break;
        case u'"': text += u"&quot;"; break;
        default: text += c;
      }
    }
    return text += u'"';
  }
  Node::NamespaceDeclaration declaration_;
};

// An element's attributes, its namespace declarations first.
class AttributeListObject final : public qvcom::DispatchObject<AttributeListObject, qvcom::IDispatch> {
 public:
  // Both parts are taken once, here. The length and the positions therefore stay fixed for the
  // life of this object, even if attributes are added to the element later.
  explicit AttributeListObject(const Node& element)
      : declarations_(element.NamespaceDeclarations()), attributes_(element.Attributes()) {}

  static const qvcom::DispatchTable<AttributeListObject>& DispatchMembers() {
    static const qvcom::DispatchTable<AttributeListObject> table = [] {
      qvcom::DispatchTable<AttributeListObject> t;
      t.Get(u"length", kLength, [](AttributeListObject& self, Args, Variant* r) {
        return *r = Variant(static_cast<std::int32_t>(self.Length())), S_OK;
      });
      t.Method(u"item", kItem, [](AttributeListObject& self, Args args, Variant* r) {
        std::int32_t index = 0;
        if (qvcom::HRESULT hr = qvcom::ArgInt(args, 0, &index); qvcom::Failed(hr)) return hr;
        return *r = index < 0 ? NodeResult({}) : self.Item(static_cast<std::size_t>(index)), S_OK;
      });
      t.Method(u"nextNode", kNextNode, [](AttributeListObject& self, Args, Variant* r) {
        *r = self.Item(self.next_);
        // The cursor runs over the joined sequence, so it passes from the last declaration to the
        // first attribute without a separate state.
        if (self.next_ < self.Length()) ++self.next_;
        return S_OK;
      });
      t.Method(u"getNamedItem", kGetNamedItem, [](AttributeListObject& self, Args args, Variant* r) {
        qvcom::Bstr name;
        if (qvcom::HRESULT hr = qvcom::ArgString(args, 0, &name); qvcom::Failed(hr)) return hr;
        // A name that is not found gives null with S_OK; only an unusable argument makes the call
        // fail.
        return *r = self.Named(name.View()), S_OK;
      });
      return t;
    }();
    return table;
  }

 private:
  std::size_t Length() const { return declarations_.size() + attributes_.Length(); }
  // Maps one index onto the two parts. With two declarations and three attributes, index 1 is the
  // second declaration and index 3 is attribute 1 (3 - 2).
  Variant Item(std::size_t index) const {
    // A declaration object is made anew for the request, so asking twice for one index gives two
    // distinct objects.
    if (index < declarations_.size()) return Variant(qvcom::MakeObject<DeclarationObject>(declarations_[index]).Get());
    return NodeResult(attributes_.Item(index - declarations_.size()));
  }
  // Searches in index order and compares whole names, prefix and case included: "xmlns:p" finds
  // the declaration of p, while "p" alone does not.
  Variant Named(std::u16string_view name) const {
    for (std::size_t i = 0; i < Length(); ++i) {
      const bool match = i < declarations_.size() ? declarations_[i].name.View() == name
                                                  : attributes_.Item(i - declarations_.size()).Name().View() == name;
      if (match) return Item(i);
    }
    return NodeResult({});
  }

  std::vector<Node::NamespaceDeclaration> declarations_;
  NodeList attributes_;
  std::size_t next_ = 0;
};

}  // namespace

// A new object for each call, so its cursor starts at the first node whatever was done with
// earlier lists.
Variant ListResult(const NodeList& list) { return Variant(qvcom::MakeObject<NodeListObject>(list).Get()); }

Variant AttributesResult(const Node& node) {
  // Separates a node that cannot have attributes, which gives null, from an element that has none,
  // which gives a list of length 0.
  if (node.Type() != NodeType::kElement) return NodeResult({});
  return Variant(qvcom::MakeObject<AttributeListObject>(node).Get());
}

}  // namespace qvxml::detail
