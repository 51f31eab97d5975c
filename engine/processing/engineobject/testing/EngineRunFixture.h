#pragma once
// Test support of engine runs: an engine object with its events recorded,
// an output file in a fresh folder, the blocks of a small program put in
// directly, and the program model handed over as each road takes it: as
// a document, as a stream with its document, or fed command by command.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compat/object/safearray.h"
#include "compat/object/stream.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/qvlEngineLink.h"
#include "engine/processing/engineobject/testing/EngineEventRecorder.h"
#include "engine/processing/template/corBlockItemParam.h"
#include "engine/processing/template/corBlockItemText.h"

namespace qvtest {

// The program of AddBlocks' blocks, and the file every road writes of it.
// MS carries no parameters (the stream and fed roads give the start
// position the MS parameters too), no parameter is empty (the document
// road stores 0 for one), and the model document comes with the stream and
// the fed commands (cutting times and preload lists come from it).
inline const std::u16string kSmallProgram =
    u"<PROGRAM name='part' units='MM' multiaxis='0' commtotal='11'>"
    u"<PS/><LF><Z>3</Z></LF><TP/><MS/>"
    u"<LM><X>10</X><Y>20</Y></LM><LM><X>11</X></LM>"
    u"<TP/><LF><Z>4</Z></LF><MS/><LM><Y>5</Y></LM><PE/></PROGRAM>";
inline const std::string kSmallProgramNc =
    "%\r\nT3.0\r\n(PATH)\r\nG000\r\nG110.020.0\r\nG111.020.0"
    "\r\n(PATH)\r\nT4.0\r\nG011.020.0\r\nG111.05.0\r\nM30";

class EngineRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    events->Connect(Link());
    ASSERT_EQ(engine->SetNCFileExplicit(Bstr(Path("part.tap"))), qvcom::S_OK);
    // Every move goes through a transformer: identity kinematics here.
    transformer->SetVersion(u"3, 0");
    qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
    ASSERT_EQ(engine->SetMultiaxisTransformerPtr(&link, nullptr), qvcom::S_OK);
  }
  void TearDown() override { events->Disconnect(Link()); }

  IqvlEngineLink* Link() { return engine.Get(); }
  std::u16string Path(const std::string& name) const { return qvtext::Utf8ToUtf16((folder.Path() / name).string()); }
  std::string ReadFile(const std::string& name = "part.tap") const {
    std::ifstream in(folder.Path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder.Path() / name); }

  // Blocks of a small program: literal texts and parameter words.
  void AddBlocks() {
    Block(u"PS", {Text(u"%")});
    Block(u"LF", {Text(u"\r\nT"), Param(u"Z")});
    Block(u"TP", {Text(u"\r\n(PATH)")});
    Block(u"MS", {Text(u"\r\nG0"), Param(u"X"), Param(u"Y")});
    Block(u"LM", {Text(u"\r\nG1"), Param(u"X"), Param(u"Y")});
    Block(u"PE", {Text(u"\r\nM30")});
  }
  utlSmartPtr<corBlockItemBase> Text(const char16_t* text) {
    return utlSmartPtr<corBlockItemBase>(
        new corBlockItemText(engine->MessageLink, &engine->SharedData, {}, corBlockItemFlags{0, -1, 0, 0}, text));
  }
  utlSmartPtr<corBlockItemBase> Param(const char16_t* id) {
    const utlSafePointer<corRegBase> reg = engine->RegisterMap->GetRegister(id);
    corBlockItemNewVal newValue;
    newValue.InfoOutput = engine->MessageLink;
    return utlSmartPtr<corBlockItemBase>(
        new corBlockItemParam(engine->MessageLink, &engine->SharedData, {}, corBlockItemFlags{-1, 1, 0, 0}, reg,
                              &engine->WordFormatMap->GetFormat(reg->GetFormatIndex()), newValue));
  }
  void Block(const char16_t* code, std::initializer_list<utlSmartPtr<corBlockItemBase>> items) {
    corBlockBase& block = *engine->BlockMap->GetOrCreateBlock(code);
    for (const auto& item : items) block.AddItem(item);
  }

  static qvxml::Document Document(std::u16string_view xml) {
    qvxml::Document document;
    EXPECT_TRUE(document.LoadXml(xml));
    return document;
  }
  // The document road's model: an object holding the document.
  static qvcom::Variant DocumentModel(std::u16string_view xml) {
    const auto holder = qvxml::MakeDocumentObject(Document(xml));
    return qvcom::Variant(static_cast<qvcom::IUnknown*>(holder.Get()));
  }
  // The streaming road's model: the stream, with the document when given.
  static qvcom::Variant StreamModel(std::u16string_view xml, bool withDocument = true) {
    auto stream = qvcom::MakeObject<qvcom::MemoryStream>(qvtext::Utf16ToUtf8(xml));
    if (!withDocument) return qvcom::Variant(static_cast<qvcom::IUnknown*>(stream.Get()));
    auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, 2);
    array->Put(0, qvcom::Variant(static_cast<qvcom::IUnknown*>(stream.Get())));
    array->Put(1, DocumentModel(xml));
    return qvcom::Variant::Array(std::move(array));
  }

  qvcom::HRESULT RunDocument(std::u16string_view xml) {
    qvcom::Variant model = DocumentModel(xml);
    return engine->ProcessFile(&model, qvlEngineLink::kAccessFull, &result);
  }
  qvcom::HRESULT RunStream(std::u16string_view xml, bool withDocument = true) {
    qvcom::Variant model = StreamModel(xml, withDocument);
    return engine->ProcessFile(&model, qvlEngineLink::kAccessNone, &result);
  }
  // How RunFed hands over parameters: as texts, or under bindings through
  // IQVLEngineNumbers (as the number when the text is one, else as the
  // text), or so and also a command whose parameters are all numbers, or
  // one text, in one combined call with the end of the command before it.
  enum FedParams { kFedTexts = 0, kFedNumbers = 1, kFedCombined = 2 };

  // Feeds the commands of the model as the toolpath input does; stops at
  // the first answer other than S_OK, as it does, and then aborts.
  qvcom::HRESULT RunFed(std::u16string_view xml, bool abortAtEnd = false, int params = kFedTexts) {
    const qvxml::Document document = Document(xml);
    IQVLEngineProcessing& fed = *engine;
    const auto holder = qvxml::MakeDocumentObject(document);
    fed.SetXmlModel(holder.Get());
    const qvxml::Node root = document.SelectSingleNode(u"/PROGRAM");
    qvcom::HRESULT hr = fed.StartProcessing(root.GetAttribute(u"name"), root.GetAttribute(u"units"),
                                            root.GetAttribute(u"multiaxis") == u"1");
    const bool numbers = params != kFedTexts;
    bool open = false;  // a command begun and not yet ended
    for (qvxml::Node command = root.FirstChild(); hr == qvcom::S_OK && !command.IsNull();
         command = command.NextSibling()) {
      const qvcom::Bstr code = command.Name();
      // A command's record, as the toolpath input tells it before the command.
      if (command.HasAttribute(u"record"))
        hr = static_cast<IQVLEngineNumbers&>(*engine).BeginRecord(
            static_cast<std::int32_t>(std::stol(qvtext::Utf16ToUtf8(command.GetAttribute(u"record").View()))));
      if (hr != qvcom::S_OK) break;
      if (params == kFedCombined && FedCombined(command, open, hr)) continue;
      if (open) hr = fed.EndCommand(code);
      open = false;
      if (hr == qvcom::S_OK) hr = fed.BeginCommand(code);
      for (qvxml::Node param = command.FirstChild(); hr == qvcom::S_OK && !param.IsNull(); param = param.NextSibling())
        hr = numbers ? AddFedParam(param.Name().View(), param.Text().View())
                     : fed.AddParam(param.Name().View(), param.Text().View());
      if (numbers && hr == qvcom::S_OK) hr = FlushFedReals();
      // Kept open for a combined call to end, else ended now.
      if (hr == qvcom::S_OK && params == kFedCombined) open = true;
      else if (hr == qvcom::S_OK)
        hr = fed.EndCommand(code);
    }
    if (hr == qvcom::S_OK && open) hr = fed.EndCommand(u"");
    if (hr == qvcom::S_OK && !abortAtEnd) return fed.EndProcessing();
    fed.AbortProcessing();
    return hr;
  }

  // A command whose parameters are all numbers, or a single text, in one
  // combined call; false, with nothing done, for any other.
  bool FedCombined(const qvxml::Node& command, bool& open, qvcom::HRESULT& hr) {
    IQVLEngineNumbers& numbers = *engine;
    std::vector<std::int32_t> params;
    std::vector<double> values;
    std::u16string text;
    bool allNumbers = true;
    for (qvxml::Node param = command.FirstChild(); !param.IsNull(); param = param.NextSibling()) {
      std::int32_t binding = -1;
      EXPECT_EQ(numbers.BindParam(param.Name().View(), &binding), qvcom::S_OK);
      const std::optional<double> number = qvtext::ParseDouble(param.Text().View());
      params.push_back(binding);
      values.push_back(number.value_or(0.0));
      if (!number) {
        allNumbers = false;
        text = param.Text().View();
      }
    }
    const qvcom::Bstr code = command.Name();
    if (allNumbers)
      hr = numbers.NextCommandWithReals(open, code, params.data(), values.data(),
                                        static_cast<std::int32_t>(params.size()));
    else if (params.size() == 1)
      hr = numbers.NextCommandWithText(open, code, params[0], text);
    else
      return false;
    open = true;
    return true;
  }

  // A run of numbers goes in one AddRealParams call, a single one alone.
  qvcom::HRESULT AddFedParam(std::u16string_view name, std::u16string_view text) {
    const std::optional<double> number = qvtext::ParseDouble(text);
    IQVLEngineNumbers& numbers = *engine;
    std::int32_t param = -1;
    EXPECT_EQ(numbers.BindParam(name, &param), qvcom::S_OK);
    if (number) {
      fedParams_.push_back(param);
      fedReals_.push_back(*number);
      return qvcom::S_OK;
    }
    const qvcom::HRESULT hr = FlushFedReals();
    return hr == qvcom::S_OK ? numbers.AddTextParam(param, text) : hr;
  }
  qvcom::HRESULT FlushFedReals() {
    IQVLEngineNumbers& numbers = *engine;
    qvcom::HRESULT hr = qvcom::S_OK;
    if (fedParams_.size() == 1) hr = numbers.AddRealParam(fedParams_[0], fedReals_[0]);
    else if (!fedParams_.empty())
      hr = numbers.AddRealParams(fedParams_.data(), fedReals_.data(), static_cast<std::int32_t>(fedParams_.size()));
    fedParams_.clear();
    fedReals_.clear();
    return hr;
  }
  std::vector<std::int32_t> fedParams_;
  std::vector<double> fedReals_;

  // Until the engine's run has ended (a worker run: its running mark is gone).
  void WaitForRunEnd() {
    std::int32_t busy = 1;
    for (int i = 0; i < 1000 && busy; ++i) {
      engine->get_IsBusy(&busy);
      if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(busy, 0);
  }

  using Bstr = qvcom::Bstr;
  TempFolder folder;
  qvcom::ComPtr<qvtest::IdentityTrsLink> transformer = qvcom::MakeObject<qvtest::IdentityTrsLink>();
  qvcom::ComPtr<qvlEngineLink> engine = qvcom::MakeObject<qvlEngineLink>();
  qvcom::ComPtr<EngineEventRecorder> events = qvcom::MakeObject<EngineEventRecorder>();
  std::int32_t result = -1;
};

}  // namespace qvtest
