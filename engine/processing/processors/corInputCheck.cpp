/*
 * Checks the numbers and circles of an input program while its commands are read, and ends the
 * reading at the first one that cannot stand. Registers are given a role and command codes a rule;
 * the numbers are kept by role in values_, where they stay in force from one command to the next,
 * while seen_ tells which roles count as given. CheckCommand then applies the rule of the command
 * in hand, so that command's values must be stored before it is called. A circle that passes stays
 * open, and the arc points after it are measured against it. Each refusal ends in Refuse, which
 * reports the error and throws.
 */
#include "engine/processing/processors/corInputCheck.h"

#include <array>
#include <limits>

#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// How much of a text that holds no number a message shows.
constexpr std::size_t kShownCharacters = 64;

utlBstring Decimal(std::int64_t value) { return utlBstring(qvtext::FormatIntU16(value)); }

// A number of a message: as short as reads back to it.
utlBstring NumberText(double value) { return utlBstring(qvtext::FormatDoubleShortestU16(value)); }

// Coordinates and distances of the circle messages: four decimals.
utlBstring FixedText(double value) { return utlBstring(qvtext::FormatDoubleU16(value, 'f', 4)); }
utlBstring PointText(const matVector3D& p) { return FixedText(p.x) + u", " + FixedText(p.y) + u", " + FixedText(p.z); }

}  // namespace

// An empty result means the text holds no number, and digits beyond a double's range, such as
// 1E+400, count as that. The text "inf" does parse, which is why finiteness is tested separately
// in InRange and RefuseNumber.
std::optional<double> corInputCheck::ReadNumber(std::u16string_view text) { return qvtext::ParseDouble(text); }
std::optional<double> corInputCheck::ReadNumber(std::string_view utf8) { return qvtext::ParseDouble(utf8); }

std::u16string corInputCheck::ShownText(std::u16string_view text) {
  // Control characters escaped: a text from the input cannot move the
  // terminal's cursor or pass for another.
  if (text.size() <= kShownCharacters) return qvtext::PathForMessage(text);
  // The cut comes before the escaping, so an escape sequence is never split, though the shown text
  // may grow past the limit. A text of 65 characters shows its first 64 and the dots.
  return qvtext::PathForMessage(text.substr(0, kShownCharacters)) + u"...";
}

// Converted first, so that the limit counts UTF-16 units for both kinds of text.
std::u16string corInputCheck::ShownText(std::string_view utf8) { return ShownText(qvtext::Utf8ToUtf16(utf8)); }

// Zeroing the values means that a coordinate the program has not given yet counts as 0 when a
// point is put together. Closing the circle keeps an arc of an earlier program from being applied
// to this one.
void corInputCheck::StartProgram(bool inchInput) {
  inchInput_ = inchInput;
  circleOpen_ = false;
  for (double& value : values_) value = 0.0;
  counting_ = false;
  rule_ = Rule::kNone;
  code_ = {};
  record_ = 0;
  line_ = 0;
}

// The id must match exactly, so a prefixed name such as p:X has no role.
corInputCheck::Role corInputCheck::RoleOf(const corRegBase& reg) {
  struct Named {
    std::u16string_view id;
    Role role;
  };
  static constexpr std::array<Named, 17> kRoles = {{
      {u"X", Role::kX},
      {u"Y", Role::kY},
      {u"Z", Role::kZ},
      {u"F", Role::kFeed},
      {u"CF", Role::kCycleFeed},
      {u"S", Role::kSpindleSpeed},
      {u"TN", Role::kToolNumber},
      {u"I", Role::kCentreX},
      {u"J", Role::kCentreY},
      {u"K", Role::kCentreZ},
      {u"XA", Role::kAxisX},
      {u"YA", Role::kAxisY},
      {u"ZA", Role::kAxisZ},
      {u"XB", Role::kStartX},
      {u"YB", Role::kStartY},
      {u"ZB", Role::kStartZ},
      {u"RD", Role::kRadius},
  }};
  const std::u16string_view id(reg.GetId());
  for (const Named& named : kRoles)
    if (named.id == id) return named.role;
  return Role::kNone;
}

corInputCheck::Rule corInputCheck::RuleOf(std::u16string_view code) {
  struct Ruled {
    std::u16string_view code;
    Rule rule;
  };
  static constexpr std::array<Ruled, 9> kRules = {{
      {corCode::kRapidMove, Rule::kMove},
      {corCode::kLinearMove, Rule::kMove},
      {corCode::kCycleMove, Rule::kMove},
      {corCode::kSplineMove, Rule::kMove},
      {corCode::kFirstMove, Rule::kArcMove},
      {corCode::kArcMiddle, Rule::kArcMove},
      {corCode::kArcEnd, Rule::kArcEnd},
      {corCode::kCircle, Rule::kCircle},
      {corCode::kCycleSettings, Rule::kCycle},
  }};
  // Asked for every command: by the code's letter pair, found once.
  static const auto kByPair = [] {
    // Pairs without an entry in kRules keep the enum's zero value from the empty braces.
    std::array<Rule, corCommandCatalogue::kLetters * corCommandCatalogue::kLetters> byPair{};
    for (const Ruled& ruled : kRules)
      byPair[static_cast<std::size_t>(corCommandCatalogue::PairIndex(ruled.code))] = ruled.rule;
    return byPair;
  }();
  // A negative index means the code has no place in the table. It must be caught before the cast,
  // which would turn it into a huge unsigned index.
  const int pair = corCommandCatalogue::PairIndex(code);
  return pair < 0 ? Rule::kNone : kByPair[static_cast<std::size_t>(pair)];
}

// Whole also means that it fits a 32-bit integer: 3.0 passes, 2.5 fails, and 1e10 fails on range
// although it has no fraction. NaN fails the first comparison, infinity the limits.
bool corInputCheck::IsWholeNumber(double value) {
  return std::trunc(value) == value && value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// Roles without a case of their own, coordinates among them, take any finite value, negative ones
// too.
bool corInputCheck::InRange(Role role, double value) {
  if (!std::isfinite(value)) return false;
  switch (role) {
    case Role::kToolNumber: return IsWholeNumber(value) && value >= 0.0;
    case Role::kSpindleSpeed: return value >= 0.0;
    case Role::kFeed:
    case Role::kCycleFeed: return value >= kLeastFeed;
    default: return true;
  }
}

utlBstring corInputCheck::Place(std::int32_t record, long line) const {
  if (record <= 0 && line <= 0) return utlBstring(output_.FormatLocalized(u"the input"));
  const utlBstring number = Decimal(record > 0 ? record : line);
  utlBstring place(output_.FormatLocalized(record > 0 ? u"CLDATA record %1" : u"line %1", number.c_str()));
  // Without a language the text comes back as it is written.
  if (const std::size_t at = place.find(u"%1"); at != utlBstring::npos) place.replace(at, 2, number);
  return place;
}

// Does not return: callers rely on the throw, and the switch in RefuseNumber has no breaks because
// of it. The pointers in given borrow from the arguments, which live until the call ends. Unused
// places stay null, and seven arguments are the most a message can take.
void corInputCheck::Refuse(int number, const char16_t* text, std::initializer_list<utlBstring> arguments) {
  std::array<const char16_t*, 7> given{};
  std::size_t count = 0;
  for (const utlBstring& argument : arguments)
    if (count < given.size()) given[count++] = argument.c_str();
  // Set before the error is raised, so that the error is reported under this category.
  output_.SetMessageCategory(utlInfoOutput::kCldataReadingError);
  output_.Error(1, number, text, given[0], given[1], given[2], given[3], given[4], given[5], given[6]);
  throw utlReportedError();
}

void corInputCheck::RefuseText(const corRegBase& reg, const std::u16string& shown, long line) {
  Refuse(kNoNumber, u"Parameter %1 of command %2 in %3 holds no number: %4",
         {reg.GetId(), utlBstring(code_), Place(line), utlBstring(shown)});
}

// Only picks the wording; the caller must already have found the value unacceptable. Finiteness
// comes first, since an infinite feed or tool number would otherwise get the message of its role.
void corInputCheck::RefuseNumber(const corRegBase& reg, double value, long line) {
  const utlBstring id = reg.GetId(), code(code_), place = Place(line), shown = NumberText(value);
  if (!std::isfinite(value))
    Refuse(kNoNumber, u"Parameter %1 of command %2 in %3 is not a finite number: %4", {id, code, place, shown});
  switch (static_cast<Role>(reg.InputCheckRole)) {
    case Role::kToolNumber:
      Refuse(kNoToolNumber,
             u"Parameter %1 of command %2 in %3 is no tool number: %4 (a tool number is a whole number, 0 or more)",
             {id, code, place, shown});
    case Role::kSpindleSpeed:
      Refuse(kNoSpindleSpeed,
             u"Parameter %1 of command %2 in %3 is no spindle speed: %4 (a spindle speed is 0 or more)",
             {id, code, place, shown});
    case Role::kFeed:
    case Role::kCycleFeed:
      Refuse(kNoFeed, u"Parameter %1 of command %2 in %3 is no feed rate: %4 (a feed rate is a positive number)",
             {id, code, place, shown});
    default:
      // InRange takes every finite value for the remaining roles, so what is left is a number that
      // an integer register cannot hold, such as 2.5.
      Refuse(kNoNumber, u"Parameter %1 of command %2 in %3 takes whole numbers only, not %4", {id, code, place, shown});
  }
}

// Goes by seen_, not by the values: a number left over from an earlier command does not count as
// given. Only the first missing parameter is named.
void corInputCheck::RequireAll(std::uint32_t roles) {
  if ((seen_ & roles) == roles) [[likely]]
    return;
  // The parameters by their role's order, which is the model's.
  static constexpr std::array<std::u16string_view, static_cast<int>(Role::kCount)> kNames = {
      u"",  u"X", u"Y",  u"Z",  u"F",  u"CF", u"S",  u"TN", u"I",
      u"J", u"K", u"XA", u"YA", u"ZA", u"XB", u"YB", u"ZB", u"RD"};
  // Every role that CheckCommand asks for must be listed here, or its absence would pass the loop
  // without a refusal.
  static constexpr Role kOrder[] = {Role::kStartX,  Role::kStartY,  Role::kStartZ,   Role::kCentreX,
                                    Role::kCentreY, Role::kCentreZ, Role::kAxisX,    Role::kAxisY,
                                    Role::kAxisZ,   Role::kRadius,  Role::kCycleFeed};
  for (const Role role : kOrder) {
    if ((roles & Bit(role)) == 0 || (seen_ & Bit(role)) != 0) continue;
    // kNames is indexed by the role's number, so a new role needs its name at the same position as
    // in the enum.
    Refuse(kMissingParameter, u"Command %1 in %2 lacks its parameter %3",
           {utlBstring(code_), Place(0), utlBstring(kNames[static_cast<int>(role)])});
  }
}

// The role passed must be the first of three that follow each other in x, y, z order: kCentreX
// reads the values of I, J and K.
matVector3D corInputCheck::Point(Role x) const {
  const int first = static_cast<int>(x);
  return matVector3D(values_[first], values_[first + 1], values_[first + 2]);
}

// Brings the tolerance into the unit of the input, to be compared with a miss in that unit. A
// tolerance of 0.0254 mm, for example, would be 0.001 inch.
double corInputCheck::Tolerance() const {
  return inchInput_ ? corInputCircle::kToleranceMm / kMillimetresPerInch : corInputCircle::kToleranceMm;
}

void corInputCheck::CheckCommand() {
  switch (rule_) {
    case Rule::kNone: return;
    case Rule::kMove:
      // A move that is no point of the arc: the arc has ended.
      circleOpen_ = false;
      return;
    case Rule::kArcMove:
      // The circle stays open, as more points of the same arc may follow. Without an open circle
      // the point is not checked.
      if (circleOpen_) CheckArcPoint();
      return;
    case Rule::kArcEnd:
      // The end point is still checked against the circle before it closes. Moves after it are
      // free: a CM to X 45 that follows the end and a linear move is not measured any more.
      if (circleOpen_) CheckArcPoint();
      circleOpen_ = false;
      return;
    case Rule::kCircle:
      // Must come before OpenCircle, which reads values_ and would otherwise build the circle
      // with, say, the radius of the previous one.
      RequireAll(Bit(Role::kStartX) | Bit(Role::kStartY) | Bit(Role::kStartZ) | Bit(Role::kCentreX) |
                 Bit(Role::kCentreY) | Bit(Role::kCentreZ) | Bit(Role::kAxisX) | Bit(Role::kAxisY) | Bit(Role::kAxisZ) |
                 Bit(Role::kRadius));
      OpenCircle();
      return;
    case Rule::kCycle:
      // Its holes are cut at this feed: without it their F would be blank.
      RequireAll(Bit(Role::kCycleFeed));
      return;
  }
}

void corInputCheck::OpenCircle() {
  // Closed until all checks have passed, so a refused circle leaves neither itself nor its
  // predecessor open.
  circleOpen_ = false;
  circle_.centre = Point(Role::kCentreX);
  circle_.axis = Point(Role::kAxisX);
  circle_.radius = values_[static_cast<int>(Role::kRadius)];
  // Kept because a later point's refusal names the circle's place as well as its own.
  circleRecord_ = record_;
  circleLine_ = line_;
  const matVector3D axis = circle_.axis;
  if (!circle_.AxisIsUnit())
    Refuse(kArcAxisNotUnit, u"The circle (CI) in %1 has an axis (%2) of length %3: its axis must be a unit vector",
           {Place(0), PointText(axis), FixedText(axis.Length())});
  const matVector3D start = Point(Role::kStartX);
  const double miss = circle_.Miss(start);
  // Written as a negation so that a NaN miss is refused too. With centre (40, 30, -2), radius 10
  // and an axis along z, the start (40, 20, -2) lies exactly 10 away and misses by 0.
  if (!(miss <= Tolerance()))
    Refuse(kArcStartOffCircle,
           u"The circle (CI) in %1 does not start where the tool stands: the point (%2) lies %3 off its circle of "
           u"centre (%4) and radius %5",
           {Place(0), PointText(start), FixedText(miss), PointText(circle_.centre), FixedText(circle_.radius)});
  circleOpen_ = true;
}

void corInputCheck::CheckArcPoint() {
  // Coordinates the command leaves out keep their last value. On that same circle the point (45,
  // 40, -2) lies 11.1803 from the centre, a miss of 1.1803.
  const matVector3D point = Point(Role::kX);
  const double miss = circle_.Miss(point);
  if (miss <= Tolerance()) [[likely]]
    return;
  // Has to precede Refuse, which throws: points read after the error are then not measured against
  // this circle.
  circleOpen_ = false;
  Refuse(kArcPointOffCircle,
         u"The point (%1) of command %2 in %3 lies %4 off the circle of centre (%5) and radius %6 in %7",
         {PointText(point), utlBstring(code_), Place(0), FixedText(miss), PointText(circle_.centre),
          FixedText(circle_.radius), Place(circleRecord_, circleLine_)});
}
