/*
 * Wraps a document handle in an object that can cross an interface, and takes the handle out again
 * at the other side. Making an object goes through a cache keyed by the document's identity, while
 * unwrapping queries for the interface and copies the handle. Scripts use the same object through
 * its dispatch table, whose shared node members reach the tree through Target().
 */
#include "compat/xml/document_object.h"

#include "compat/xml/dom_node_members.h"
#include "compat/xml/dom_object_cache.h"

namespace qvxml {
namespace {

// One per document: a handle for components and the DOM document for scripts.
class DocumentObject final : public detail::CachedDispatchObject<DocumentObject, IDocumentObject, qvcom::IDispatch> {
 public:
  explicit DocumentObject(Document document) : document_(std::move(document)) {}

  qvcom::HRESULT GetDocument(Document* document) override {
    if (!document) return qvcom::E_POINTER;
    *document = document_;
    return qvcom::S_OK;
  }
  // The document node of what the document holds now.
  Node Target() const { return document_.AsNode(); }

  static const qvcom::DispatchTable<DocumentObject>& DispatchMembers() {
    static const qvcom::DispatchTable<DocumentObject> table = [] {
      qvcom::DispatchTable<DocumentObject> t;
      detail::AddNodeMembers(t);
      // Asks the document at the time of the call, so a script sees the root of the tree loaded
      // last.
      t.Get(u"documentElement", detail::kDocumentElement,
            [](DocumentObject& self, std::span<qvcom::Variant>, qvcom::Variant* result) {
              *result = detail::NodeResult(self.document_.DocumentElement());
              return qvcom::S_OK;
            });
      return t;
    }();
    return table;
  }

 private:
  Document document_;
};

}  // namespace

qvcom::ComPtr<IDocumentObject> MakeDocumentObject(const Document& document) {
  // The key is the address of the shared state, so copies of one handle lead to the same object.
  // The object's own handle keeps that state alive, and the address cannot pass to another
  // document meanwhile.
  return qvcom::ComPtr<IDocumentObject>(
      DocumentObject::FindOrMake(document.Identity(), [&] { return new DocumentObject(document); }));
}

std::optional<Document> DocumentOf(qvcom::IUnknown* object) {
  const auto holder = qvcom::QueryAs<IDocumentObject>(object);
  Document document;
  if (!holder || qvcom::Failed(holder->GetDocument(&document))) return std::nullopt;
  return document;
}

}  // namespace qvxml
