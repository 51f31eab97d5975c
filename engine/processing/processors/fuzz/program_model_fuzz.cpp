// Fuzz target: the XML program model (XML-CLDATA) with the example option
// file, walked as a document and read as a stream. The engines and the
// parsed option file are made once; each run reads the option file anew,
// as the engine forgets it after a run.
#include <cstddef>
#include <cstdint>

#include "engine/processing/engineobject/testing/FuzzEngine.h"

namespace {

void RunDocument(std::string_view bytes) {
  qvxml::Document document;
  if (!document.LoadBytes(bytes)) return;
  qvfuzz::FuzzEngine& fuzz = qvfuzz::FuzzEngine::Shared<0>();
  if (!fuzz.SetOptionFile(qvfuzz::ExampleOptionFile())) return;
  const auto holder = qvxml::MakeDocumentObject(std::move(document));
  qvcom::Variant model(static_cast<qvcom::IUnknown*>(holder.Get()));
  std::int32_t result = 0;
  fuzz.engine->ProcessFile(&model, qvlEngineLink::kAccessFull, &result);
}

void RunStream(std::string_view bytes) {
  qvfuzz::FuzzEngine& fuzz = qvfuzz::FuzzEngine::Shared<1>();
  if (!fuzz.SetOptionFile(qvfuzz::ExampleOptionFile())) return;
  auto stream = qvcom::MakeObject<qvcom::MemoryStream>(std::string(bytes));
  qvcom::Variant model(static_cast<qvcom::IUnknown*>(stream.Get()));
  std::int32_t result = 0;
  fuzz.engine->ProcessFile(&model, qvlEngineLink::kAccessNone, &result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RunDocument(bytes);
  RunStream(bytes);
  return 0;
}
