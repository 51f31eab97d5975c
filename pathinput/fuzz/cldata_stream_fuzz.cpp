// Fuzz target: CLDATA streamed into the engine, the road qvlBatch takes by
// default (XML access "none"). The translator reads the input, ASCII or
// binary by its first byte, and feeds it command by command into an engine
// that has read the example option file. The translator, the engine and
// the parsed option file are made once; the engine reads the option file
// again before each run, as a run resets it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "compat/testing/fuzz_scratch.h"
#include "engine/processing/engineobject/testing/FuzzEngine.h"
#include "pathinput/trdCLDataTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The translator reads files: the input goes through one in the scratch folder.
  static const std::filesystem::path input = qvfuzz::ScratchFolder() / "input.cut";
  static trdCLDataTranslator* const translator = qvcom::MakeObject<trdCLDataTranslator>().Detach();
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qvfuzz::FuzzEngine& fuzz = qvfuzz::FuzzEngine::Shared();
  if (!fuzz.SetOptionFile(qvfuzz::ExampleOptionFile())) return 0;
  translator->ReadCLDATA(qvcom::Bstr(qvtext::Utf8ToUtf16(input.string())), ItrdCLDataTranslator::kOutputNone,
                         static_cast<qvcom::IUnknown*>(static_cast<IqvlEngineLink*>(fuzz.engine.Get())));
  return 0;
}
