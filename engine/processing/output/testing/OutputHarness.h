#pragma once
// Test support of the output writer: block texts given per command code in
// place of the block map, and an output writer wired to real registers, a
// recording message output and a fresh folder for its files.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "compat/testing/temp_folder.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/output/corBlockRunner.h"
#include "engine/processing/output/corOutputWriter.h"

namespace qvtest {

// Gives each command the text set for its code (empty when none) and
// wraps it as the block map does for the listing. While a block runs it
// stands on the nesting stack, and `during` (when set) runs.
class ScriptedBlocks : public corBlockRunner {
 public:
  struct Call {
    utlBstring id;
    int wrap;
    int advanced;
  };

  explicit ScriptedBlocks(corInfoOutput& info) : info_(info) {}

  void RunBlock(const utlBstring& id, utlBstring& text, int wrap, int advanced) override {
    calls.push_back({id, wrap, advanced});
    const bool pushed = info_.PushCommand(id, advanced) == 0;
    if (during) during(id);
    if (pushed) info_.PopCommand();
    const auto found = texts.find(id);
    const utlBstring body = found == texts.end() ? utlBstring() : found->second;
    if (!wrap || body.empty()) text = body;
    else
      text = u"<div blockCode=\"" + id + u"\"><pre>" + body + u"</pre></div>";
  }

  std::map<utlBstring, utlBstring> texts;
  std::vector<Call> calls;
  std::function<void(const utlBstring& id)> during;

 private:
  corInfoOutput& info_;
};

class OutputHarness {
 public:
  enum Mode : int { kNormal = 0, kPreview = 1, kDebug = 2 };

  explicit OutputHarness(int mode = kNormal) { shared.ProcessingMode = static_cast<corProcessingMode>(mode); }

  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }
  // Names the output file inside the harness's folder.
  void SetFile(const std::string& name) { output.SetFileName(utlBstring::FromUtf8(Path(name).string())); }

  // One command per text, as a processor gives them: Open, then for each
  // command WriteCommand and FlushOutput; Close when asked.
  void Write(const std::vector<std::u16string>& texts, bool close = true) {
    output.Open();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const utlBstring code = u"C" + utlBstring::FromInt(static_cast<int>(i));
      blocks.texts[code] = texts[i];
      output.WriteCommand(code);
      output.FlushOutput();
    }
    if (close) output.Close();
  }

  // The file a run writes before it takes the name `name` of the
  // harness's folder: the one file beside it whose name begins with
  // `name` and a dot; empty when there is none.
  std::filesystem::path FileBeingWritten(const std::string& name) const {
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      const std::string entryName = entry.path().filename().string();
      if (entryName.rfind(name + ".", 0) != 0) continue;
      EXPECT_TRUE(found.empty()) << entryName;
      found = entry.path();
    }
    return found;
  }

  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  qvtest::TempFolder folder;
  corSharedData shared;
  RecordingOutputOf<corInfoOutput> info;
  corRegisterMap registers{&shared, &info};
  ScriptedBlocks blocks{info};
  corOutputWriter output{&registers, &blocks, &shared, &info};
};

}  // namespace qvtest
