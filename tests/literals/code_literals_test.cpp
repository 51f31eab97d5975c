// No command code is spelled as a literal where the product writes or
// compares a code: there it is the catalogue's constant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/literals/CodeLiterals.h"

namespace {

const std::filesystem::path kRoot = QV_SOURCE_DIR;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The declarations the cases call: a code parameter, a name parameter, and
// one function name declared both ways.
const char* const kDeclarations = R"(
  void StartCommand(std::u16string_view code);
  HRESULT AddReal(std::u16string_view name, double value, std::u16string_view target);
  void WriteWorkplane(const matWorkplane3D& workplane, const Names& names, std::u16string_view target);
  corRegBase* GetRegister(const utlBstring& id);
  utlSmartPtr<corBlockBase>& Find(std::u16string_view code);
  corRegBase* Find(std::u16string_view id) const;
  void Error(int level, int number, const char16_t* text, const char16_t* argument = nullptr);
)";

TEST(CodeLiterals, ACodeIsFoundWhereTheCodeNamesOne) {
  qvcode::CodeParameters parameters;
  parameters.Add(qvcode::ReadSource(kDeclarations));
  struct Case {
    const char* line;
    const char* found;  // "" for none
  };
  const Case cases[] = {
      // Given to or compared with a name that holds a code.
      {R"(moveCode = u"RM"sv;)", R"(1: "RM" (given to moveCode))"},
      {R"(case kMotionCircle: moveCode = u"CM"sv; break;)", R"(1: "CM" (given to moveCode))"},
      {R"(if (code == u"PS") {)", R"(1: "PS" (compared with code))"},
      {R"(return name == "TP" || code != "LT";)", R"(1: "LT" (compared with code))"},
      {R"(if (u"PE" == node.code) {)", R"(1: "PE" (compared with code))"},
      {R"(record->element = u"FE";)", R"(1: "FE" (given to element))"},
      {R"(const std::u16string_view targets[2] = {{}, u"PS"};)", R"(1: "PS" (an element of targets))"},
      // A call's argument where its parameter is a code, a ternary's branch too.
      {R"(StartCommand(multiAxis ? u"MN" : u"MF");)",
       R"(1: "MN" (argument 1 of StartCommand); 1: "MF" (argument 1 of StartCommand))"},
      {R"(writer->AddReal(u"OT", value, u"TP");)", R"(1: "TP" (argument 3 of AddReal))"},
      {R"(WriteWorkplane(plane, kNames, started ? u"TP" : u"");)", R"(1: "TP" (argument 3 of WriteWorkplane))"},
      // Two letters that are no code: names, labels, messages, texts.
      {R"(writer->AddReal(u"OT", value, {});)", ""},
      {R"(registers.GetRegister(u"MM")->GetString(0) == u"ON";)", ""},
      {R"(Error(0, 12, u"'%br(%1)%' has generated an output string.", u"TI");)", ""},
      {R"(for (const char16_t* code : {u"HT", u"FC"}) Clear(code);)", ""},
      {R"({u"MM", u"LIN RAP CW CCW SPL CYC", u"LIN"},)", ""},
      {R"(if (root == u"CR") return sub;)", ""},
      {R"(codes += u"WF_";)", ""},         // not two letters
      {R"(moveCode = u"Lm";)", ""},        // not two capitals
      {R"(Find(u"LM");)", ""},             // a code or a register id: either Find
      {R"(// moveCode = u"RM";)", ""},     // a comment
      {R"(/* code == "PS" */)", ""},       //
      {R"(Text("code == \"PS\"");)", ""},  // inside a text
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = qvcode::CodeLiteralsIn(qvcode::ReadSource(c.line), parameters);
    std::string all;
    for (const std::string& f : found) all += (all.empty() ? "" : "; ") + f;
    EXPECT_EQ(all, c.found) << c.line;
  }
}

TEST(CodeLiterals, TheLineOfEachFindingCountsTheSourcesLines) {
  qvcode::CodeParameters parameters;
  const std::string text =
      "/* a comment\n   of two lines */\nint digits = 1'000;\nchar quote = '\"';\n"
      "auto raw = R\"(code = \"RM\")\";\ncode = u\"LM\";\n";
  EXPECT_EQ(qvcode::CodeLiteralsIn(qvcode::ReadSource(text), parameters),
            std::vector<std::string>{R"(6: "LM" (given to code))"});
}

TEST(CodeLiterals, TheProductWritesEveryCodeByItsConstant) {
  std::vector<std::pair<std::string, qvcode::Source>> sources;
  qvcode::CodeParameters parameters;
  for (const std::string& path : qvcode::ProductSources(kRoot)) {
    sources.emplace_back(path, qvcode::ReadSource(Read(kRoot / path)));
    parameters.Add(sources.back().second);
  }
  ASSERT_GT(sources.size(), 100u);
  // The parameters the product declares for codes are found.
  EXPECT_TRUE(parameters.TakesCode("StartCommand", 0));
  EXPECT_TRUE(parameters.TakesCode("AddReal", 2));
  EXPECT_FALSE(parameters.TakesCode("AddReal", 0));
  std::string listed;
  for (const auto& [path, source] : sources)
    for (const std::string& finding : qvcode::CodeLiteralsIn(source, parameters))
      listed += "\n  " + path + ":" + finding;
  EXPECT_TRUE(listed.empty()) << "Command codes spelled as literals; use their corCode constants:" << listed;
}

}  // namespace
