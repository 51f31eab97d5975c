#pragma once
// Two-letter literals of command codes in the product's sources. A command
// code is named by its constant (`corCode::kLinearMove`), never spelled
// where the product writes or compares a code: there a literal is a copy
// of the catalogue that no rename or check reaches. A code goes where the
// code names it one: a parameter named `code`, `target` or `...Code` (a
// call's argument), or a variable, member or array of that name (given or
// compared with `=`, `==`, `!=`). Elsewhere two letters are a register,
// parameter or label name, a message's argument or text of the option
// file, and stay as they are.
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qvcode {

struct Literal {
  std::size_t begin = 0;  // at its prefix (u, u8, U, L), if any
  std::size_t end = 0;    // after its closing quote and any suffix (sv)
  std::string text;       // between the quotes, as written
};

// A source with its comments blanked (line breaks kept) and its string
// literals listed; the text of the literals stays in place.
struct Source {
  std::string blank;
  std::vector<Literal> literals;
};
Source ReadSource(std::string_view text);

// Which arguments of the functions the sources declare take a command code,
// by function name and argument index. A name declared anywhere with any
// other parameter at that index takes no code there: the call could be
// either.
class CodeParameters {
 public:
  void Add(const Source& source);
  bool TakesCode(const std::string& function, std::size_t index) const;

 private:
  std::map<std::string, std::set<std::size_t>> code_, other_;
};

// Each literal of two capital letters that stands where a command code
// goes, as "<line>: \"XX\" (<where>)".
std::vector<std::string> CodeLiteralsIn(const Source& source, const CodeParameters& parameters);

// The product's C and C++ sources under `root`, as paths from it: tests,
// test helpers, benchmarks, fuzz targets and test data left out, and the
// catalogue, whose table spells every code once.
std::vector<std::string> ProductSources(const std::filesystem::path& root);

}  // namespace qvcode
