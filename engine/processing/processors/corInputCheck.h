#pragma once
// The checks of the program model's values as the engine takes them: one
// place for every road and every encoding (a CLDATA file, ASCII or binary,
// read into a document or streamed in by the translator; an XML-CLDATA
// file walked as a document or read as a stream; commands a client feeds),
// so that a record is refused with the same message whatever carried it.
//  - A value of a numeric parameter is a number in full (blanks around it
//    aside) and finite: not a text, not empty. An integer parameter takes
//    whole numbers.
//  - A tool number (TN) is a whole number, 0 or more; a spindle speed (S)
//    is 0 or more; a feed rate (FE's F, a drilling cycle's CF) is positive.
//  - A circle (CI) holds its centre, axis, radius and start point; a
//    drilling cycle's settings (SY) its feed (CF). (Other
//    commands may leave out a value that does not change: a move's
//    coordinate, a tool change's length.)
//  - A circle's axis is a unit vector; its start point and every point of
//    its arc lie on it.
// A refusal names the parameter or command and where the command stands
// (its CLDATA record, else its line of the input), is filed as a CLDATA
// reading error and raised as utlReportedError.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "compat/object/variant.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/processing/processors/corInputCircle.h"

class corInputCheck {
 public:
  // The numbers of the refusals. 418 and 160 are those the CLDATA readers
  // gave these faults, 150 to 152 those of their circle checks.
  static constexpr int kNoNumber = 418;
  static constexpr int kArcAxisNotUnit = 150;
  static constexpr int kArcStartOffCircle = 151;
  static constexpr int kArcPointOffCircle = 152;
  static constexpr int kNoToolNumber = 153;
  static constexpr int kNoSpindleSpeed = 154;
  static constexpr int kMissingParameter = 155;
  static constexpr int kNoFeed = 160;
  // Below this no machine feeds, a unit a minute or a revolution.
  static constexpr double kLeastFeed = 1e-6;

  explicit corInputCheck(utlInfoOutput& output) : output_(output) {}

  // A program starts: no circle is open; lengths are in the input's units.
  void StartProgram(bool inchInput);

  // A command of the input begins: its values count for it until
  // EndCommand. `code` stays readable until then; record and line are 0
  // where the input gives none.
  void BeginCommand(std::u16string_view code, std::int32_t record, long line) {
    code_ = code;
    record_ = record;
    line_ = line;
    seen_ = 0;
    counting_ = true;
    rule_ = RuleOf(code);
  }
  // The values of a later command are read ahead of it (a start section):
  // they are checked, and count for it when it comes itself.
  void LookAhead(std::u16string_view code, std::int32_t record, long line) {
    code_ = code;
    record_ = record;
    line_ = line;
    counting_ = false;
  }
  // The command's values are all given: what it must hold, and its circle.
  void EndCommand() {
    counting_ = false;
    if (rule_ != Rule::kNone) CheckCommand();
  }

  // Whether the register takes numbers, which this check reads.
  static bool IsNumeric(const corRegBase& reg) {
    const qvcom::VARTYPE type = reg.GetValueType();
    return type == qvcom::VT_R8 || type == qvcom::VT_I4;
  }
  // A numeric register's value given as text (UTF-16, or UTF-8 as the
  // document holds it): its number. `lineOf()` gives the line that holds
  // the value, asked only for a refusal (0: the command's line).
  template <class TextView, class LineOf>
  double Text(corRegBase& reg, TextView text, LineOf lineOf) {
    const std::optional<double> number = ReadNumber(text);
    if (!number) [[unlikely]]
      RefuseText(reg, ShownText(text), lineOf());
    Number(reg, *number, lineOf);
    return *number;
  }
  template <class TextView>
  double Text(corRegBase& reg, TextView text) {
    return this->Text(reg, text, [] { return 0L; });
  }
  // A parameter given without any text (an empty element of a stream):
  // refused for a numeric register, as an empty text is.
  void NoText(const corRegBase& reg) {
    if (IsNumeric(reg)) RefuseText(reg, {}, 0);
  }
  // A value given as a number.
  template <class LineOf>
  void Number(corRegBase& reg, double value, LineOf lineOf) {
    if (reg.InputCheckRole < 0) [[unlikely]]
      reg.InputCheckRole = static_cast<signed char>(RoleOf(reg));
    const auto role = static_cast<Role>(reg.InputCheckRole);
    if (role == Role::kNone) [[likely]] {
      // An integer register's type may be the option file's choice: asked
      // at each value, not kept.
      if (!std::isfinite(value) || (reg.GetValueType() == qvcom::VT_I4 && !IsWholeNumber(value))) [[unlikely]]
        RefuseNumber(reg, value, lineOf());
      return;
    }
    if (!InRange(role, value)) [[unlikely]]
      RefuseNumber(reg, value, lineOf());
    if (counting_) {
      seen_ |= Bit(role);
      values_[static_cast<int>(role)] = value;
    }
  }
  void Number(corRegBase& reg, double value) {
    Number(reg, value, [] { return 0L; });
  }

  // The number parser of the input's values: the whole text is a number,
  // blanks around it aside ("12abc", "1,5" and "0x10" are none).
  static std::optional<double> ReadNumber(std::u16string_view text);
  static std::optional<double> ReadNumber(std::string_view utf8);

 private:
  // What the check does with a parameter, by its name. Kept in the
  // register once found.
  enum class Role : signed char {
    kNone,
    kX,
    kY,
    kZ,
    kFeed,
    kCycleFeed,
    kSpindleSpeed,
    kToolNumber,
    kCentreX,
    kCentreY,
    kCentreZ,
    kAxisX,
    kAxisY,
    kAxisZ,
    kStartX,
    kStartY,
    kStartZ,
    kRadius,
    kCount
  };
  // What a command must hold.
  enum class Rule : std::uint8_t {
    kNone,
    kMove,     // no point of an arc: an open circle ends
    kArcMove,  // on the open circle (an arc's points, the first move after a tool change)
    kArcEnd,   // the same, and the circle ends
    kCircle,   // the circle's data; it opens
    kCycle,    // a drilling cycle's settings: its feed
  };
  static constexpr std::uint32_t Bit(Role role) { return std::uint32_t{1} << static_cast<int>(role); }
  static Role RoleOf(const corRegBase& reg);
  static Rule RuleOf(std::u16string_view code);
  static bool InRange(Role role, double value);
  // A whole number of the 32-bit range.
  static bool IsWholeNumber(double value);
  static std::u16string ShownText(std::u16string_view text);
  static std::u16string ShownText(std::string_view utf8);

  void CheckCommand();
  void CheckArcPoint();
  void OpenCircle();
  void RequireAll(std::uint32_t roles);
  matVector3D Point(Role x) const;
  double Tolerance() const;
  // Where the command stands, as the messages name it: "CLDATA record 5",
  // "line 85", or "the input".
  utlBstring Place(std::int32_t record, long line) const;
  utlBstring Place(long valueLine) const { return Place(record_, valueLine > 0 ? valueLine : line_); }
  // Files the error with exactly these arguments (an empty one stays in its
  // place) and raises it.
  [[noreturn]] void Refuse(int number, const char16_t* text, std::initializer_list<utlBstring> arguments);
  [[noreturn, gnu::cold]] void RefuseText(const corRegBase& reg, const std::u16string& shown, long line);
  [[noreturn, gnu::cold]] void RefuseNumber(const corRegBase& reg, double value, long line);

  utlInfoOutput& output_;
  std::u16string_view code_;
  std::int32_t record_ = 0;
  long line_ = 0;
  bool counting_ = false;
  Rule rule_ = Rule::kNone;
  std::uint32_t seen_ = 0;  // the roles given in the command
  // The last value of each role: a move's point is the last X, Y and Z.
  double values_[static_cast<int>(Role::kCount)] = {};
  bool inchInput_ = false;
  // The circle the arc's points must lie on, and where it was given.
  bool circleOpen_ = false;
  corInputCircle circle_;
  std::int32_t circleRecord_ = 0;
  long circleLine_ = 0;
};
