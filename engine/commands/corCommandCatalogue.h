#pragma once
// The command codes of the program model: every code the engine makes a
// standard block for, what it stands for, what the toolpath input and the
// engine do with it, and for a drilling cycle its CLDATA cycle number and
// type name. One table: a list of codes anywhere else is a query on it, and
// a new command or cycle is a new row (plus its block class, where it has
// logic of its own). Header only and free of engine types, so that the
// toolpath input and the engine both include it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The block class the engine makes for a code; the engine's block factory
// (engine/processing/commands/corBlockFactory.cpp) holds one maker for each.
enum class corBlockKind : std::uint8_t {
  kPlain,  // the option file's items alone (corBlockUnknown)
  kMotion,
  kMotionMode,
  kMultiaxisOn,
  kMultiaxisOff,
  kPermComment,
  kWorkplane,
  kWorkplaneOn,
  kWorkplaneOff,
  kProgramStart,
  kToolpathStart,
  kToolChange,
  kArcStart,
  kArcXY,
  kArcXZ,
  kArcYZ,
  kArcLinearized,
  kArcMiddlePoint,
  kArcEndPoint,
  kCycle,
  kFinishCycle,
  kFrom,
  kSpline,
  kSplineStart,
  kFinishProgram,
  kProbeTouch,
  kProbeComposite,
  kCount
};

// What a code is for the code that reads or runs it, as bits of
// corCommandInfo::traits.
namespace corCommandTrait {
enum : std::uint8_t {
  // Positions the transformer: a pending turn of the rotary axes goes first.
  kMoves = 1 << 0,
  // A drilling cycle: as a parameter target, any cycle code means the last
  // cycle command.
  kCycle = 1 << 1,
  // TP, PS: the engine holds the commands from here to the end of the start
  // section.
  kOpensStartSection = 1 << 2,
  // MS, or the motion label MM where a program's first toolpath has no
  // TOOLPATH directive.
  kEndsStartSection = 1 << 3,
  // The stream writer holds the commands from here on, so that parameters
  // written later still reach this command.
  kHeldByStreamWriter = 1 << 4,
  // Left out of the reduced model (moves, arcs, splines, cycles).
  kLeftOutOfReducedModel = 1 << 5,
};
}  // namespace corCommandTrait

// What a run does where the toolpath uses a code that the option file does
// not define (an option file may leave a command out on purpose: a machine
// without coolant).
enum class corUndefinedRule : std::uint8_t {
  // Nothing: the code writes nothing of its own (it carries values or sets a
  // state that other codes write), or leaving it out has a meaning of its
  // own (no FR: no way onto a from point).
  kSilent,
  // Warned of, once a run: a machine may lack what it writes (coolant, the
  // spindle's words, cutter compensation, the program's texts).
  kWarn,
  // The run ends at its first record: without it the NC misses a move, a
  // tool change, a cycle or the program's end.
  kRefuse,
};

struct corCommandInfo {
  std::u16string_view code;
  std::u16string_view description;
  std::uint8_t traits = 0;
  corBlockKind block = corBlockKind::kPlain;
  corUndefinedRule undefined = corUndefinedRule::kSilent;
  // The number of the CLDATA CYCLE record and the cycle's type name; 0 and
  // empty for every code that is no drilling cycle.
  std::int32_t cycleNumber = 0;
  std::u16string_view cycleName;

  constexpr bool Has(std::uint8_t trait) const { return (traits & trait) != 0; }
};

// The codes the system's code names.
namespace corCode {
inline constexpr std::u16string_view kProgramStart = u"PS";
inline constexpr std::u16string_view kProgramEnd = u"PE";
inline constexpr std::u16string_view kPermanentComment = u"PC";
inline constexpr std::u16string_view kArcChords = u"LC";
inline constexpr std::u16string_view kArcEnd = u"EC";
inline constexpr std::u16string_view kArcMiddle = u"CM";
inline constexpr std::u16string_view kNamedValue = u"DP";
inline constexpr std::u16string_view kMotionLabel = u"MM";
inline constexpr std::u16string_view kFirstMove = u"BR";
inline constexpr std::u16string_view kRapidMove = u"RM";
inline constexpr std::u16string_view kLinearMove = u"LM";
inline constexpr std::u16string_view kFirstToolLoad = u"LF";
inline constexpr std::u16string_view kToolChange = u"LT";
// A tool's record that the preload scan reads as a tool change; no block of its own.
inline constexpr std::u16string_view kToolRecord = u"ZZ";
inline constexpr std::u16string_view kCircle = u"CI";
inline constexpr std::u16string_view kArcXY = u"KC";
inline constexpr std::u16string_view kArcXZ = u"JC";
inline constexpr std::u16string_view kArcYZ = u"IC";
inline constexpr std::u16string_view kCycleSettings = u"SY";
inline constexpr std::u16string_view kCycleMove = u"CY";
inline constexpr std::u16string_view kCycleEnd = u"EY";
inline constexpr std::u16string_view kTapping = u"CT";
inline constexpr std::u16string_view kRigidTapping = u"CA";
inline constexpr std::u16string_view kMultiaxisOn = u"MN";
inline constexpr std::u16string_view kMultiaxisOff = u"MF";
inline constexpr std::u16string_view kWorkplaneOn = u"WN";
inline constexpr std::u16string_view kWorkplaneOff = u"WF";
inline constexpr std::u16string_view kWorkplane = u"OW";
inline constexpr std::u16string_view kProbeRapid = u"OR";
inline constexpr std::u16string_view kProbeSearchStart = u"OS";
inline constexpr std::u16string_view kProbeTouch = u"OT";
inline constexpr std::u16string_view kProbeComposite = u"OC";
inline constexpr std::u16string_view kCutterCompensation = u"CC";
inline constexpr std::u16string_view kCompensationOff = u"FC";
inline constexpr std::u16string_view kCoolantOn = u"CO";
inline constexpr std::u16string_view kCoolantOff = u"CR";
inline constexpr std::u16string_view kSpindleOn = u"ON";
inline constexpr std::u16string_view kSpindleOff = u"OF";
inline constexpr std::u16string_view kFrom = u"FR";
inline constexpr std::u16string_view kFeedRate = u"FE";
inline constexpr std::u16string_view kStatusText = u"ST";
inline constexpr std::u16string_view kToolpathStart = u"TP";
// A toolpath's record that the preload scan reads as a toolpath start; no block of its own.
inline constexpr std::u16string_view kToolpathRecord = u"ZX";
inline constexpr std::u16string_view kToolEntry = u"TE";
inline constexpr std::u16string_view kMovesStart = u"MS";
inline constexpr std::u16string_view kMovementKind = u"DT";
inline constexpr std::u16string_view kInitCommand = u"TI";
inline constexpr std::u16string_view kSplineStart = u"SB";
inline constexpr std::u16string_view kSplineMove = u"SM";
inline constexpr std::u16string_view kPrintedText = u"PP";
}  // namespace corCode

namespace corCommandCatalogue {

// Separates the codes of a block's redirect list ("WF_OW_MN_LT").
inline constexpr char16_t kRedirectSeparator = u'_';

namespace detail {
using T = std::uint8_t;
using B = corBlockKind;
namespace c = corCode;
constexpr T kMove = corCommandTrait::kMoves;
constexpr T kOpen = corCommandTrait::kOpensStartSection;
constexpr T kEnd = corCommandTrait::kEndsStartSection;
constexpr T kHeld = corCommandTrait::kHeldByStreamWriter;
constexpr T kOut = corCommandTrait::kLeftOutOfReducedModel;
// A drilling cycle moves, is held by the stream writer and is left out of
// the reduced model.
constexpr T kCycle = corCommandTrait::kCycle | kMove | kHeld | kOut;

using U = corUndefinedRule;
constexpr U kSilent = U::kSilent;
constexpr U kWarn = U::kWarn;
constexpr U kRefuse = U::kRefuse;

constexpr corCommandInfo Row(std::u16string_view code, std::u16string_view description, U undefined, T traits = 0,
                             B block = B::kPlain) {
  return {code, description, traits, block, undefined, 0, {}};
}

// A drilling cycle left out would drill no hole.
constexpr corCommandInfo Cycle(std::u16string_view code, std::u16string_view description, std::int32_t number,
                               std::u16string_view name) {
  return {code, description, kCycle, B::kCycle, kRefuse, number, name};
}
}  // namespace detail

// The standard codes, in the order the block map creates their blocks. A
// code that writes nothing of its own (a value, a label, a state the moves
// take) is kSilent.
inline constexpr std::array<corCommandInfo, 75> kCommands = [] {
  using namespace detail;
  return std::array<corCommandInfo, 75>{
      Row(c::kProgramStart, u"program start", kWarn, kOpen | kHeld, B::kProgramStart),
      Row(c::kProgramEnd, u"program end", kRefuse, 0, B::kFinishProgram),
      Row(c::kPermanentComment, u"permanent comment", kSilent, 0, B::kPermComment),
      Row(u"SE", u"standard block, items only", kSilent),
      Row(u"SS", u"standard block, items only", kSilent),
      Row(c::kArcChords, u"arc as chords in a plane of the machine", kRefuse, kMove | kOut, B::kArcLinearized),
      Row(c::kArcEnd, u"arc end point", kSilent, kMove | kOut, B::kArcEndPoint),
      Row(c::kArcMiddle, u"arc middle point", kSilent, kMove | kOut, B::kArcMiddlePoint),
      Row(c::kNamedValue, u"named value", kSilent),
      Row(c::kMotionLabel, u"motion label", kSilent, kEnd, B::kMotionMode),
      Row(c::kFirstMove, u"first move after a tool change", kRefuse, kMove | kOut, B::kMotion),
      Row(c::kRapidMove, u"rapid move", kRefuse, kMove | kOut, B::kMotion),
      Row(c::kLinearMove, u"linear move", kRefuse, kMove | kOut, B::kMotion),
      Row(c::kFirstToolLoad, u"first tool load", kRefuse, kHeld, B::kToolChange),
      Row(c::kToolChange, u"tool change", kRefuse, kHeld, B::kToolChange),
      Row(c::kCircle, u"circle: plane and arc state", kSilent, kMove | kOut, B::kArcStart),
      Row(c::kArcXY, u"arc in the XY plane", kRefuse, kMove | kOut, B::kArcXY),
      Row(c::kArcXZ, u"arc in the ZX plane", kRefuse, kMove | kOut, B::kArcXZ),
      Row(c::kArcYZ, u"arc in the YZ plane", kRefuse, kMove | kOut, B::kArcYZ),
      Row(c::kCycleSettings, u"drilling cycle settings", kSilent, kHeld | kOut),
      Row(c::kCycleMove, u"hole of a drilling cycle", kRefuse, kMove | kOut, B::kMotion),
      Cycle(u"CS", u"single pecking", 163, u"SINGLE_PECKING"),
      Cycle(u"CD", u"deep drill", 153, u"DEEP_DRILL"),
      Cycle(u"CE", u"deep drill 2", 154, u"DEEP_DRILL_2"),
      Cycle(u"CB", u"break chip", 288, u"BREAK_CHIP"),
      Cycle(c::kTapping, u"tapping", 168, u"TAPPING"),
      Cycle(c::kRigidTapping, u"rigid tapping", 169, u"RIGID_TAPPING"),
      Cycle(u"CH", u"helical", 200, u"HELICAL"),
      Cycle(u"CG", u"reverse helical", 201, u"REVERSE_HELICAL"),
      Cycle(u"BA", u"ream", 209, u"REAM"),
      Cycle(u"BB", u"counter bore", 210, u"COUNTER_BORE"),
      Cycle(u"BC", u"bore 3", 211, u"BORE_3"),
      Cycle(u"BD", u"bore 4", 212, u"BORE_4"),
      Cycle(u"BE", u"bore 5", 213, u"BORE_5"),
      Cycle(u"SA", u"helical clockwise", 202, u"HELICAL_CLOCKWISE"),
      Cycle(u"SC", u"reverse helical clockwise", 203, u"REVERSE_HELICAL_CW"),
      Cycle(u"SD", u"profile", 204, u"PROFILE"),
      Cycle(u"SF", u"profile clockwise", 205, u"PROFILE_CW"),
      Cycle(u"SG", u"fine boring", 219, u"FINE_BORING"),
      Cycle(u"SH", u"cycle 1", 214, u"CYCLE_1"),
      Cycle(u"SI", u"cycle 2", 215, u"CYCLE_2"),
      Cycle(u"SJ", u"cycle 3", 216, u"CYCLE_3"),
      Cycle(u"SK", u"cycle 4", 217, u"CYCLE_4"),
      Cycle(u"SL", u"cycle 5", 218, u"CYCLE_5"),
      Row(c::kCycleEnd, u"drilling cycle end", kRefuse, kHeld | kOut, B::kFinishCycle),
      // The engine's own work: the words a control may need for it are the
      // option file's choice (a 3-axis machine has none).
      Row(c::kMultiaxisOn, u"multi-axis on", kSilent, 0, B::kMultiaxisOn),
      Row(c::kMultiaxisOff, u"multi-axis off", kSilent, 0, B::kMultiaxisOff),
      Row(c::kWorkplaneOn, u"local workplane on", kWarn, 0, B::kWorkplaneOn),
      Row(c::kWorkplaneOff, u"local workplane off", kWarn, 0, B::kWorkplaneOff),
      Row(c::kWorkplane, u"workplane", kSilent, 0, B::kWorkplane),
      Row(u"OB", u"standard block, items only", kSilent),
      Row(c::kProbeRapid, u"probing move", kRefuse, kMove, B::kMotion),
      Row(c::kProbeSearchStart, u"probing move to the search start", kRefuse, kMove, B::kMotion),
      Row(c::kProbeTouch, u"probing touch move", kRefuse, kMove, B::kProbeTouch),
      Row(c::kProbeComposite, u"probing composite move", kRefuse, kMove, B::kProbeComposite),
      Row(u"OE", u"standard block, items only", kSilent),
      Row(c::kCutterCompensation, u"cutter compensation", kWarn),
      Row(c::kCompensationOff, u"cutter compensation off", kWarn),
      Row(c::kCoolantOn, u"coolant on", kWarn),
      Row(c::kCoolantOff, u"coolant off", kWarn),
      Row(c::kSpindleOn, u"spindle on", kWarn),
      Row(c::kSpindleOff, u"spindle off", kWarn),
      // Without it no way leads onto a from point.
      Row(c::kFrom, u"from point", kSilent, 0, B::kFrom),
      // The feed goes with the moves' F word.
      Row(c::kFeedRate, u"feed rate", kSilent),
      Row(c::kStatusText, u"status text", kSilent),
      Row(u"SP", u"standard block, items only", kSilent),
      Row(c::kToolpathStart, u"toolpath start", kWarn, kOpen | kHeld, B::kToolpathStart),
      Row(c::kToolEntry, u"tool data entry", kSilent),
      Row(c::kMovesStart, u"start of a run of moves", kSilent, kEnd),
      Row(c::kMovementKind, u"movement kind", kSilent),
      Row(c::kInitCommand, u"initialisation command", kSilent),
      Row(c::kSplineStart, u"spline start", kSilent, kMove | kOut, B::kSplineStart),
      Row(c::kSplineMove, u"spline move", kRefuse, kMove | kOut, B::kSpline),
      Row(c::kPrintedText, u"printed text", kWarn),
      Row(u"SN", u"standard block, items only", kSilent),
  };
}();

constexpr int kLetters = 26;

// Two upper-case letters as an index; -1 for any other code.
constexpr int PairIndex(std::u16string_view code) {
  if (code.size() != 2) return -1;
  const int a = code[0] - u'A';
  const int b = code[1] - u'A';
  if (a < 0 || a >= kLetters || b < 0 || b >= kLetters) return -1;
  return a * kLetters + b;
}

namespace detail {
// Row of each letter pair, -1 for none: a lookup is two subtractions.
constexpr std::array<std::int8_t, kLetters * kLetters> MakeIndex() {
  std::array<std::int8_t, kLetters * kLetters> index{};
  for (std::int8_t& row : index) row = -1;
  for (std::size_t row = 0; row < kCommands.size(); ++row)
    index[static_cast<std::size_t>(PairIndex(kCommands[row].code))] = static_cast<std::int8_t>(row);
  return index;
}
inline constexpr std::array<std::int8_t, kLetters* kLetters> kIndex = MakeIndex();
}  // namespace detail

// The code's row; nullptr for a code that is not in the catalogue.
constexpr const corCommandInfo* Find(std::u16string_view code) {
  const int pair = PairIndex(code);
  if (pair < 0) return nullptr;
  const int row = detail::kIndex[static_cast<std::size_t>(pair)];
  return row < 0 ? nullptr : &kCommands[static_cast<std::size_t>(row)];
}

// Whether the code is in the catalogue with the trait (a corCommandTrait bit).
constexpr bool Has(std::u16string_view code, std::uint8_t trait) {
  const corCommandInfo* info = Find(code);
  return info != nullptr && info->Has(trait);
}

constexpr bool IsCycle(std::u16string_view code) { return Has(code, corCommandTrait::kCycle); }

// The drilling cycle of a CLDATA cycle number; nullptr for none.
constexpr const corCommandInfo* FindCycle(std::int32_t number) {
  for (const corCommandInfo& info : kCommands)
    if (info.Has(corCommandTrait::kCycle) && info.cycleNumber == number) return &info;
  return nullptr;
}

}  // namespace corCommandCatalogue
