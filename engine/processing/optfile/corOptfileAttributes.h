#pragma once
// Every attribute of the option file that the reader takes: its element, its
// type, the numbers or words it may hold, what it gives when it is not
// there and whether it must be. The reader reads each value through its row
// (corOptfileReader::TextOf, IntegerOf, RealOf, WordOf) and refuses any
// other value with a message that names the element, the attribute, the
// value and the line: one place decides what a value may be.
//
// A number is read by qvtext::ParseDouble, the parser of every number of
// the system's inputs: decimal digits with a point, an optional exponent and
// blanks around; an integer must be whole. Text, NaN, an infinity, hex, a
// comma and an empty or blank text are no number.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

enum class corOptfileValueType : std::uint8_t {
  kText,     // any text, as written
  kInteger,  // a whole number within [minimum, maximum]
  kReal,     // a finite number within [minimum, maximum]
  kScale,    // a finite number whose size lies within [minimum, maximum], of either sign
  kWord,     // one of the row's words, exactly (upper-cased first where the row says so)
};

// A word an attribute may hold and the value it stands for.
struct corOptfileWord {
  std::u16string_view text;
  int value;
};

struct corOptfileAttribute {
  // Its element's local name in the option file's namespace; an attribute
  // that several elements share lists them, separated by blanks.
  std::string_view elements;
  std::u16string_view name;
  corOptfileValueType type = corOptfileValueType::kText;
  double minimum = 0;  // numbers: both ends belong to the range
  double maximum = 0;
  std::span<const corOptfileWord> words;
  bool upperCased = false;  // words: the text is upper-cased before it is compared
  // Not there: refused when required; else a number reads as `absent` and a
  // word gives `absent` as its value, or no value at all (the setting keeps
  // what it has) when `absentKeeps`.
  bool required = false;
  double absent = 0;
  bool absentKeeps = false;
  // An empty or blank text reads as if the attribute were not there: the
  // item flags, whose empty text says "the word format's".
  bool emptyIsAbsent = false;

  constexpr bool IsNumber() const { return type != corOptfileValueType::kText && type != corOptfileValueType::kWord; }
  constexpr bool OnElement(std::string_view localName) const {
    for (std::string_view rest = elements; !rest.empty();) {
      const std::size_t blank = rest.find(' ');
      if (rest.substr(0, blank) == localName) return true;
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return false;
  }
};

namespace corOptfileAttributes {

// The largest length, rate, radius or block number taken: beyond any
// machine's travel or feed, and within what a word writes in fixed point.
inline constexpr double kLargest = 1e9;
// A field's width in characters: no NC word is wider, and a wider field
// would only fill the output with blanks.
inline constexpr int kWidestField = 255;
// Decimal places beyond those a double holds would write digits that are noise.
inline constexpr int kMostDecimalPlaces = 15;
// A scale smaller than this writes every value as 0; a larger one only overflows.
inline constexpr double kSmallestScale = 1e-6;
inline constexpr double kLargestScale = 1e6;
// The transformer cuts a larger multi-axis tolerance to this without a word.
inline constexpr double kLargestMultiaxisTolerance = 0.5;
// The finest tolerance taken: a chord tolerance finer asks for more points
// than any program carries.
inline constexpr double kFinestTolerance = 1e-6;
// A chord tolerance of a whole unit or more turns an arc into one line.
inline constexpr double kCoarsestArcTolerance = 1;
// An angle of the arc register: two turns either way, in degrees (radians
// lie well within).
inline constexpr double kLargestArcAngle = 720;
// The header's dates count milliseconds since 1970; a later one than the
// end of the year 9999 shows that date, the last a four-digit year can.
inline constexpr double kLastHeaderDate = 253402300799999;

namespace words {
inline constexpr corOptfileWord kLinearUnits[] = {{u"MM", 0}, {u"INCH", 1}, {u"THE SAME", 2}};
inline constexpr corOptfileWord kAngularUnits[] = {{u"DEG", 0}, {u"RAD", 1}};
inline constexpr corOptfileWord kWorkplaneDefinition[] = {{u"MACHINE", 1}, {u"EULER", 2}};
inline constexpr corOptfileWord kOffOn01[] = {{u"0", 0}, {u"1", 1}};
inline constexpr corOptfileWord kOffOn[] = {{u"OFF", 0}, {u"ON", 1}};
// A machine axis an axis parameter carries, by its NC address; empty: none
// (a plain parameter).
inline constexpr corOptfileWord kMachineAxes[] = {{u"", 0},  {u"X", 1}, {u"Y", 2}, {u"Z", 3}, {u"A", 4},
                                                  {u"B", 5}, {u"C", 6}, {u"U", 7}, {u"V", 8}, {u"W", 9}};
inline constexpr corOptfileWord kFalseTrue[] = {{u"false", 0}, {u"true", 1}};
inline constexpr corOptfileWord kLimitMode[] = {{u"retract_reconfig", 0}, {u"stop_program", 1}, {u"reconfig_only", 2}};
inline constexpr corOptfileWord kReconfigMode[] = {{u"simple", 0}};
inline constexpr corOptfileWord kAttachPoint[] = {{u"tool_tip", 1}, {u"gauge_face", 2}, {u"pivot", 3}, {u"user", 4}};
inline constexpr corOptfileWord kCoordControlPreset[] = {
    {u"acc_preset_3axis", 1}, {u"acc_preset_mxs", 2}, {u"acc_preset_mxs_rtcp", 3}, {u"acc_preset_mxs_rtcp_wp", 4}};
// "0" leaves the output state as it is, as no attribute does.
inline constexpr corOptfileWord kOutputted[] = {{u"0", 0}, {u"1", 1}, {u"2", 2}};
inline constexpr corOptfileWord kTableType[] = {{u"Tool Table", 0}, {u"ToolPath Table", 1}};
inline constexpr corOptfileWord kAlignment[] = {{u"left", 0}, {u"center", 1}, {u"right", 2}};
// A command's state: the empty text is the normal one.
inline constexpr corOptfileWord kCommandState[] = {{u"", 0}, {u"inactive", 1}, {u"disallowed", 2}};
// A group of items is read when `disabled` is empty or "false".
inline constexpr corOptfileWord kDisabled[] = {{u"", 0}, {u"false", 0}, {u"true", 1}, {u"1", 1}};
}  // namespace words

namespace detail {
using T = corOptfileValueType;

constexpr corOptfileAttribute Make(std::string_view elements, std::u16string_view name, T type) {
  corOptfileAttribute row{};
  row.elements = elements;
  row.name = name;
  row.type = type;
  return row;
}
constexpr corOptfileAttribute Text(std::string_view elements, std::u16string_view name) {
  return Make(elements, name, T::kText);
}
constexpr corOptfileAttribute Number(std::string_view elements, std::u16string_view name, T type, double minimum,
                                     double maximum, double absent) {
  corOptfileAttribute row = Make(elements, name, type);
  row.minimum = minimum;
  row.maximum = maximum;
  row.absent = absent;
  return row;
}
constexpr corOptfileAttribute Integer(std::string_view elements, std::u16string_view name, double minimum,
                                      double maximum, double absent = 0) {
  return Number(elements, name, T::kInteger, minimum, maximum, absent);
}
constexpr corOptfileAttribute Real(std::string_view elements, std::u16string_view name, double minimum,
                                   double maximum) {
  return Number(elements, name, T::kReal, minimum, maximum, 0);
}
constexpr corOptfileAttribute Scale(std::string_view elements, std::u16string_view name) {
  return Number(elements, name, T::kScale, kSmallestScale, kLargestScale, 0);
}
// A word; not there, it gives `absent`.
constexpr corOptfileAttribute Word(std::string_view elements, std::u16string_view name,
                                   std::span<const corOptfileWord> words, int absent) {
  corOptfileAttribute row = Make(elements, name, T::kWord);
  row.words = words;
  row.absent = absent;
  return row;
}
// A word; not there, the setting keeps what it has.
constexpr corOptfileAttribute WordOrKeep(std::string_view elements, std::u16string_view name,
                                         std::span<const corOptfileWord> words) {
  corOptfileAttribute row = Word(elements, name, words, 0);
  row.absentKeeps = true;
  return row;
}
constexpr corOptfileAttribute Required(corOptfileAttribute row) {
  row.required = true;
  return row;
}
constexpr corOptfileAttribute UpperCased(corOptfileAttribute row) {
  row.upperCased = true;
  return row;
}
// An item flag: -1 (or empty, or not there) takes its default.
constexpr corOptfileAttribute Flag(std::string_view elements, std::u16string_view name, int maximum) {
  corOptfileAttribute row = Integer(elements, name, -1, maximum, -1);
  row.emptyIsAbsent = true;
  return row;
}

constexpr corOptfileAttribute TextDependency() {
  corOptfileAttribute row = Integer("cmd-item-text", u"dependency", -1, 3, 0);
  row.emptyIsAbsent = true;
  return row;
}

inline constexpr std::string_view kDrillElements =
    "config-drill-clear-plane config-drill-first-depth config-drill-hole-top config-drill-total-depth "
    "config-drill-retract-2nd-height";
inline constexpr std::string_view kParameterElements = "param user-param group user-group";
inline constexpr std::string_view kItemsWithIds = "cmd-item-param cmd-item-cmd cmd-item-table cmd-item-struct";
}  // namespace detail

// The rows, section by section in reading order.
inline constexpr auto kRows = [] {
  using namespace detail;
  namespace w = words;
  return std::array{
      // --- Configuration.
      WordOrKeep("config-units", u"linear", w::kLinearUnits),
      Required(Word("config-units", u"angular", w::kAngularUnits, 0)),
      // 0 no splines, 1 cubic splines, 2 splines of the CAM's points alone.
      Integer("config-spline", u"value", 0, 2),
      Text("config-time-format", u"value"),
      Text("config-date-format", u"value"),
      Text("config-number-formatting", u"decimalSeparator"),
      Text("config-number-formatting", u"exponentLetter"),
      Text("config-separator", u"value"),
      Integer("config-trim-spaces", u"value", 0, 1),
      Text("config-line-end", u"value"),
      // 0 the toolpath's tolerance, 1 the file's own (which may then not be 0).
      Integer("config-arc-tolerance", u"mode", 0, 1),
      Real("config-arc-tolerance", u"value", 0, kCoarsestArcTolerance),
      Required(UpperCased(Word("config-wp-definition", u"value", w::kWorkplaneDefinition, 0))),
      // -1 none; 0 to 11 the static frame's orders, 12 to 23 the rotating frame's.
      Integer("config-wp-definition", u"eulerConvention", -1, 23),
      Integer("config-frame-number", u"output", 0, 1),
      Real("config-frame-number", u"start", 0, kLargest),
      // 0 or less: no last number.
      Real("config-frame-number", u"end", -kLargest, kLargest),
      Real("config-frame-number", u"step", 0, kLargest),
      Real("config-arcs", u"origin", -kLargestArcAngle, kLargestArcAngle),
      Real("config-arcs", u"min", -kLargestArcAngle, kLargestArcAngle),
      Real("config-arcs", u"max", -kLargestArcAngle, kLargestArcAngle),
      // Not there: the plane has neither arcs nor lines of its own.
      WordOrKeep("config-circular", u"interpolation_xy", w::kOffOn01),
      WordOrKeep("config-circular", u"interpolation_xz", w::kOffOn01),
      WordOrKeep("config-circular", u"interpolation_yz", w::kOffOn01),
      Integer("config-circular", u"quadrant", 0, 1),
      Integer("config-circular", u"linSource", 0, 1),
      Real("config-circular", u"maxRadius", 0, kLargest),
      Real("config-circular", u"minRadius", 0, kLargest),
      Real("config-feedrates", u"min", 0, kLargest),
      Real("config-feedrates", u"maxRapid", 0, kLargest),
      Real("config-feedrates", u"maxCutting", 0, kLargest),
      Integer("config-multiaxis", u"linearization", 0, 1),
      // The transformer's four ways of recalculating a multi-axis feed.
      Integer("config-multiaxis-feedrate", u"calculation", 0, 3),
      Real("config-multiaxis-feedrate", u"coefficient", 0, kLargest),
      Text("config-mtd-listing", u"value"),
      // 0 the toolpath's tolerance, 1 the file's own.
      Integer("config-multiaxis-tolerance", u"source", 0, 1),
      Real("config-multiaxis-tolerance", u"linear", kFinestTolerance, kLargestMultiaxisTolerance),
      // 1 clear plane, 2 hole top, 3 total depth, 4 the tool; 0 and 5 the height as it came.
      Integer(kDrillElements, u"origin", 0, 5),
      Integer("config-drill-clear-plane config-drill-first-depth config-drill-hole-top config-drill-peck-depth "
              "config-drill-total-depth config-drill-retract-2nd-height",
              u"negative", 0, 1),
      Word("config-retract-reconfig", u"limitMode", w::kLimitMode, 0),
      Word("config-retract-reconfig", u"minMode", w::kOffOn01, 0),
      // Turns of a rotary axis before it must go back.
      Required(Integer("config-retract-reconfig", u"rotateLimit", 1, 1000)),
      Required(Word("config-retract-reconfig", u"reconfigMode", w::kReconfigMode, 0)),
      Real("config-retract-reconfig", u"withdrawal", 0, kLargest),
      Real("config-retract-reconfig", u"plungeDistPerc", 0, 100),
      // "0": at rapid; "1": at the rate beside it.
      Word("config-retract-reconfig", u"retractRateMode", w::kOffOn01, 1),
      Real("config-retract-reconfig", u"retractRate", 0, kLargest),
      Word("config-retract-reconfig", u"plungeRateMode", w::kOffOn01, 1),
      Real("config-retract-reconfig", u"plungeRate", 0, kLargest),
      WordOrKeep("config-machine-attach-point", u"mapoPointType", w::kAttachPoint),
      WordOrKeep("config-machine-attach-point", u"mapo3AxisTT", w::kOffOn),
      Word("config-automatic-coordinate-control", u"accEnable", w::kOffOn01, 0),
      Word("config-automatic-coordinate-control", u"accPreset", w::kCoordControlPreset, 0),
      // Three switch characters at their end (checked where they are read).
      Text("config-automatic-coordinate-control", u"cfg3axis"),
      Text("config-automatic-coordinate-control", u"cfg3plus2"),
      Text("config-automatic-coordinate-control", u"cfgMultiaxis"),
      Word("config-multiaxis-drilling", u"mxsDrillEnable", w::kOffOn, 0),
      Word("config-multiaxis-drilling", u"mxsDrillAvoidACC", w::kOffOn, 0),

      // --- Parameters: word formats; each flag field as wide as its bits.
      Integer("format", u"outputToTape", 0, 3),
      Integer("format", u"incremental", 0, 1),
      Integer("format", u"sign", 0, 3),
      Integer("format", u"dependency", 0, 3),
      Integer("format", u"leadZeros", 0, 1),
      Integer("format", u"trailZeros", 0, 1),
      Integer("format", u"decZero", 0, 3),
      Integer("format", u"intZero", 0, 3),
      Integer("format", u"exponent", 0, 3),
      Integer("format", u"widthMode", 0, 3),
      Integer("format", u"decSep", 0, 3),
      Integer("format", u"width", 0, kWidestField),
      Text("format", u"mZeroString"),
      Integer("format", u"mDecPlaces", 0, kMostDecimalPlaces),
      // Not there: 0, a format of texts.
      Scale("format", u"mScale"),
      Text("format", u"iZeroString"),
      Integer("format", u"iDecPlaces", 0, kMostDecimalPlaces),
      Scale("format", u"iScale"),
      // Registers and groups.
      Required(Text(kParameterElements, u"id")),
      Text(kParameterElements, u"prefix"),
      Text(kParameterElements, u"postfix"),
      // "r", "i" or "s" (its first letter, for a start value).
      Text("param user-param", u"type"),
      WordOrKeep(kParameterElements, u"outputted", w::kOutputted),
      Word("param user-param", u"axis", w::kMachineAxes, 0),
      Text("param user-param", u"wp-axis"),
      Text("user-param user-group", u"name"),
      Required(Text("group-value", u"state")),
      Word("group-value", u"init", w::kFalseTrue, 0),

      // --- Tables.
      Required(Text("table", u"id")),
      Text("table", u"name"),
      Required(Word("table", u"type", w::kTableType, 0)),
      Integer("table", u"viewAsComment", 0, 1),
      Integer("table", u"outputHeading", 0, 1),
      Text("table", u"heading"),
      Text("table", u"commentStart"),
      Text("table", u"commentEnd"),
      Text("table", u"horizontalSeparator"),
      Text("table", u"verticalSeparator"),
      Text("table", u"totalString"),
      Text("table", u"description"),
      Text("table", u"configReference"),
      // A column's element may have any name.
      Text("column", u"name"),
      Text("column", u"parameter"),
      Text("column", u"caption"),
      Word("column", u"alignment", w::kAlignment, 2),
      Text("column", u"prefix"),
      Text("column", u"postfix"),
      Integer("column", u"outputTotal", 0, 1),

      // --- Commands.
      Required(Text("command user-command", u"id")),
      Word("command user-command", u"state", w::kCommandState, 0),
      Text("command user-command", u"advResponse"),
      Text("command user-command", u"disallowedMessage"),
      Word("block", u"disabled", w::kDisabled, 0),
      Required(Text(kItemsWithIds, u"id")),
      Required(Text("structure", u"id")),
      // Items: -1 (or nothing) takes the word format's rule.
      Flag("cmd-item-param", u"outputToTape", 3),
      Flag("cmd-item-param", u"dependency", 3),
      Flag("cmd-item-param", u"outputNext", 2),
      Flag("cmd-item-param", u"global", 1),
      Flag("cmd-item-param", u"longBlock", 1),
      // A text's: 0 (or nothing) makes its section be written, any other never.
      TextDependency(),
      // 0 no new value; 1, 3 a literal; 2, 4 another parameter's value.
      Integer("item-value", u"type", 0, 4),
      Required(Text("item-link", u"id")),
      Integer("item-link", u"sign", 0, 1),
      Word("cmd-item-cmd", u"advanced", w::kFalseTrue, 0),
      Integer("cmd-item-table", u"outputBlockNumber", 0, 1),
      // 0 the whole table, 1 the current toolpath's row.
      Integer("cmd-item-table", u"tableItemType", 0, 1),

      // --- Header and script.
      Text("history", u"mtool"),
      Text("history", u"mtoolmodel"),
      Text("history", u"controller"),
      Text("history", u"csoft"),
      Text("history", u"author"),
      Text("history", u"customer"),
      Text("history", u"spnote"),
      // Milliseconds since 1970 (any later than kLastHeaderDate show it).
      Integer("history", u"created", 0, std::numeric_limits<double>::max()),
      Integer("history", u"lm", 0, std::numeric_limits<double>::max()),
      Text("version", u"value"),
      Text("script", u"language"),
  };
}();

// The index of an attribute's row among kRows; kNoRow for one the reader
// does not take. (An index, not a pointer: GCC's sanitizers make a compared
// pointer no constant expression.)
inline constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
constexpr std::size_t IndexOf(std::string_view localName, std::u16string_view name) {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (kRows[i].name == name && kRows[i].OnElement(localName)) return i;
  return kNoRow;
}

// The row of an attribute of an element; null for one the reader does not take.
constexpr const corOptfileAttribute* Find(std::string_view localName, std::u16string_view name) {
  const std::size_t index = IndexOf(localName, name);
  return index == kNoRow ? nullptr : &kRows[index];
}

// The row, found while compiling: a name the table does not hold fails the build.
consteval const corOptfileAttribute& Row(std::string_view localName, std::u16string_view name) {
  const std::size_t index = IndexOf(localName, name);
  if (index == kNoRow) throw "no row of the option file's attributes has that element and name";
  return kRows[index];
}

}  // namespace corOptfileAttributes
