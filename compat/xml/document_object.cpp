#include "compat/xml/document_object.h"

namespace qvxml {
namespace {

class DocumentObject final : public qvcom::ComObject<IDocumentObject> {
 public:
  explicit DocumentObject(Document document) : document_(std::move(document)) {}
  qvcom::HRESULT GetDocument(Document* document) override {
    if (!document) return qvcom::E_POINTER;
    *document = document_;
    return qvcom::S_OK;
  }

 private:
  Document document_;
};

}  // namespace

qvcom::ComPtr<IDocumentObject> MakeDocumentObject(const Document& document) {
  return qvcom::ComPtr<IDocumentObject>(qvcom::MakeObject<DocumentObject>(document));
}

std::optional<Document> DocumentOf(qvcom::IUnknown* object) {
  const auto holder = qvcom::QueryAs<IDocumentObject>(object);
  Document document;
  if (!holder || qvcom::Failed(holder->GetDocument(&document))) return std::nullopt;
  return document;
}

}  // namespace qvxml
