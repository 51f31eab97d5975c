#pragma once
// Fuzz helper: an engine object linked to the identity transformer, writing
// its NC file into a folder of this process, and the example option file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compat/object/stream.h"
#include "compat/testing/fuzz_scratch.h"
#include "compat/object/safearray.h"
#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

namespace qvfuzz {

class FuzzEngine {
 public:
  FuzzEngine() {
    engine->SetNCFileExplicit(qvcom::Bstr(qvtext::Utf8ToUtf16((ScratchFolder() / "part.tap").string())));
    transformer->SetVersion(u"3, 0");
    transformer->EnableCallLog(false);
    qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
    engine->SetMultiaxisTransformerPtr(&link, nullptr);
  }

  // The option file read into the engine; false when it is no XML.
  bool SetOptionFile(std::string_view bytes) {
    qvxml::Document document;
    if (!document.LoadBytes(bytes)) return false;
    document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'");
    std::int32_t access = -1;
    return engine->SetOptionFile(qvxml::MakeDocumentObject(std::move(document)).Get(), &access) == qvcom::S_OK;
  }

  qvcom::ComPtr<qvlEngineLink> engine = qvcom::MakeObject<qvlEngineLink>();
  qvcom::ComPtr<qvtest::IdentityTrsLink> transformer = qvcom::MakeObject<qvtest::IdentityTrsLink>();
};

inline const std::string& ExampleOptionFileText() {
  static const std::string text = [] {
    std::ifstream in(QV_SOURCE_DIR "/examples/mill3axis.qvopt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }();
  return text;
}

}  // namespace qvfuzz
