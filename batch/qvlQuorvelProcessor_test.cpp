// The automation object in-process, with the real components: what reaches
// a client through its callback and its connected event sink.
#include "batch/qvlQuorvelProcessor.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

#include "batch/qvlComponentStartup.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"

namespace {

namespace fs = std::filesystem;
using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Lines = std::vector<std::string>;

const fs::path kExamples = fs::path(QV_SOURCE_DIR) / "examples";

std::string Utf8(std::u16string_view text) { return qvtext::Utf16ToUtf8(text); }

// Keeps each report as a line "<event> <arguments>".
class Recorder {
 public:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  Lines Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  Lines lines_;
};

class RecordingCallback final : public qvcom::ComObject<IQuorvelProcessorCallback> {
 public:
  HRESULT OnProgress(std::int32_t step, std::int32_t total, std::int32_t stage) override {
    record.Add("progress " + std::to_string(step) + " " + std::to_string(total) + " " + std::to_string(stage));
    return qvcom::S_OK;
  }
  HRESULT OnCompleted(std::int32_t step, std::int32_t total, std::int32_t stage, std::int32_t code) override {
    record.Add("completed " + std::to_string(step) + " " + std::to_string(total) + " " + std::to_string(stage) + " " +
               std::to_string(code));
    return qvcom::S_OK;
  }
  HRESULT OnError(std::int32_t code, Bstr description, std::int32_t stage) override {
    record.Add("error " + std::to_string(code) + " " + Utf8(description.View()) + " " + std::to_string(stage));
    return qvcom::S_OK;
  }
  Recorder record;
};

// The same reports as events of _IQuorvelProcessorEvents.
class RecordingSink final : public qvcom::DispatchObject<RecordingSink, qvcom::IDispatch> {
 public:
  static const qvcom::DispatchTable<RecordingSink>& DispatchMembers() {
    static const qvcom::DispatchTable<RecordingSink> table = [] {
      qvcom::DispatchTable<RecordingSink> t;
      t.Method(u"OnProgress", 1, Recording("progress"));
      t.Method(u"OnCompleted", 2, Recording("completed"));
      t.Method(u"OnError", 3, Recording("error"));
      return t;
    }();
    return table;
  }
  Recorder record;

 private:
  static qvcom::DispatchTable<RecordingSink>::Handler Recording(std::string name) {
    return [name](RecordingSink& self, Args args, Variant*) {
      std::string line = name;
      for (const Variant& arg : args)
        line +=
            " " + (arg.Type() == qvcom::VT_BSTR ? Utf8(arg.StringValue().View()) : std::to_string(arg.IntegerValue()));
      self.record.Add(line);
      return qvcom::S_OK;
    };
  }
};

std::size_t CountStarting(const Lines& lines, std::string_view start) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += line.rfind(start, 0) == 0;
  return count;
}

class QuorvelProcessorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RunConsoleStartupChecks(QV_STAGE_DIR "/sys")); }

  QuorvelProcessorTest() { ConnectEvents(); }
  ~QuorvelProcessorTest() override {
    qvcom::DisconnectSink(static_cast<IQuorvelProcessor*>(object_.Get()), qvlQuorvelProcessor::kEventsIid, cookie_);
  }

  void ConnectEvents() {
    ASSERT_EQ(qvcom::ConnectSink(static_cast<IQuorvelProcessor*>(object_.Get()), qvlQuorvelProcessor::kEventsIid,
                                 sink_.Get(), &cookie_),
              qvcom::S_OK);
  }
  void SetPaths(const fs::path& option, const fs::path& source, const fs::path& output) {
    ASSERT_EQ(object_->put_OptionFile(Bstr(qvtext::Utf8ToUtf16(option.string()))), qvcom::S_OK);
    ASSERT_EQ(object_->put_SourceFile(Bstr(qvtext::Utf8ToUtf16(source.string()))), qvcom::S_OK);
    ASSERT_EQ(object_->put_OutputFile(Bstr(qvtext::Utf8ToUtf16(output.string()))), qvcom::S_OK);
  }

  qvtest::TempFolder folder_;
  qvcom::ComPtr<qvlQuorvelProcessor> object_ =
      qvcom::MakeObject<qvlQuorvelProcessor>(std::string(QV_STAGE_DIR) + "/sys/exec/qvlBatch");
  qvcom::ComPtr<RecordingSink> sink_ = qvcom::MakeObject<RecordingSink>();
  std::uint32_t cookie_ = 0;
};

// The first error reaches the client once, as -|code| with the stage of its
// source, and ends an asynchronous run: its completion follows at once with
// that code and the engine's last step, and nothing after it gets through.
TEST_F(QuorvelProcessorTest, FirstErrorAndOneCompletionReachTheClient) {
  struct Case {
    const char* name;
    qvlEventSource source;
    std::int32_t code;
    const char* error;
    const char* completed;
  } cases[] = {
      {"EngineError", kEngineEvents, 17, "error -17 Stop 1", "completed 5 10 1 -17"},
      {"NegativeEngineCode", kEngineEvents, -17, "error -17 Stop 1", "completed 5 10 1 -17"},
      {"TranslatorError", kTranslatorEvents, 42, "error -42 Stop 0", "completed 5 10 0 -42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = qvcom::MakeObject<qvlQuorvelProcessor>(std::string(QV_STAGE_DIR) + "/sys/exec/qvlBatch");
    auto sink = qvcom::MakeObject<RecordingSink>();
    std::uint32_t cookie = 0;
    qvcom::ConnectSink(static_cast<IQuorvelProcessor*>(object.Get()), qvlQuorvelProcessor::kEventsIid, sink.Get(),
                       &cookie);
    object->put_Async(1);
    object->OnProgress(kEngineEvents, 5, 10);  // a streamed run: the translator's progress counts
    object->OnError(c.source, c.code, u"Stop");
    object->OnError(kEngineEvents, 99, u"Later");  // only the first error of a run counts
    object->OnError(kTranslatorEvents, 98, u"Later");
    object->OnCompleted(kEngineEvents, 5, 10, 0, u"/out/p.tap");
    object->OnCompleted(kEngineEvents, 6, 10, 0, u"/out/p.tap");
    object->OnCompleted(kTranslatorEvents, 7, 10, 0, u"");
    EXPECT_EQ(sink->record.Take(), (Lines{c.error, c.completed}));
  }
}

TEST_F(QuorvelProcessorTest, ExampleRunReportsProgressAndOneCleanCompletion) {
  fs::copy_file(kExamples / "part.cut", folder_.Path() / "part.cut");
  SetPaths(kExamples / "mill3axis.qvopt", folder_.Path() / "part.cut", folder_.Path() / "out.tap");
  auto callback = qvcom::MakeObject<RecordingCallback>();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    std::int32_t result = -1;
    // The second run gives no callback: the first one stays in use.
    EXPECT_EQ(object_->Process(run == 0 ? static_cast<IQuorvelProcessorCallback*>(callback.Get()) : nullptr, &result),
              qvcom::S_OK);
    EXPECT_EQ(result, 0);
    const Lines events = sink_->record.Take();
    EXPECT_EQ(callback->record.Take(), events);
    EXPECT_GT(CountStarting(events, "progress "), 0u);
    ASSERT_EQ(CountStarting(events, "completed "), 1u);
    EXPECT_EQ(CountStarting(events, "error "), 0u);
    EXPECT_EQ(events.back().substr(events.back().rfind(' ')), " 0");
  }
  EXPECT_TRUE(fs::exists(folder_.Path() / "out.tap"));
}

TEST_F(QuorvelProcessorTest, FailedRunsNeverReportTheSuccessCode) {
  fs::copy_file(kExamples / "part.cut", folder_.Path() / "part.cut");
  std::ofstream(folder_.Path() / "broken.cxm") << "<PROGRAM>\n<PS>\n";
  struct Case {
    const char* name;
    fs::path option;
    fs::path source;
  } cases[] = {
      {"MissingOptionFile", folder_.Path() / "absent.qvopt", folder_.Path() / "part.cut"},
      {"MissingModel", kExamples / "mill3axis.qvopt", folder_.Path() / "absent.cxm"},
      {"BrokenModel", kExamples / "mill3axis.qvopt", folder_.Path() / "broken.cxm"},
      {"MissingCldata", kExamples / "mill3axis.qvopt", folder_.Path() / "absent.cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPaths(c.option, c.source, folder_.Path() / "out.tap");
    std::int32_t result = 0;
    EXPECT_EQ(object_->Process(nullptr, &result), qvcom::E_FAIL);
    EXPECT_LT(result, 0);
    const Lines events = sink_->record.Take();
    ASSERT_EQ(CountStarting(events, "error "), 1u) << ::testing::PrintToString(events);
    ASSERT_EQ(CountStarting(events, "completed "), 1u) << ::testing::PrintToString(events);
    EXPECT_EQ(events.front().rfind("error " + std::to_string(result) + " ", 0), 0u) << events.front();
    EXPECT_EQ(events.back().substr(events.back().rfind(' ') + 1), std::to_string(result));
  }
}

TEST_F(QuorvelProcessorTest, PropertiesReadBackTheStoredValues) {
  const fs::path cwd = fs::current_path();
  fs::current_path(folder_.Path());
  fs::create_directory(folder_.Path() / "in");  // ".." is taken from a folder there is
  SetPaths("opt/mill.qvopt", "in/../part.cut", "part.tap");
  fs::current_path(cwd);
  Bstr option, source, output, version;
  EXPECT_EQ(object_->get_OptionFile(&option), qvcom::S_OK);
  EXPECT_EQ(object_->get_SourceFile(&source), qvcom::S_OK);
  EXPECT_EQ(object_->get_OutputFile(&output), qvcom::S_OK);
  EXPECT_EQ(Utf8(option.View()), (folder_.Path() / "opt/mill.qvopt").string());
  EXPECT_EQ(Utf8(source.View()), (folder_.Path() / "part.cut").string());
  EXPECT_EQ(Utf8(output.View()), (folder_.Path() / "part.tap").string());
  EXPECT_EQ(object_->get_ProductVersion(&version), qvcom::S_OK);
  EXPECT_FALSE(version.View().empty());
  qvcom::ComPtr<qvcom::ISupportErrorInfo> errors;
  ASSERT_EQ(object_->QueryInterface(qvcom::ISupportErrorInfo::iid, errors.PutVoid()), qvcom::S_OK);
  EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IQuorvelProcessor::iid), qvcom::S_OK);
  std::int32_t async = -1;
  object_->put_Async(1);
  EXPECT_EQ(object_->get_Async(&async), qvcom::S_OK);
  EXPECT_EQ(async, 1);
}

// A refused delta workplane reports at once, in the write itself.
TEST_F(QuorvelProcessorTest, RefusedDeltaWorkplaneReportsErrorAndCompletionAtOnce) {
  const HRESULT hr = object_->put_DeltaWPFile(Bstr(qvtext::Utf8ToUtf16((folder_.Path() / "absent.mat").string())));
  EXPECT_TRUE(qvcom::Failed(hr));
  const Lines events = sink_->record.Take();
  ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(events);
  const std::string code = "-" + std::to_string(static_cast<std::uint32_t>(hr) & 0x3FF);
  EXPECT_EQ(events[0].rfind("error " + code + " ", 0), 0u) << events[0];
  EXPECT_EQ(events[1], "completed 0 0 0 " + code);
}

// A delta workplane given as a document takes the place of the file given
// before: that file is no input of the run any more, so an output there is
// written, not refused as "the delta-workplane file".
TEST_F(QuorvelProcessorTest, ADeltaWorkplaneDocumentReplacesTheFileGivenBefore) {
  fs::copy_file(kExamples / "part.cut", folder_.Path() / "part.cut");
  const fs::path earlierFile = folder_.Path() / "delta.mat";
  std::ofstream(earlierFile) << "T 10 0 0\n";
  ASSERT_EQ(object_->put_DeltaWPFile(Bstr(qvtext::Utf8ToUtf16(earlierFile.string()))), qvcom::S_OK);
  qvxml::Document xmat;
  ASSERT_TRUE(
      xmat.LoadXml(u"<wp-euler-absolute><ex>0</ex><ey>0</ey><ez>0</ez><x>0</x><y>0</y><z>0</z>"
                   u"</wp-euler-absolute>"));
  qvcom::ComPtr<qvcom::IDispatch> document;
  ASSERT_EQ(qvxml::MakeDocumentObject(xmat)->QueryInterface(qvcom::IDispatch::iid, document.PutVoid()), qvcom::S_OK);
  ASSERT_EQ(object_->put_DeltaWPDocument(document.Get()), qvcom::S_OK);

  SetPaths(kExamples / "mill3axis.qvopt", folder_.Path() / "part.cut", earlierFile);
  std::int32_t result = -1;
  EXPECT_EQ(object_->Process(nullptr, &result), qvcom::S_OK) << ::testing::PrintToString(sink_->record.Take());
  EXPECT_EQ(result, 0);
  std::ifstream written(earlierFile);
  const std::string nc((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(nc.find("M30"), std::string::npos) << nc;
}

}  // namespace

namespace {

// ProcessingMode, late-bound as a server client sets it: "debug" writes the
// engine's debug listing to the output, "normal" (the default) the NC
// program; any other word is refused and changes nothing.
TEST_F(QuorvelProcessorTest, ProcessingModeChoosesTheListingOrTheNcProgram) {
  fs::copy_file(kExamples / "part.cut", folder_.Path() / "part.cut");
  const auto put = [&](const char16_t* mode) {
    std::vector<Variant> args{Variant(mode)};
    return qvcom::InvokeByName(static_cast<IQuorvelProcessor*>(object_.Get()), u"ProcessingMode",
                               qvcom::DISPATCH_PROPERTYPUT, args, nullptr);
  };
  const auto mode = [&] {
    Bstr value;
    object_->get_ProcessingMode(&value);
    return Utf8(value.View());
  };
  EXPECT_EQ(mode(), "normal");
  EXPECT_EQ(put(u"bogus"), qvcom::E_INVALIDARG);
  EXPECT_EQ(mode(), "normal");
  ASSERT_EQ(put(u"debug"), qvcom::S_OK);
  SetPaths(kExamples / "mill3axis.qvopt", folder_.Path() / "part.cut", folder_.Path() / "part.htm");
  std::int32_t result = -1;
  ASSERT_EQ(object_->Process(nullptr, &result), qvcom::S_OK);
  std::ifstream listing(folder_.Path() / "part.htm");
  const std::string text((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<html"), std::string::npos) << text.substr(0, 200);

  ASSERT_EQ(put(u"normal"), qvcom::S_OK);
  SetPaths(kExamples / "mill3axis.qvopt", folder_.Path() / "part.cut", folder_.Path() / "part.tap");
  ASSERT_EQ(object_->Process(nullptr, &result), qvcom::S_OK);
  std::ifstream nc(folder_.Path() / "part.tap");
  const std::string program((std::istreambuf_iterator<char>(nc)), std::istreambuf_iterator<char>());
  EXPECT_NE(program.find("N10 O1000"), std::string::npos) << program.substr(0, 200);
}

}  // namespace

namespace {

// One ASCII CLDATA record of class and code with a text, in words of eight
// characters.
std::string TextRecord(int sequence, int recordClass, int code, const std::string& text) {
  std::string words;
  int count = 4;
  for (std::size_t at = 0; at < text.size(); at += 8, ++count) {
    std::string word = text.substr(at, 8);
    word.resize(8, ' ');
    words += " A" + word;
  }
  char head[64];
  std::snprintf(head, sizeof head, "I %5d I %5d I %5d I %5d", count, sequence, recordClass, code);
  return head + words + ";";
}

// The element names of a parsed HTML tree, and the text of its pre elements.
void Walk(xmlNode* node, std::set<std::string>& elements, std::string& text, bool inPre) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      const std::string name = reinterpret_cast<const char*>(node->name);
      elements.insert(name);
      Walk(node->children, elements, text, inPre || name == "pre");
    } else if (node->type == XML_TEXT_NODE && inPre && node->content) {
      text += reinterpret_cast<const char*>(node->content);
    }
  }
}

// The CAM's texts (an INSERT text, an operator text, a toolpath name) and an
// option-file text written with escapes hold markup: the debug listing
// shows each as text, and a browser reads no element but the listing's own.
TEST_F(QuorvelProcessorTest, TheDebugListingShowsEveryTextAsText) {
  std::ifstream example(kExamples / "part.cut");
  std::vector<std::string> records;
  for (std::string line; std::getline(example, line);) records.push_back(line);
  const std::string insert = "<script>alert(1)</script> & \"q' </pre><b>";
  records.insert(records.begin() + 10,
                 {TextRecord(90, 2000, 1046, insert), TextRecord(91, 2000, 1044, "<i>x</i> &amp; \"q' </pre>"),
                  TextRecord(92, 2000, 1046, "\\x3Cb\\x3E")});
  std::ofstream(folder_.Path() / "texts.cut") << [&] {
    std::string all;
    for (const std::string& record : records) all += record + "\n";
    return all;
  }();
  // The option file's own text with escapes that give markup characters.
  std::ifstream optionIn(kExamples / "mill3axis.qvopt");
  std::string option((std::istreambuf_iterator<char>(optionIn)), std::istreambuf_iterator<char>());
  const std::string text = "<qvl:text>G40 G49 G80 G90</qvl:text>";
  ASSERT_NE(option.find(text), std::string::npos);
  option.replace(option.find(text), text.size(), "<qvl:text>G40 G49 G80 G90 \\x3C/pre\\x3E\\x26lt;</qvl:text>");
  std::ofstream(folder_.Path() / "machine.qvopt") << option;

  std::vector<Variant> args{Variant(u"debug")};
  ASSERT_EQ(qvcom::InvokeByName(static_cast<IQuorvelProcessor*>(object_.Get()), u"ProcessingMode",
                                qvcom::DISPATCH_PROPERTYPUT, args, nullptr),
            qvcom::S_OK);
  SetPaths(folder_.Path() / "machine.qvopt", folder_.Path() / "texts.cut", folder_.Path() / "texts.htm");
  std::int32_t result = -1;
  ASSERT_EQ(object_->Process(nullptr, &result), qvcom::S_OK);
  std::ifstream in(folder_.Path() / "texts.htm", std::ios::binary);
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  htmlDocPtr document = htmlReadMemory(listing.data(), static_cast<int>(listing.size()), nullptr, "windows-1252",
                                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  ASSERT_NE(document, nullptr);
  std::set<std::string> elements;
  std::string shown;
  Walk(xmlDocGetRootElement(document), elements, shown, false);
  xmlFreeDoc(document);
  EXPECT_EQ(elements, (std::set<std::string>{"html", "head", "style", "body", "div", "pre"})) << listing;
  EXPECT_NE(shown.find(insert), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\x3Cb\\x3E"), std::string::npos) << shown;  // the CAM's backslashes as written
  EXPECT_NE(shown.find("G40 G49 G80 G90 </pre>&lt;"), std::string::npos) << shown;
}

}  // namespace
