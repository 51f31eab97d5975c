#pragma once
// A document handed between components as an object: what a program-model
// document travels as when it crosses an object interface (the translator's
// ReadCLDATA2XML result, the engine's SetXmlModel argument). The receiver
// queries the object for IDocumentObject and takes the document, a handle
// to the same tree. The object is also the DOM document of scripts
// (IDispatch, see dom_objects.h), one per document.
#include <optional>

#include "compat/object/unknown.h"
#include "compat/xml/document.h"

namespace qvxml {

struct IDocumentObject : qvcom::IUnknown {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{86FE8948-81FB-468E-92DE-23613F2D9568}");
  using Base = qvcom::IUnknown;
  // The document (a handle: both designate the same tree).
  virtual qvcom::HRESULT GetDocument(Document* document) = 0;
};

// The object of `document`, with one reference for the caller.
qvcom::ComPtr<IDocumentObject> MakeDocumentObject(const Document& document);

// The document of an object offering IDocumentObject; nothing for null or
// any other object.
std::optional<Document> DocumentOf(qvcom::IUnknown* object);

}  // namespace qvxml
