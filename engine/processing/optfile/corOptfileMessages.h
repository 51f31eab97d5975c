#pragma once
// Numbers of the option-file reader's own reports, beside those that the
// registers, formats and the transformer file for it. Every one is filed
// with the error flag under "Option file reading error" and ends the read.
#include <cstddef>

namespace corOptfileMessage {

// "Option file element %1 is missing": an element that the reader needs to
// go on (a configuration setting, the script, a header entry, ...).
inline constexpr int kElementMissing = 120;
inline constexpr char16_t kElementMissingText[] = u"Option file element %1 is missing";

// "Attribute %1 of option file element %2 is too short: '%3'": a text
// shorter than the positions that the reader takes from it.
inline constexpr int kTextTooShort = 121;
inline constexpr char16_t kTextTooShortText[] = u"Attribute %1 of option file element %2 is too short: '%3'";

// "Parameter %pr(%1)% cannot be a group: it has no states": a group whose
// id names a register that is neither plain nor a label register.
inline constexpr int kGroupOnWrongRegister = 122;
inline constexpr char16_t kGroupOnWrongRegisterText[] = u"Parameter %pr(%1)% cannot be a group: it has no states";

// "Parameter %pr(%1)% cannot be bound to axis '%2'": an axis-bound
// parameter whose id names a register that cannot carry an axis.
inline constexpr int kAxisOnWrongRegister = 123;
inline constexpr char16_t kAxisOnWrongRegisterText[] = u"Parameter %pr(%1)% cannot be bound to axis '%2'";

// "Table %1 is not defined": a table item naming no table of the file.
inline constexpr int kUnknownTable = 124;
inline constexpr char16_t kUnknownTableText[] = u"Table %1 is not defined";

// "Command %br(%1)% nests commands or structures more than %2 levels deep":
// a chain of nested commands or structures deeper than kMaxNesting, which
// reading or running it could not follow without running out of stack.
inline constexpr int kNestedTooDeep = 125;
inline constexpr char16_t kNestedTooDeepText[] =
    u"Command %br(%1)% nests commands or structures more than %2 levels deep";
inline constexpr int kMaxNesting = 1000;

// The checks of what a file holds: each names the element and its line, so
// that a mistake that would write wrong NC is found in the file at once.

// "Attribute %1 of option file element %2 in line %3 is not a number: '%4'"
inline constexpr int kNotANumber = 127;
inline constexpr char16_t kNotANumberText[] =
    u"Attribute %1 of option file element %2 in line %3 is not a number: '%4'";

// "Attribute %1 of option file element %2 in line %3 is not between %4 and %5: '%6'"
inline constexpr int kOutOfRange = 128;
inline constexpr char16_t kOutOfRangeText[] =
    u"Attribute %1 of option file element %2 in line %3 is not between %4 and %5: '%6'";

// "Attribute %1 of option file element %2 in line %3 must not be 0": a
// scale of 0 would write every value as 0.
inline constexpr int kZero = 129;
inline constexpr char16_t kZeroText[] = u"Attribute %1 of option file element %2 in line %3 must not be 0";

// "Option file element %1 in line %2 has no attribute %3"
inline constexpr int kAttributeMissing = 130;
inline constexpr char16_t kAttributeMissingText[] = u"Option file element %1 in line %2 has no attribute %3";

// "Option file element %1 in line %2 repeats the id '%3' of line %4": of
// two definitions with one id only one would count, silently.
inline constexpr int kDuplicateId = 131;
inline constexpr char16_t kDuplicateIdText[] = u"Option file element %1 in line %2 repeats the id '%3' of line %4";

// "Option file element %1 in line %2 names structure '%3', which the file does not define"
inline constexpr int kUnknownStructure = 132;
inline constexpr char16_t kUnknownStructureText[] =
    u"Option file element %1 in line %2 names structure '%3', which the file does not define";

// "Option file element %1 in line %2 names command %br(%3)%, which the file does not define"
inline constexpr int kUnknownCommand = 133;
inline constexpr char16_t kUnknownCommandText[] =
    u"Option file element %1 in line %2 names command %br(%3)%, which the file does not define";

// "Option file element %1 in line %2 writes parameter %pr(%3)%, which no format of the file defines":
// without its format the word would have no address letter.
inline constexpr int kParameterWithoutFormat = 134;
inline constexpr char16_t kParameterWithoutFormatText[] =
    u"Option file element %1 in line %2 writes parameter %pr(%3)%, which no format of the file defines";

// "Attribute %1 of option file element %2 in line %3 is not a whole number: '%4'":
// a number with a fraction where a count or a switch belongs.
inline constexpr int kNotAWholeNumber = 135;
inline constexpr char16_t kNotAWholeNumberText[] =
    u"Attribute %1 of option file element %2 in line %3 is not a whole number: '%4'";

// "Option file element %1 in line %2 has no element %3": a command without
// its definition, an item without its text.
inline constexpr int kChildMissing = 136;
inline constexpr char16_t kChildMissingText[] = u"Option file element %1 in line %2 has no element %3";

// "Option file element %1 in line %2 is not inside an element %3: what it writes would be left out":
// an item of a command or structure outside its groups, which the reader
// passes over (a definition without any group writes nothing, and is sound).
inline constexpr int kItemOutsideBlock = 161;
inline constexpr char16_t kItemOutsideBlockText[] =
    u"Option file element %1 in line %2 is not inside an element %3: what it writes would be left out";

// "Option file element %1 in line %2 names parameter %pr(%3)%, which the file does not define":
// a link to it would never see a change.
inline constexpr int kUnknownRegister = 137;
inline constexpr char16_t kUnknownRegisterText[] =
    u"Option file element %1 in line %2 names parameter %pr(%3)%, which the file does not define";

// "Option file element %1 in line %2 gives parameter %pr(%3)% a start value it cannot hold: '%4'":
// a text, or a number beyond its type, would start the run from 0.
inline constexpr int kBadStartValue = 138;
inline constexpr char16_t kBadStartValueText[] =
    u"Option file element %1 in line %2 gives parameter %pr(%3)% a start value it cannot hold: '%4'";

// "Attribute %1 of option file element %2 in line %3 is not a scale of %4 to %5, of either sign: '%6'":
// a scale so small writes every value as 0, one so large only overflows.
inline constexpr int kScaleOutOfRange = 139;
inline constexpr char16_t kScaleOutOfRangeText[] =
    u"Attribute %1 of option file element %2 in line %3 is not a scale of %4 to %5, of either sign: '%6'";
inline constexpr double kMinScale = 1e-6;
inline constexpr double kMaxScale = 1e6;

// "The commands of the option file hold more than %1 items with their structures expanded
// (command %br(%2)%, option file element %3 in line %4)": structures that
// nest each other twice over grow with the power of their depth.
inline constexpr int kTooManyItems = 140;
inline constexpr char16_t kTooManyItemsText[] =
    u"The commands of the option file hold more than %1 items with their structures expanded (command %br(%2)%, "
    u"option file element %3 in line %4)";
inline constexpr std::size_t kMaxItems = 100000;

// "The option file defines no command %br(%1)%, which writes every linear move":
// without it the plunges and cuts of a program would be left out.
inline constexpr int kNoLinearMove = 141;
inline constexpr char16_t kNoLinearMoveText[] =
    u"The option file defines no command %br(%1)%, which writes every linear move";

// "Attribute %1 of option file element %2 in line %3 is not one of %4: '%5'":
// a keyword that the file's editor would not write, which would otherwise
// leave its setting as it was.
inline constexpr int kNotAWord = 164;
inline constexpr char16_t kNotAWordText[] = u"Attribute %1 of option file element %2 in line %3 is not one of %4: '%5'";

// "Option file element %1 in line %2 defines command %br(%3)%, which no toolpath gives and no item or script
// names: it never runs": a misspelt code, whose command the toolpath then
// misses.
inline constexpr int kCommandNeverRuns = 165;
inline constexpr char16_t kCommandNeverRunsText[] =
    u"Option file element %1 in line %2 defines command %br(%3)%, which no toolpath gives and no item or script "
    u"names: it never runs";

// Filed while a program runs, by the block map: a command of the catalogue
// that the toolpath uses and the option file does not define. Refused where
// leaving it out writes wrong NC (a move, a tool change, a cycle, the
// program's end), warned of once a run where a machine may lack it.
// "The option file defines no command %br(%1)% (%2), which CLDATA record %3 needs"
inline constexpr int kUndefinedCommand = 166;
inline constexpr char16_t kUndefinedCommandText[] =
    u"The option file defines no command %br(%1)% (%2), which CLDATA record %3 needs";
inline constexpr char16_t kUndefinedCommandInModelText[] =
    u"The option file defines no command %br(%1)% (%2), which the program needs";
// "The option file defines no command %br(%1)% (%2): nothing is written for it, from CLDATA record %3 on"
inline constexpr int kUndefinedCommandWarning = 167;
inline constexpr char16_t kUndefinedCommandWarningText[] =
    u"The option file defines no command %br(%1)% (%2): nothing is written for it, from CLDATA record %3 on";
inline constexpr char16_t kUndefinedCommandWarningInModelText[] =
    u"The option file defines no command %br(%1)% (%2): nothing is written for it";

}  // namespace corOptfileMessage
