// Every code name and path that the documents (README.md, ARCHITECTURE.md,
// the example machines' and qvlBatch's manuals) cite in backticks exists in
// the tree, so that a rename or a move takes the documents along.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/documents/DocumentNames.h"

namespace {

const std::filesystem::path kRoot = QV_SOURCE_DIR;

// Spans that read as code names but name something outside the tree: keys,
// messages and shell words are read as no code name already (see the table
// below); what is left here is named by the system, not by our code.
const std::set<std::string> kAllowed = {
    "libOSMesa",  // the off-screen GL library the preview renders with
};

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DocumentNames, SpansAreReadAsCodeNamesPathsOrNeither) {
  struct Case {
    const char* span;
    std::vector<std::string> names;
    bool path;
  };
  const Case cases[] = {
      {"corBlockBase", {"corBlockBase"}, false},
      {"QV_SANITIZE", {"QV_SANITIZE"}, false},
      {"qvtext::PathToBytes", {"qvtext", "PathToBytes"}, false},
      {"Break()", {"Break"}, false},
      {"IQVLEngineNumbers::AddRealParam", {"IQVLEngineNumbers", "AddRealParam"}, false},
      // An NC word, a key, a message, a command line: no code names.
      {"G43 H<n>", {}, false},
      {"EY", {}, false},
      {"Hello", {}, false},
      {"GOTO/10,20,5", {}, false},
      {"-performance:dom", {}, false},
      {"engine/processing/commands", {}, true},
      {"tools/build.sh", {}, true},
      {"*/fuzz/*_fuzz.cpp", {}, false},
      {"<output>.err", {}, false},
      {"/dev/null", {}, false},
      {"$TMPDIR/qv-batch-bench", {}, false},
      // Paths of the installation and the build are not the tree's.
      {"sys/ocx", {}, false},
      {"build/tests/engine_fed_bench", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvdoc::CodeNamesOf(c.span), c.names) << c.span;
    EXPECT_EQ(qvdoc::IsTreePath(c.span, kRoot), c.path) << c.span;
  }
}

TEST(DocumentNames, ANameOrPathTheTreeLacksIsMissing) {
  std::set<std::string> identifiers;
  qvdoc::CollectIdentifiers("class corBlockBase { void DoAction(); };", identifiers);
  const std::string document =
      "Derive from `corBlockBase` and replace `DoAction` in `engine/processing/commands`.\n"
      "The renamed `corBlockGone` and the moved `engine/processing/gone.cpp` are stale;\n"
      "`corBlockGone::DoAction` too. A key `EY` and `ASAN_OPTIONS` are no code.\n"
      "```\nnot read: `corInsideAFence`\n```\n";
  EXPECT_EQ(qvdoc::MissingNames(document, identifiers, kRoot, {"ASAN_OPTIONS"}),
            (std::vector<std::string>{"corBlockGone", "engine/processing/gone.cpp", "corBlockGone::DoAction"}));
}

TEST(DocumentNames, EveryCitedNameExistsInTheTree) {
  const std::set<std::string> identifiers = qvdoc::TreeIdentifiers(kRoot);
  for (const char* document : {"README.md", "ARCHITECTURE.md", "examples/README.md", "batch/README.md"}) {
    ASSERT_TRUE(std::filesystem::is_regular_file(kRoot / document)) << document;
    const std::vector<std::string> missing = qvdoc::MissingNames(Read(kRoot / document), identifiers, kRoot, kAllowed);
    std::string listed;
    for (const std::string& name : missing) listed += "\n  `" + name + "`";
    EXPECT_TRUE(missing.empty()) << document << " cites names the tree lacks:" << listed;
  }
}

}  // namespace
