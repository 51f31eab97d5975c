// Golden cases of block evaluation: each case of the table below sets up
// registers, formats and blocks, runs a command and must give exactly the
// text of its file testdata/golden/<case>.txt. The file shows the text with
// "\r", "\n" (followed by a line break) and "\\" for carriage return, line
// feed and backslash; a run that raised adds "== error <number>" and the
// reported text. A case may add further lines of its own (the redirect notes).
//
// After a reviewed change of the output, QV_ACCEPT_GOLDEN=1 rewrites the
// files from what the blocks now give.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/processing/blocks/testing/BlockEngine.h"
#include "engine/processing/blocks/testing/GoldenFile.h"
#include "engine/processing/blocks/testing/MillProgram.h"
#include "engine/processing/blocks/testing/ToolpathPreload.h"
#include "engine/processing/blocks/testing/TestBlocks.h"

namespace {

using qvtest::BlockEngine;
using qvtest::Decimals;
using qvtest::Modal;

// Parameters "px", "py", "ps" written as X, Y and S with three, three and
// one decimals, X and Y only when changed.
void AddWords(BlockEngine& e) {
  e.RealParameter(u"px", Modal(3), u"X");
  e.RealParameter(u"py", Modal(3), u"Y");
  e.RealParameter(u"ps", Decimals(1), u"S");
}

// Assigns a value; `unchanged` declares it already on the machine.
void Set(BlockEngine& e, const char16_t* id, double value, bool unchanged = false) {
  corRegBase& reg = *e.Register(id);
  reg.SetReal(value, reg.GetDecimals(), 0);
  // The mark is set after the assignment, so that it holds for the value just given.
  if (unchanged) reg.SetUpdated(1, 0);
}

// Overrides the word format's own rule for one item: 0 leaves the word out, 1 writes it, 2 writes
// it when changed, and 3 writes the prefix alone when unchanged.
corBlockItemFlags OutputToTape(int value) { return {-1, value, 0, 0}; }

struct GoldenCase {
  const char* name;
  std::function<utlBstring(BlockEngine&)> run;
};

// GoogleTest finds this by name and shows the case's name in its messages instead of the raw bytes
// of the struct.
void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

const GoldenCase kCases[] = {
    {"block_without_items", [](BlockEngine& e) { return e.Run(u"PS"); }},
    {"block_number_and_two_words",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       // Y is marked as unchanged, so it is flag 1 that lets it be written. The block runs twice
       // to cover X before and after its first output.
       Set(e, u"py", 2, true);
       e.Block(u"LM", {e.BlockNumber(), e.Param(u"px"), e.Param(u"py", OutputToTape(1))});
       utlBstring text = e.Command(u"LM");
       return text + e.Command(u"LM");
     }},
    {"section_without_trigger_left_out",
     [](BlockEngine& e) {
       AddWords(e);
       // Both words are written only on a change and both are unchanged, so nothing triggers the
       // line and the block number has no word to stand for.
       Set(e, u"px", 1.5, true);
       Set(e, u"py", 2, true);
       e.Block(u"LM", {e.BlockNumber(), e.Param(u"px"), e.Param(u"py")});
       return e.Command(u"LM");
     }},
    {"only_the_second_section_written",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5, true);
       Set(e, u"py", 2);
       // The second block number opens a second section. X is unchanged and Y is new, so the first
       // section has no trigger and the second has one.
       e.Block(u"LM", {e.BlockNumber(), e.Param(u"px"), e.BlockNumber(), e.Param(u"py")});
       return e.Command(u"LM");
     }},
    {"long_block_number_breaks_the_line",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       Set(e, u"py", 2);
       // Both words are new, so both sections are written and the break between them shows. The 1
       // sets the second block number apart from the plain one in the case before.
       e.Block(u"LM", {e.BlockNumber(), e.Param(u"px"), e.BlockNumber(1), e.Param(u"py")});
       return e.Command(u"LM");
     }},
    {"text_without_block_number_continues_the_line",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       // Neither block has a block number, so the X word has to follow G90 on the line that MM
       // left open.
       e.Block(u"MM", {e.Text(u"G90")});
       e.Block(u"LM", {e.Param(u"px")});
       utlBstring text = e.Run(u"MM");
       return text + e.Command(u"LM");
     }},
    {"word_separator_and_line_end",
     [](BlockEngine& e) {
       AddWords(e);
       e.shared.WordSeparator = u"";
       e.shared.LineEnd = u"*";
       Set(e, u"px", 1.5);
       Set(e, u"py", 2);
       // Four items in a row show how words are joined, and the asterisk shows where the line
       // ends.
       e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"px"), e.Param(u"py")});
       return e.Command(u"LM");
     }},
    {"links_to_written_and_unwritten_words",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       Set(e, u"py", 2, true);
       // A link with 1 wants the word written, one with 0 wants it left out. X is new, so G0 goes
       // with it and G1 does not; Y is unchanged, so "(no Y)" is the text that fits. G0 and G1
       // stand before the word they ask about, so they cannot be settled in item order. ps has no
       // word in this block.
       e.Block(u"LM", {e.BlockNumber(), e.Text(u"G0", 0, {{1, u"px"}}), e.Text(u"G1", 0, {{0, u"px"}}),
                       e.Param(u"px"), e.Param(u"py"), e.Text(u"(Y)", 0, {{1, u"py"}}),
                       e.Text(u"(no Y)", 0, {{0, u"py"}}), e.Text(u"(S)", 0, {{1, u"ps"}})});
       return e.Command(u"LM");
     }},
    {"prefix_alone_when_unchanged",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       Set(e, u"py", 2, true);
       // Y is unchanged and flag 3 gives kPrefixOnly, so its prefix appears without a value, while
       // the new X is written in full.
       e.Block(u"LM", {e.BlockNumber(), e.Param(u"px"), e.Param(u"py", OutputToTape(3))});
       return e.Command(u"LM");
     }},
    {"trimmed_line_starts",
     [](BlockEngine& e) {
       e.shared.TrimSpaces = 1;
       e.Block(u"PS", {e.Text(u"  G17"), e.BlockNumber(1), e.Text(u"   G90")});
       e.Block(u"PE", {e.Text(u"  M30"), e.BlockNumber(1), e.Text(u"   %")});
       // Trimming is on while both blocks are built, off while PE runs and on again for PS, so the
       // text shows the same kind of items under both settings.
       e.shared.TrimSpaces = 0;
       utlBstring text = e.Run(u"PE");
       e.shared.TrimSpaces = 1;
       text += e.Run(u"PS");
       return text;
     }},
    {"new_values_of_literals_and_parameters",
     [](BlockEngine& e) {
       AddWords(e);
       e.RealParameter(u"pt", Decimals(3), u"T");
       // Kind 1 brings a literal and kind 2 a register to read. S is written with one decimal and
       // T with three, so T shows how much of 12.54 the register ps still holds. ps comes first,
       // so that it has its value when pt takes it.
       e.Block(u"SS", {e.BlockNumber(), e.Param(u"ps", {}, {}, {nullptr, 1, u"12.54", nullptr}),
                       e.Param(u"pt", {}, {}, {nullptr, 2, u"ps", e.Register(u"ps")})});
       return e.Run(u"SS");
     }},
    {"nested_command_continues_the_line",
     [](BlockEngine& e) {
       e.Block(u"CO", {e.Text(u"M8")});
       // CO has no block number of its own, so M8 has to join the line that LT began.
       e.Block(u"LT", {e.BlockNumber(), e.Text(u"T1"), e.Text(u"M6"), e.Nested(u"CO")});
       return e.Run(u"LT");
     }},
    {"debug_listing_wraps_and_escapes",
     [](BlockEngine& e) {
       e.shared.ProcessingMode = 2;
       // The quote sits in the register's prefix and the other special characters in the text
       // item, so escaping is covered for both kinds of item.
       e.RealParameter(u"ps", Decimals(1), u"S\"");
       Set(e, u"ps", 1);
       e.Block(u"PC", {e.BlockNumber(), e.Text(u"(A<B & 'C'>)"), e.Param(u"ps")});
       utlBstring text = e.Run(u"PC", 1);
       return text + e.Run(u"PE", 1);
     }},
    {"redirect_notes_joined_by_an_empty_line",
     [](BlockEngine& e) {
       e.shared.ProcessingMode = 1;
       auto& arc = e.Install<qvtest::RedirectingBlock>(u"KC");
       arc.codes = u"CI_LM";
       arc.target = u"CI";
       arc.more = u"LM";
       e.Block(u"CI", {e.Text(u"G17")});
       e.Block(u"LM", {e.Text(u"G1")});
       utlBstring text = e.Run(u"KC");
       // The second run adds its notes to those of the first, which is what puts a joint between
       // them into the text.
       text += e.Run(u"KC");
       return text + u"\n-- notes\n" + e.blocks.RedirectNotes;
     }},
    {"rapid_move_continued_by_the_linear_move",
     [](BlockEngine& e) {
       e.Install<qvtest::SteppingMove>(u"BR").steps = 3;
       e.Install<qvtest::SteppingMove>(u"LM");
       e.Block(u"BR", {e.BlockNumber(), e.Text(u"G0")});
       e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1")});
       // BR alone is run, so a G1 in the text can come only from LM taking over BR's remaining
       // steps.
       return e.Run(u"BR", 1);
     }},
    {"cyclic_nesting",
     [](BlockEngine& e) {
       // This first definition makes sure that TP exists when the next one nests it in itself.
       // Followed without a check, such a block would never end.
       e.Block(u"TP", {e.Text(u"T")});
       e.Block(u"TP", {e.Nested(u"TP")});
       return e.Run(u"TP");
     }},
    {"three_axis_program",
     [](BlockEngine& e) {
       qvtest::MillProgram m(e);
       // The shared data holds just a pointer to this list, so it has to live until the program
       // ends. Its two tools match the two TP records below: the first looks ahead to tool 2, the
       // second is the last and finds its own number.
       qvtest::ToolpathPreload preload({1, 2});
       e.shared.ToolpathList = &preload.toolpaths;
       utlBstring nc = m.Run(u"PS", {{u"PG", 0, u"BRACKET"}, {u"OT", 0.01}, {u"RS", 5000}, {u"XF", 0}, {u"YF", 0},
                                     {u"ZF", 100}});
       // The toolpath's workplane: origin (100, 0, 0), axes those of the base.
       nc += m.Run(u"TP", {{u"TP", 0, u"ROUGH"}, {u"XO", 100}, {u"O1", 1}, {u"O5", 1}, {u"O9", 1}});
       nc += m.Run(u"LT", {{u"TN", 1}, {u"TL", 100}, {u"TD", 10}});
       nc += m.Run(u"MM", {{u"MM", 0, u"RAP"}});
       nc += m.Run(u"BR", {{u"X", 10}, {u"Y", 20}, {u"Z", 50}});
       nc += m.Run(u"MM", {{u"MM", 0, u"LIN"}, {u"F", 5000}});
       // Each record names only the coordinates that change, so this plunge happens at the X 10 Y
       // 20 of the rapid move.
       nc += m.Run(u"LM", {{u"Z", -5}});
       nc += m.Run(u"LM", {{u"X", 60}});
       // The move between WN and WF runs with the local workplane on. Its origin lies 100 away in
       // X, so the two coordinate systems cannot be mistaken for each other in the text.
       nc += m.Run(u"WN");
       nc += m.Run(u"LM", {{u"Y", 45.5}});
       nc += m.Run(u"WF");
       nc += m.Run(u"PC", {{u"PC", 0, u" (CHECK CLAMPS)"}});
       nc += m.Run(u"MM", {{u"MM", 0, u"RAP"}});
       nc += m.Run(u"BR", {{u"Z", 50}});
       nc += m.Run(u"TP", {{u"TP", 0, u"FINISH"}});
       nc += m.Run(u"LT", {{u"TN", 2}, {u"TL", 80}, {u"TD", 6}});
       nc += m.Run(u"PE");
       return nc;
     }},
    {"cyclic_links",
     [](BlockEngine& e) {
       AddWords(e);
       Set(e, u"px", 1.5);
       Set(e, u"py", 2);
       // X waits for Y and Y waits for X, so neither can settle first. Both values are new, so it
       // is the links alone that stand in the way of writing them.
       e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"px", {}, {{1, u"py"}}),
                       e.Param(u"py", {}, {{1, u"px"}})});
       return e.Command(u"LM");
     }},
};

// Every case gets its own engine, so no register or block carries over. The engine lives outside
// the run, so what it reported can still be read after the run has thrown.
std::string GoldenText(const GoldenCase& golden) {
  BlockEngine engine;
  return qvtest::GoldenTextOf(engine, [&] { return golden.run(engine); });
}

class BlockGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(BlockGolden, GivesTheExpectedText) {
  qvtest::ExpectGoldenFile(GetParam().name, GoldenText(GetParam()));
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
