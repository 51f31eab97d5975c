#pragma once
// Golden cases of block output, each a folder testdata/golden/<suite>/<case>
// with its input, case.txt, beside the text it must give, expected.txt (see
// GoldenFile.h for how that text shows the NC text).
//
// case.txt: lines starting with '#' say what the case shows; every other
// non-blank line is one statement, its words separated by blanks; a word in
// double quotes may hold blanks, and \" and \\ in it stand for a quote and a
// backslash. Statements run in order on a fresh engine, and the texts of
// the commands run are joined:
//
//   setting <name> <value>      a setting of the shared state (kSettings)
//   real <id> modal|decimals <places> [<prefix>]
//                               a real parameter of the option file, bound to
//                               a format of that many decimals (modal: written
//                               only when changed)
//   set <id> <value> [unchanged]
//                               a register's value; `unchanged` declares it
//                               already on the machine
//   block <code> <item>...      appends items to the code's block:
//                               N, N1 (a long block number), text "<text>",
//                               param <id>, nested <code>; after an item:
//                               if <id> / unless <id> (a link to whether that
//                               register's word is written), tape <value>
//                               (its output-to-tape flag), new "<literal>" or
//                               new-from <id> (its new value)
//   run <code> [html]           the block's text (html: the debug division)
//   command <code>              the command's hook, then its text
// A suite adds statements of its own (golden_test.cpp, commandGolden_test.cpp).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/GoldenFile.h"

namespace qvtest {

struct GoldenWord {
  std::u16string text;
  bool quoted = false;
};
using GoldenWords = std::vector<GoldenWord>;

// The statements of a case file, each as its words.
inline std::vector<GoldenWords> ReadGoldenStatements(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<GoldenWords> statements;
  std::string line;
  while (std::getline(in, line)) {
    const std::u16string text = utlBstring::FromUtf8(line);
    GoldenWords words;
    std::size_t at = 0;
    while (at < text.size()) {
      if (text[at] == u' ') {
        ++at;
        continue;
      }
      GoldenWord word;
      if (text[at] == u'"') {
        word.quoted = true;
        for (++at; at < text.size() && text[at] != u'"'; ++at) {
          if (text[at] == u'\\' && at + 1 < text.size()) ++at;
          word.text += text[at];
        }
        if (at == text.size()) throw std::runtime_error("unclosed quote in " + file.string() + ": " + line);
        ++at;
      } else {
        while (at < text.size() && text[at] != u' ') word.text += text[at++];
      }
      words.push_back(std::move(word));
    }
    if (!words.empty() && words[0].text[0] != u'#') statements.push_back(std::move(words));
  }
  return statements;
}

inline std::string Narrow(const std::u16string& text) { return utlBstring(text).ToUtf8(); }

inline double GoldenNumber(const GoldenWord& word) {
  const std::string text = Narrow(word.text);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end) throw std::runtime_error("not a number: " + text);
  return value;
}

// Runs the statements on an engine of the suite; `more` holds the suite's own.
template <class Engine>
class GoldenRunner {
 public:
  using Statement = std::function<void(Engine&, const GoldenWords&, utlBstring&)>;

  explicit GoldenRunner(std::map<std::u16string, Statement> more = {}) : statements_(std::move(more)) {
    Add(u"setting", [](Engine& e, const GoldenWords& w, utlBstring&) { Setting(e.shared, w.at(1), w.at(2)); });
    Add(u"real", [](Engine& e, const GoldenWords& w, utlBstring&) {
      const int places = static_cast<int>(GoldenNumber(w.at(3)));
      const FormatFields format = w.at(2).text == u"modal" ? Modal(places) : Decimals(places);
      e.RealParameter(w.at(1).text.c_str(), format, w.size() > 4 ? w[4].text.c_str() : u"");
    });
    Add(u"set", [](Engine& e, const GoldenWords& w, utlBstring&) {
      corRegBase& reg = *e.Register(w.at(1).text.c_str());
      reg.SetReal(GoldenNumber(w.at(2)), reg.GetDecimals(), 0);
      if (w.size() > 3 && w[3].text == u"unchanged") reg.SetUpdated(1, 0);
    });
    Add(u"block", [](Engine& e, const GoldenWords& w, utlBstring&) { AddItems(e, w); });
    Add(u"run", [](Engine& e, const GoldenWords& w, utlBstring& text) {
      text += e.Run(w.at(1).text.c_str(), w.size() > 2 && w[2].text == u"html" ? 1 : 0);
    });
    Add(u"command", [](Engine& e, const GoldenWords& w, utlBstring& text) { text += e.Command(w.at(1).text.c_str()); });
  }

  // The text the case gives, or the error it raised (GoldenFile.h).
  std::string Run(Engine& engine, const std::filesystem::path& caseFile) const {
    const std::vector<GoldenWords> statements = ReadGoldenStatements(caseFile);
    return GoldenTextOf(engine, [&] {
      utlBstring text;
      for (const GoldenWords& words : statements) {
        const auto statement = statements_.find(words[0].text);
        if (statement == statements_.end()) throw std::runtime_error("unknown statement " + Narrow(words[0].text));
        statement->second(engine, words, text);
      }
      return text;
    });
  }

 private:
  void Add(const char16_t* name, Statement statement) { statements_.emplace(name, std::move(statement)); }

  template <auto member>
  static void Set(corSharedData& shared, int number) {
    using Value = std::remove_cvref_t<decltype(shared.*member)>;
    if constexpr (std::is_same_v<Value, bool>) shared.*member = number != 0;
    else
      shared.*member = static_cast<Value>(number);
  }

  static void Setting(corSharedData& shared, const GoldenWord& name, const GoldenWord& value) {
    static const std::map<std::u16string, utlBstring corSharedData::*> texts = {
        {u"WordSeparator", &corSharedData::WordSeparator}, {u"LineEnd", &corSharedData::LineEnd}};
    // Each setting takes the number as the option file gives it: a flag is
    // set by any number but 0, a mode by its number.
    using SetNumber = void (*)(corSharedData&, int);
    static const std::map<std::u16string, SetNumber> numbers = {
        {u"TrimSpaces", Set<&corSharedData::TrimSpaces>},
        {u"ProcessingMode", Set<&corSharedData::ProcessingMode>},
        {u"QuadrantMode", Set<&corSharedData::QuadrantMode>},
        {u"LinearizeXY", Set<&corSharedData::LinearizeXY>},
        {u"LinearizationSource", Set<&corSharedData::LinearizationSource>},
        {u"DrillClearPlaneOrigin", Set<&corSharedData::DrillClearPlaneOrigin>},
        {u"DrillClearPlaneNegative", Set<&corSharedData::DrillClearPlaneNegative>},
        {u"DrillTotalDepthOrigin", Set<&corSharedData::DrillTotalDepthOrigin>},
        {u"DrillTotalDepthNegative", Set<&corSharedData::DrillTotalDepthNegative>},
        {u"DrillPeckDepthNegative", Set<&corSharedData::DrillPeckDepthNegative>},
    };
    if (const auto text = texts.find(name.text); text != texts.end()) shared.*(text->second) = value.text;
    else if (const auto number = numbers.find(name.text); number != numbers.end())
      number->second(shared, static_cast<int>(GoldenNumber(value)));
    else
      throw std::runtime_error("unknown setting " + Narrow(name.text));
  }

  // One item of a block statement with what follows it.
  struct ItemSpec {
    std::u16string kind, argument;
    std::vector<std::pair<int, std::u16string>> links = {};
    corBlockItemFlags flags{};
    corBlockItemNewVal newValue{};
  };

  static void AddItems(Engine& e, const GoldenWords& w) {
    std::vector<ItemSpec> specs;
    for (std::size_t k = 2; k < w.size(); ++k) {
      const std::u16string& word = w[k].text;
      if (word == u"N" || word == u"N1") {
        specs.push_back({word, {}});
      } else if (word == u"text" || word == u"param" || word == u"nested") {
        specs.push_back({word, w.at(++k).text});
      } else if (specs.empty()) {
        throw std::runtime_error("a modifier before any item: " + Narrow(word));
      } else if (word == u"if" || word == u"unless") {
        specs.back().links.emplace_back(word == u"if" ? 1 : 0, w.at(++k).text);
      } else if (word == u"tape") {
        specs.back().flags = {-1, static_cast<int>(GoldenNumber(w.at(++k))), 0, 0};
      } else if (word == u"new") {
        specs.back().newValue = corBlockItemNewVal(nullptr, 1, w.at(++k).text, nullptr);
      } else if (word == u"new-from") {
        const std::u16string& source = w.at(++k).text;
        specs.back().newValue = corBlockItemNewVal(nullptr, 2, source, e.Register(source.c_str()));
      } else {
        throw std::runtime_error("unknown block item " + Narrow(word));
      }
    }
    corBlockBase& block = e.Block(w.at(1).text.c_str(), {});
    for (const ItemSpec& spec : specs) block.AddItem(MakeItem(e, spec));
  }

  static utlSmartPtr<corBlockItemBase> MakeItem(Engine& e, const ItemSpec& spec) {
    if (spec.kind == u"N") return e.BlockNumber();
    if (spec.kind == u"N1") return e.BlockNumber(1);
    if (spec.kind == u"nested") return e.Nested(spec.argument.c_str());
    std::vector<Link> links;
    for (const auto& [sign, id] : spec.links) links.push_back({sign, id.c_str()});
    if (spec.kind == u"text") return e.LinkedText(spec.argument.c_str(), 0, links);
    return e.LinkedParam(spec.argument.c_str(), spec.flags, links, spec.newValue);
  }

  std::map<std::u16string, Statement> statements_;
};

// The case folders of a suite, testdata/golden/<suite>, by name.
inline std::vector<std::string> GoldenCaseNames(const std::string& suite) {
  std::vector<std::string> names;
  const std::filesystem::path folder = std::filesystem::path(QV_TEST_DATA_DIR) / "golden" / suite;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qvtest
