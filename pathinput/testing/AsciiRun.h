#pragma once
// Test helper: reads CLDATA bytes (ASCII or binary) through the standard
// record map into a program-model document, or streams them into a recording
// engine, as the translator does for one pass, and keeps what the run
// reported.
#include <string>
#include <string_view>
#include <vector>

#include "compat/text/unicode.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdStreamWriter.h"
#include "pathinput/trdXMLWriterDOM.h"

namespace trdtest {

// Keeps messages and progress reports instead of showing them.
class CapturingOutput : public trdInfoOutput {
 public:
  std::vector<std::string> messages;  // "<code> <text>", line breaks as "\n"
  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
  int terminationChecks = 0;
  int stopAfterChecks = -1;  // > 0: the check of that number reports and throws

  void fire_on_message(std::int32_t code, const utlBstring& text) override {
    messages.push_back(std::to_string(code) + " " + Escaped(text));
  }
  void fire_on_progress(std::uint32_t position, std::uint32_t total) override {
    trdInfoOutput::fire_on_progress(position, total);
    progress.emplace_back(position, total);
  }
  void CheckTerminate() override {
    if (++terminationChecks == stopAfterChecks) {
      Error(0, 75, u"Processing has terminated");
      throw utlReportedError();
    }
  }
  static std::string Escaped(const utlBstring& text) {
    std::string out;
    for (char c : qvtext::Utf16ToUtf8(text)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
  }
};

// The document, one command per line: the root's start tag, each child of
// the root as the document holds it, the end tag. Exact but for the breaks.
inline std::string Listing(const qvxml::Document& document) {
  const qvxml::Node root = document.DocumentElement();
  if (!root) return {};
  std::string whole = qvtext::Utf16ToUtf8(root.Xml().View());
  std::string out = whole.substr(0, whole.find('>') + 1);
  for (const qvxml::Node child : root.ChildNodes()) out += "\n" + qvtext::Utf16ToUtf8(child.Xml().View());
  out += "\n</PROGRAM>\n";
  return out;
}

// The codes of the document's commands, blank-separated ("PS FE LM PE").
inline std::string CommandCodes(const qvxml::Document& document) {
  std::string codes;
  const qvxml::Node root = document.DocumentElement();
  if (!root) return codes;
  for (const qvxml::Node command : root.ChildElements())
    codes += (codes.empty() ? "" : " ") + qvtext::Utf16ToUtf8(command.Name().View());
  return codes;
}

// The text of the first node the path selects; "(none)" when there is none.
inline std::string TextAt(const qvxml::Document& document, std::u16string_view xpath) {
  const qvxml::Node node = document.SelectSingleNode(xpath);
  return node ? qvtext::Utf16ToUtf8(node.Text().View()) : std::string("(none)");
}

struct AsciiRun {
  bool completed = false;
  qvxml::Document document;
  std::string commands;
  std::string listing;
  std::vector<std::string> messages;  // warnings in order, then the error, if any
  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
  int terminationChecks = 0;
};

template <class ReaderType>
class ReaderRunner {
 public:
  ReaderRunner() : reader_(output_) {
    // Puts the arguments into the texts, so that messages show them.
    locale_ = qvcom::MakeObject<qvtest::RecordingLocale>();
    output_.SetLocale(locale_.Get(), 0);
    trdBuildStandardRecordMap(map_);
    reader_.SetRecordMap(&map_);
    reader_.SetWriter(&writer_);
    reader_.versionText = u"3, 0";
  }

  // One pass over the bytes; the reader is left ready for the next.
  AsciiRun Read(std::string_view bytes, int stopAfterChecks = -1) {
    reader_.SetWriter(&writer_);
    AsciiRun run = Pass(bytes, stopAfterChecks);
    run.document = writer_.GetDocument();
    run.commands = CommandCodes(run.document);
    run.listing = Listing(run.document);
    return run;
  }

  // One pass into another writer (its document, if any, is the caller's to read).
  AsciiRun ReadInto(std::string_view bytes, trdXMLWriterBase& writer) {
    reader_.SetWriter(&writer);
    writer.Reset();
    return Pass(bytes, -1);
  }

  // One pass streamed into the engine; the run's calls are in its trace.
  AsciiRun Stream(std::string_view bytes, IQVLEngineProcessing* engine, int stopAfterChecks = -1) {
    trdStreamWriter stream;
    stream.SetEngine(engine);
    reader_.SetWriter(&stream);
    stream.Reset();
    return Pass(bytes, stopAfterChecks);
  }

  ReaderType& Reader() { return reader_; }
  CapturingOutput& Output() { return output_; }

 private:
  AsciiRun Pass(std::string_view bytes, int stopAfterChecks) {
    output_.Clear();
    output_.SetMessageCategory(utlInfoOutput::kCldataReadingError);
    output_.messages.clear();
    output_.progress.clear();
    output_.terminationChecks = 0;
    output_.stopAfterChecks = stopAfterChecks;
    writer_.Reset();
    AsciiRun run;
    try {
      reader_.ReadFile(bytes);
      run.completed = true;
    } catch (const utlReportedError& stop) {
      const std::string code = stop.FiledBy() == trdStreamWriter::kEngineStopped
                                   ? std::string("777")
                                   : std::to_string(output_.GetStoredCode());
      output_.messages.push_back("error " + code + " " + CapturingOutput::Escaped(output_.LastMsgText()));
    }
    reader_.ClearNamedValues();
    reader_.Reset();
    run.messages = output_.messages;
    run.progress = output_.progress;
    run.terminationChecks = output_.terminationChecks;
    return run;
  }

  qvcom::ComPtr<qvtest::RecordingLocale> locale_;
  trdRecordMap map_;
  CapturingOutput output_;
  trdXMLWriterDOM writer_;
  ReaderType reader_;
};

using AsciiRunner = ReaderRunner<trdCLDATAReaderAscii>;
using BinaryRunner = ReaderRunner<trdCLDATAReaderBin>;

}  // namespace trdtest
