#pragma once
// Test support of the processors: an engine state that records its errors,
// messages, progress and completion events, linked to the transformer
// stand-in as the engine object links a transformer, with helpers that give blocks
// literal texts, install test blocks, hand a program model over as the
// engine receives it and run it into a file of a fresh folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compat/testing/temp_folder.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/processing/processors/corDocumentProcessor.h"
#include "engine/processing/template/corBlockItemText.h"
#include "engine/processing/testing/TestBlocks.h"

namespace qvtest {

class RecordingEngine : public RecordingOutputOf<corDocumentProcessor> {
 public:
  RecordingEngine() { ResetState(); }

  corProcessingMode GetProcessingMode() override { return SharedData.ProcessingMode; }
  void fire_on_error(std::int32_t, const utlBstring&) override {}
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_progress(std::uint32_t step, std::uint32_t total) override { progress.emplace_back(step, total); }
  void fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) override {
    completions.push_back({step, total, code});
  }

  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
  std::vector<std::array<std::uint32_t, 3>> completions;
};

class ProcessorHarness {
 public:
  enum Mode : int { kNormal = 0, kPreview = 1, kDebug = 2 };

  explicit ProcessorHarness(int mode = kNormal) {
    engine.SharedData.ProcessingMode = static_cast<corProcessingMode>(mode);
    engine.OutputController->SetFileName(utlBstring::FromUtf8(Path("part.tap").string()));
    engine.SharedData.Transformer = qvcom::ComPtr<ImxsTrsLink>(transformer.Get());
    engine.RegisterMap->Transformer = engine.SharedData.Transformer;
    engine.RegisterMap->Tolerances = &transformer->Tolerances();
  }
  ProcessorHarness(const ProcessorHarness&) = delete;
  ProcessorHarness& operator=(const ProcessorHarness&) = delete;

  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }

  // A literal text that writes its line; escapes are resolved on output.
  utlSmartPtr<corBlockItemBase> Text(const char16_t* text) {
    return utlSmartPtr<corBlockItemBase>(
        new corBlockItemText(&engine, &engine.SharedData, {}, corBlockItemFlags{0, -1, 0, 0}, text));
  }
  // The block of the code with those items appended.
  corBlockBase& Block(const char16_t* code, std::initializer_list<const char16_t*> texts) {
    corBlockBase& block = *engine.BlockMap->GetOrCreateBlock(code);
    for (const char16_t* text : texts) block.AddItem(Text(text));
    return block;
  }
  // A new block of a test class in the code's entry.
  template <class TestBlock>
  TestBlock& Install(const char16_t* code) {
    corBlockMap& blocks = *engine.BlockMap;
    auto* block =
        new TestBlock(engine.RegisterMap, engine.WordFormatMap, blocks.GetWPTransform(), &engine.SharedData, &engine);
    block->Id = code;
    blocks[code].Attach(block);
    return *block;
  }

  // The model as the engine receives it: an object holding the document.
  static qvcom::Variant Model(std::u16string_view xml) {
    qvxml::Document document;
    EXPECT_TRUE(document.LoadXml(xml));
    const auto holder = qvxml::MakeDocumentObject(document);
    return qvcom::Variant(static_cast<qvcom::IUnknown*>(holder.Get()));
  }
  // <PROGRAM ...attributes>body</PROGRAM>
  static std::u16string Program(std::u16string_view body, std::u16string_view attributes = u"") {
    return u"<PROGRAM" + std::u16string(attributes) + u">" + std::u16string(body) + u"</PROGRAM>";
  }

  void Run(std::u16string_view xml) { engine.Run(Model(xml)); }

  std::string ReadFile(const std::string& name = "part.tap") const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempFolder folder;
  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
  RecordingEngine engine;
};

}  // namespace qvtest
