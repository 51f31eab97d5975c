#pragma once
// Fuzz helper: an engine object linked to the identity transformer, writing
// its NC file into a folder of this process, and the example option file.
//
// Building an engine and parsing an option file cost far more than one run
// of a small input, so targets make each once (Shared) and hand the engine
// the parsed option file before every run: a run resets the engine.
//
// Scripts run bounded: a generated endless loop stops after kScriptTimePerCall
// and an allocating one at kScriptMemory, each failing its run with the
// engine's message, so that neither is taken for a hang or a leak.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compat/object/safearray.h"
#include "compat/object/stream.h"
#include "compat/script/script_engine.h"
#include "compat/testing/fuzz_scratch.h"
#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

namespace qvfuzz {

class FuzzEngine {
 public:
  static constexpr std::size_t kScriptMemory = std::size_t{64} << 20;
  static constexpr std::chrono::milliseconds kScriptTimePerCall{2000};

  FuzzEngine() {
    qvscript::SetDefaultLimits({kScriptMemory, kScriptTimePerCall});
    engine->SetNCFileExplicit(qvcom::Bstr(qvtext::Utf8ToUtf16((ScratchFolder() / "part.tap").string())));
    transformer->SetVersion(u"3, 0");
    transformer->EnableCallLog(false);
    qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
    engine->SetMultiaxisTransformerPtr(&link, nullptr);
  }

  // One engine of the process per `slot`, made at its first use and kept to
  // the end (never destroyed: nothing of it may outlive the libraries).
  template <int slot = 0>
  static FuzzEngine& Shared() {
    static FuzzEngine* const shared = new FuzzEngine;
    return *shared;
  }

  // The option file read into the engine; false when it is no XML.
  bool SetOptionFile(std::string_view bytes) {
    qvxml::Document document;
    if (!document.LoadBytes(bytes)) return false;
    return SetOptionFile(qvxml::MakeDocumentObject(std::move(document)).Get());
  }
  // An option file already parsed (a document object).
  bool SetOptionFile(qvcom::IUnknown* document) {
    std::int32_t access = -1;
    return engine->SetOptionFile(document, &access) == qvcom::S_OK;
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

// The example option file, parsed once, as a document object.
inline qvcom::IUnknown* ExampleOptionFile() {
  static qvcom::IUnknown* const document = [] {
    qvxml::Document parsed;
    parsed.LoadBytes(ExampleOptionFileText());
    return qvxml::MakeDocumentObject(std::move(parsed)).Detach();
  }();
  return document;
}

}  // namespace qvfuzz
