/*
 * Finds two-capital string literals that stand where a command code goes, using regular
 * expressions and bracket counting instead of a parser. ReadSource blanks the comments and records
 * the string literals, and CodeParameters::Add learns from declarations which argument positions
 * hold a code. CodeLiteralsIn then puts the candidates to CodePlace, which uses PlaceAt to see
 * what surrounds them. Add must have seen the declarations before CodeLiteralsIn runs, since a
 * call to a function it does not know goes unreported.
 */
#include "tests/literals/CodeLiterals.h"

#include <algorithm>
#include <regex>

namespace qvcode {
namespace {

// The cast matters: std::isalnum is undefined for a negative char, which a byte outside ASCII can
// be.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A name that holds a command code by the code's own naming.
bool IsCodeName(std::string_view name) {
  // The whole name must match: `code` and `targetCode` do, `codes` and `targetName` do not.
  static const std::regex kCodeName("\\w*[cC]ode|target|targets|element");
  return std::regex_match(name.begin(), name.end(), kCodeName);
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The name that ends `text` (before trailing blanks), "" for none.
std::string LastName(std::string_view text) {
  text = Trim(text);
  std::size_t start = text.size();
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  // Only the last part of a qualified or member name is returned: `a->code` gives `code`. A text
  // that ends in a bracket gives "".
  return std::string(text.substr(start));
}

// `text` without a ternary's head at its end (`cond ? ` or `cond ? "XX" : `):
// a branch stands where the whole expression stands.
std::string WithoutTernaryHead(std::string_view text) {
  // In `x = flag ? "AA" : "BB"` the text before the second literal shrinks from `x = flag ? "AA"
  // :` to `x =`, so both branches count as given to `x`.
  static const std::regex kHead("[!\\w.>\\-]+\\s*\\?\\s*(?:(?:u8|u|U|L)?\"[^\"]*\"(?:sv)?\\s*:\\s*)?$");
  const std::string s(Trim(text));
  return std::string(Trim(std::regex_replace(s, kHead, "")));
}

// Splits at the commas outside brackets.
std::vector<std::string_view> TopLevelParts(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Angle brackets count as well, so the comma in `std::map<int, int> m` does not split the
    // parameter.
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Where a literal stands: in a call (the function and the argument's index),
// in an initialiser (the name it initialises), or in a statement; `prefix`
// is what stands before it in its argument, element or statement.
struct Place {
  // kNone, the default, means that the literal stands where no code is looked for, such as in a
  // subscript.
  enum Kind { kCall, kInitialiser, kStatement, kNone } kind = kNone;
  std::string name;
  std::size_t index = 0;
  std::string prefix;
};

// Walks backwards from `at` to the nearest bracket still open, or to a semicolon outside nested
// brackets. Closing brackets raise `depth` and their openers lower it again, so commas inside
// finished calls are not counted. In `f(a, g(b, c), "XX")` two commas are counted, which makes the
// literal argument index 2 of `f`.
Place PlaceAt(const std::string& text, std::size_t at) {
  int depth = 0;
  std::size_t commas = 0;
  std::size_t segment = at;  // where the literal's own argument or element starts
  for (std::size_t i = at; i-- > 0;) {
    const char c = text[i];
    if (c == ')' || c == ']' || c == '}') {
      ++depth;
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth > 0) {
        --depth;
        continue;
      }
      // The first argument starts right after the bracket, a later one after the comma nearest to
      // the literal.
      const std::string prefix = text.substr(commas > 0 ? segment : i + 1, at - (commas > 0 ? segment : i + 1));
      if (c == '[') return {};
      if (c == '(') return {Place::kCall, LastName(std::string_view(text).substr(0, i)), commas, prefix};
      const std::string_view before = Trim(std::string_view(text).substr(0, i));
      if (before.ends_with('(') || before.ends_with(',')) {
        // A braced argument stands where the braces stand.
        if (!WithoutTernaryHead(prefix).empty()) return {};
        // Asking again from the brace gives every element the place of the braced list: in `f(a,
        // {"XX", "YY"})` both literals are argument index 1 of `f`.
        return PlaceAt(text, i);
      }
      if (before.ends_with('=') && !before.ends_with("==")) {
        std::string_view declarator = Trim(before.substr(0, before.size() - 1));
        // Drops the array bounds, so that `targets[2] = {` yields the name `targets`.
        if (declarator.ends_with(']')) declarator = declarator.substr(0, declarator.rfind('['));
        return {Place::kInitialiser, LastName(declarator), commas, prefix};
      }
      return {Place::kStatement, "", 0, text.substr(i + 1, at - i - 1)};
    } else if (depth == 0 && c == ',') {
      if (commas == 0) segment = i + 1;
      ++commas;
    } else if (depth == 0 && c == ';') {
      return {Place::kStatement, "", 0, text.substr(i + 1, at - i - 1)};
    }
  }
  return {Place::kStatement, "", 0, text.substr(0, at)};
}

// Why a literal stands where a code goes; "" when it does not.
std::string CodePlace(const Source& source, const Literal& literal, const CodeParameters& parameters) {
  // Offsets of literals fit `blank` because blanking keeps the text's length.
  const Place place = PlaceAt(source.blank, literal.begin);
  if (place.kind == Place::kNone) return {};
  const std::string prefix = WithoutTernaryHead(place.prefix);
  // Given to, or compared with, a name that holds a code.
  static const std::regex kGivenTo("(\\w+)\\s*(?:\\[[^\\]]*\\])?\\s*(==|!=|=)$");
  std::smatch given;
  // The name decides before the kind of place does, so a comparison inside a call's argument is
  // found too.
  if (std::regex_search(prefix, given, kGivenTo) && IsCodeName(given[1].str()))
    return (given[2] == "=" ? "given to " : "compared with ") + given[1].str();
  // Skips the objects in front of a member: in `"XX" == block->code` the captured name is `code`.
  static const std::regex kComparedWith("^\\s*(?:==|!=)\\s*(?:\\w+(?:\\.|->))*(\\w+)");
  std::smatch compared;
  const std::string after = source.blank.substr(literal.end, 80);
  if (std::regex_search(after, compared, kComparedWith) && IsCodeName(compared[1].str()))
    return "compared with " + compared[1].str();
  // From here on the literal must be the whole argument or element. Something like `f(x + "XX")`
  // or `return "XX"` ends here.
  if (!prefix.empty()) return {};
  if (place.kind == Place::kCall && parameters.TakesCode(place.name, place.index))
    return "argument " + std::to_string(place.index + 1) + " of " + place.name;
  if (place.kind == Place::kInitialiser && IsCodeName(place.name)) return "an element of " + place.name;
  return {};
}

}  // namespace

// Comments become spaces of the same length and newlines stay, so offsets and line numbers hold
// for the original text. Literals are left in `blank`, and skipping over them keeps a `//` inside
// a string from being taken for a comment.
Source ReadSource(std::string_view text) {
  Source source{std::string(text), {}};
  std::string& blank = source.blank;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (text.substr(i, 2) == "//") {
      const std::size_t end = std::min(text.find('\n', i), n);
      std::fill(blank.begin() + static_cast<std::ptrdiff_t>(i), blank.begin() + static_cast<std::ptrdiff_t>(end), ' ');
      i = end;
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t close = text.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? n : close + 2;
      for (std::size_t k = i; k < end; ++k)
        if (blank[k] != '\n') blank[k] = ' ';
      i = end;
    } else if (text[i] == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !IsWordChar(text[i - 1]) || text[i - 1] == 'u' || text[i - 1] == '8')) {
      // A raw literal: no escapes, ended by its own delimiter.
      const std::size_t open = text.find('(', i);
      if (open == std::string_view::npos) break;
      const std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
      const std::size_t end = text.find(close, open);
      // Raw literals are stepped over but not recorded, so they are not candidates.
      i = end == std::string_view::npos ? n : end + close.size();
    } else if (text[i] == '\'') {
      // A digit separator (1'000) is no character literal.
      std::size_t start = i;
      while (start > 0 && (IsWordChar(text[start - 1]) || text[start - 1] == '\'')) --start;
      // The walk back reaches the start of the whole token: a digit there, as in `1'000'000`,
      // means a number, while the `u8` of `u8'a'` does not.
      if (start < i && std::isdigit(static_cast<unsigned char>(text[start])) != 0) {
        ++i;
        continue;
      }
      std::size_t k = i + 1;
      while (k < n && text[k] != '\'') k += text[k] == '\\' ? 2 : 1;
      // Stepping over the whole character literal keeps the quote in `'"'` from opening a string.
      i = k + 1;
    } else if (text[i] == '"') {
      std::size_t k = i + 1;
      while (k < n && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
      // The text is kept as spelled, with escapes unresolved. The limits to `n` cover a literal
      // that is not closed before the end.
      Literal literal{i, std::min(k + 1, n), std::string(text.substr(i + 1, std::min(k, n) - i - 1))};
      // Takes an encoding prefix such as `u8` into the literal's range, as the `sv` suffix is
      // below. Left outside, they would stand between the literal and the `=` or `==` that
      // CodePlace looks for.
      while (literal.begin > 0 && std::string_view("uU8L").find(text[literal.begin - 1]) != std::string_view::npos &&
             (literal.begin < 2 || !IsWordChar(text[literal.begin - 2]) || text[literal.begin - 2] == 'u'))
        --literal.begin;
      if (text.substr(literal.end, 2) == "sv") literal.end += 2;
      source.literals.push_back(std::move(literal));
      i = k + 1;
    } else {
      ++i;
    }
  }
  return source;
}

// Tries each opening parenthesis with a name before it as the start of a parameter list, and files
// every parameter's index under the function's bare name, without class or namespace.
void CodeParameters::Add(const Source& source) {
  static const std::regex kParameter(
      "(?:const\\s+)?[\\w:]+(?:<.*>)?(?:\\s*[&*]+\\s*|\\s+)(?:const\\s+)?[&*]*\\s*(\\w+)(?:\\s*\\[\\w*\\])?");
  // What follows these words can read like a parameter, as in `catch (const Error& e)`, but
  // declares no function.
  static const std::set<std::string> kKeywords = {"if",     "for",   "while",    "switch",  "return",
                                                  "sizeof", "catch", "decltype", "alignof", "static_assert"};
  const std::string& text = source.blank;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    const std::string name = LastName(std::string_view(text).substr(0, open));
    if (name.empty() || kKeywords.contains(name) || std::isdigit(static_cast<unsigned char>(name[0])) != 0) continue;
    int depth = 1;
    std::size_t close = open + 1;
    for (; close < text.size() && depth > 0; ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')') --depth;
    }
    // `close` is already one past the closing parenthesis, hence the 2.
    const std::string_view inner = Trim(std::string_view(text).substr(open + 1, close - open - 2));
    // A quoted string inside marks the list as a call, not a declaration.
    if (inner.empty() || inner.find('"') != std::string_view::npos) continue;
    // A declaration when every part reads as a parameter: a type, then a name.
    std::vector<std::string> names;
    for (std::string_view part : TopLevelParts(inner)) {
      // A default value is cut off at its `=` before the match.
      std::string declared(Trim(part.substr(0, part.find('='))));
      std::smatch match;
      if (!std::regex_match(declared, match, kParameter)) {
        // One part that does not fit, such as the bare `a` in `f(a, 3)`, discards the whole list,
        // so ordinary calls teach nothing.
        names.clear();
        break;
      }
      names.push_back(match[1].str());
    }
    for (std::size_t index = 0; index < names.size(); ++index)
      (IsCodeName(names[index]) ? code_ : other_)[name].insert(index);
  }
}

// Functions of the same name share their entries, so an index counts only if no declaration seen
// has another kind of parameter there. With `Put(const char* code)` and `Put(int count)` both
// added, index 0 of `Put` is no longer a code.
bool CodeParameters::TakesCode(const std::string& function, std::size_t index) const {
  const auto code = code_.find(function);
  if (code == code_.end() || !code->second.contains(index)) return false;
  const auto other = other_.find(function);
  return other == other_.end() || !other->second.contains(index);
}

std::vector<std::string> CodeLiteralsIn(const Source& source, const CodeParameters& parameters) {
  static const std::regex kTwoCapitals("[A-Z]{2}");
  std::vector<std::string> found;
  for (const Literal& literal : source.literals) {
    if (!std::regex_match(literal.text, kTwoCapitals)) continue;
    const std::string where = CodePlace(source, literal, parameters);
    if (where.empty()) continue;
    const auto line =
        1 + std::count(source.blank.begin(), source.blank.begin() + static_cast<std::ptrdiff_t>(literal.begin), '\n');
    // An entry reads like `12: "XX" (argument 2 of Put)`.
    found.push_back(std::to_string(line) + ": \"" + literal.text + "\" (" + where + ")");
  }
  return found;
}

std::vector<std::string> ProductSources(const std::filesystem::path& root) {
  // Test, benchmark and fuzz sources are left out by the end of their `.cpp` name, and whole
  // folders by a path component, at any depth.
  static const std::regex kLeftOut("(_test|_bench|_fuzz)\\.cpp$|(^|/)(testing|fuzz|benchmark|testdata)/");
  std::vector<std::string> sources;
  for (const char* top :
       {"batch", "common", "compat", "controls", "engine", "kinematics", "locale", "pathinput", "platform", "shell"}) {
    // The iterator throws if one of these folders does not exist, so removing or renaming one
    // means changing the list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".c")) continue;
      const std::string path = entry.path().lexically_relative(root).generic_string();
      if (std::regex_search(path, kLeftOut) || path == "engine/commands/corCommandCatalogue.h") continue;
      sources.push_back(path);
    }
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(sources.begin(), sources.end());
  return sources;
}

}  // namespace qvcode
