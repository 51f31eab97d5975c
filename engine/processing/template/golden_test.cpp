// Golden cases of block evaluation: each folder of testdata/golden/blocks
// sets up registers, formats and blocks and runs commands as its case.txt
// says, and must give exactly the text of its expected.txt (the statements
// and the file's form: testing/GoldenCase.h). Statements of this suite:
//
//   install redirect <code> <codes> <target> <more>
//                               a block that runs <codes> in place of its own
//                               code, with a redirect note naming the others
//   install stepping <code> [<steps>]
//                               a move of that many NC blocks (1)
//   notes                       the redirect notes, after "-- notes"
//   mill                        the templates of a small 3-axis mill
//                               (testing/MillProgram.h)
//   preload <tool>...           one toolpath record per tool number
//   do <code> [<id> <value>]... the command with its parameters stored first
//                               (a quoted value is a text)
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// expected files from what the blocks now give.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/GoldenCase.h"
#include "engine/processing/testing/MillProgram.h"
#include "engine/processing/testing/TestBlocks.h"
#include "engine/processing/testing/ToolpathPreload.h"

namespace {

using qvtest::GoldenNumber;
using qvtest::GoldenWords;

struct CaseEngine : qvtest::BlockEngine {
  std::optional<qvtest::MillProgram> mill;
  std::optional<qvtest::ToolpathPreload> preload;
};

using Runner = qvtest::GoldenRunner<CaseEngine>;

const Runner& Statements() {
  static const Runner runner({
      {u"install",
       [](CaseEngine& e, const GoldenWords& w, utlBstring&) {
         const char16_t* code = w.at(2).text.c_str();
         if (w.at(1).text == u"redirect") {
           auto& block = e.Install<qvtest::RedirectingBlock>(code);
           block.codes = w.at(3).text;
           block.target = w.at(4).text;
           block.more = w.at(5).text;
         } else if (w.at(1).text == u"stepping") {
           e.Install<qvtest::SteppingMove>(code).steps = w.size() > 3 ? static_cast<int>(GoldenNumber(w[3])) : 1;
         } else {
           throw std::runtime_error("unknown test block " + qvtest::Narrow(w.at(1).text));
         }
       }},
      {u"notes",
       [](CaseEngine& e, const GoldenWords&, utlBstring& text) { text += u"\n-- notes\n" + e.blocks.RedirectNotes; }},
      {u"mill", [](CaseEngine& e, const GoldenWords&, utlBstring&) { e.mill.emplace(e); }},
      {u"preload",
       [](CaseEngine& e, const GoldenWords& w, utlBstring&) {
         e.preload.emplace(std::initializer_list<double>{});
         for (std::size_t k = 1; k < w.size(); ++k) {
           corPreloadInfo record;
           record.AddValue(u"TN", qvcom::Variant(GoldenNumber(w[k])));
           e.preload->toolpaths.Add(record);
         }
         e.shared.ToolpathList = &e.preload->toolpaths;
       }},
      {u"do",
       [](CaseEngine& e, const GoldenWords& w, utlBstring& text) {
         if (!e.mill) throw std::runtime_error("do before mill");
         for (std::size_t k = 2; k + 1 < w.size(); k += 2) {
           corRegBase& reg = *e.Register(w[k].text.c_str());
           if (w[k + 1].quoted) reg.SetString(w[k + 1].text);
           else
             reg.SetReal(GoldenNumber(w[k + 1]), reg.GetDecimals(), 0);
         }
         text += e.Command(w.at(1).text.c_str());
       }},
  });
  return runner;
}

class BlockGolden : public testing::TestWithParam<std::string> {};

TEST_P(BlockGolden, GivesTheExpectedText) {
  const std::filesystem::path folder = std::filesystem::path(QV_TEST_DATA_DIR) / "golden" / "blocks" / GetParam();
  CaseEngine engine;
  qvtest::ExpectGoldenFile(folder / "expected.txt", Statements().Run(engine, folder / "case.txt"));
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockGolden, testing::ValuesIn(qvtest::GoldenCaseNames("blocks")),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
