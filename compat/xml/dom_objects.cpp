/*
 * Gives DOM nodes as late-bound dispatch objects and carries out those members that can fail or
 * take arguments. MakeNodeObject chooses the object: none for a null node, the document's own
 * object for a document node, and otherwise the cached object for the node's identity. The
 * functions in detail return an HRESULT and fill the result; when an XPath or a typed read fails,
 * its description goes through FailWith into the error information.
 */
#include "compat/xml/dom_objects.h"

#include "compat/object/errorinfo.h"
#include "compat/xml/document_object.h"
#include "compat/xml/dom_node_members.h"
#include "compat/xml/dom_object_cache.h"

namespace qvxml {
namespace {

class NodeObject final : public detail::CachedDispatchObject<NodeObject, qvcom::IDispatch> {
 public:
  explicit NodeObject(Node node) : node_(std::move(node)) {}
  const Node& Target() const { return node_; }

  static const qvcom::DispatchTable<NodeObject>& DispatchMembers() {
    // Built once, on the first call; the language makes that initialisation thread-safe, and later
    // calls share the same table.
    static const qvcom::DispatchTable<NodeObject> table = [] {
      qvcom::DispatchTable<NodeObject> t;
      detail::AddNodeMembers(t);
      return t;
    }();
    return table;
  }

 private:
  Node node_;
};

}  // namespace

qvcom::ComPtr<qvcom::IDispatch> MakeNodeObject(const Node& node) {
  if (node.IsNull()) return {};
  // A document node is never put in this cache, so it has one object whichever way a script
  // reaches it.
  if (node.Type() == NodeType::kDocument)
    return qvcom::QueryAs<qvcom::IDispatch>(MakeDocumentObject(node.OwnerDocument()).Get());
  // The lambda runs only when the key has no object, and under the cache's lock: a constructor
  // that made or released a node object would lock the same mutex twice.
  return NodeObject::FindOrMake(node.Identity(), [&] { return new NodeObject(node); });
}

namespace detail {

qvcom::HRESULT FailWith(std::u16string_view description, qvcom::HRESULT code) {
  qvcom::ErrorInfo info;
  info.description = qvcom::Bstr(description);
  qvcom::SetErrorInfo(std::move(info));
  return code;
}

qvcom::Variant NodeResult(const Node& node) { return qvcom::Variant(MakeNodeObject(node).Get()); }

qvcom::HRESULT TypedValueOf(const Node& node, qvcom::Variant* result) {
  qvcom::Bstr error;
  const qvcom::HRESULT hr = node.TypedValue(result, &error);
  return qvcom::Failed(hr) ? FailWith(error.View(), hr) : hr;
}

qvcom::HRESULT GetAttributeOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result) {
  if (node.Type() != NodeType::kElement) return qvcom::DISP_E_MEMBERNOTFOUND;
  qvcom::Bstr name;
  if (qvcom::HRESULT hr = qvcom::ArgString(args, 0, &name); qvcom::Failed(hr)) return hr;
  // A null string means the attribute is absent, which the caller sees as Null and not as an empty
  // string.
  const qvcom::Bstr value = node.GetAttribute(name.View());
  *result = value.IsNull() ? qvcom::Variant::Null() : qvcom::Variant(value);
  return qvcom::S_OK;
}

qvcom::HRESULT SelectSingleNodeOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result) {
  qvcom::Bstr xpath;
  if (qvcom::HRESULT hr = qvcom::ArgString(args, 0, &xpath); qvcom::Failed(hr)) return hr;
  Node found;
  qvcom::Bstr error;
  if (qvcom::Failed(node.TrySelectSingleNode(xpath.View(), &found, &error))) return FailWith(error.View());
  *result = NodeResult(found);
  return qvcom::S_OK;
}

qvcom::HRESULT SelectNodesOf(const Node& node, std::span<qvcom::Variant> args, qvcom::Variant* result) {
  qvcom::Bstr xpath;
  if (qvcom::HRESULT hr = qvcom::ArgString(args, 0, &xpath); qvcom::Failed(hr)) return hr;
  NodeList found;
  qvcom::Bstr error;
  if (qvcom::Failed(node.TrySelectNodes(xpath.View(), &found, &error))) return FailWith(error.View());
  *result = ListResult(found);
  return qvcom::S_OK;
}

}  // namespace detail
}  // namespace qvxml
