#pragma once
// The numbered messages of the CLDATA readers. The texts are also the keys
// the locale manager translates.

namespace trdMessages {

inline constexpr int kUnknownRecord = 400;
inline constexpr char16_t kUnknownRecordText[] = u"Unknown record in CLDATA file (class: %1; code: %2)";
inline constexpr int kUnknownMinor = 401;
inline constexpr char16_t kUnknownMinorText[] = u"Unknown code %1 in CLDATA record (class: %2; code: %3)";
inline constexpr int kUnexpectedCont = 407;
inline constexpr char16_t kUnexpectedContText[] = u"Unexpected 'CONT' record";
inline constexpr int kUnknownUnits = 411;
inline constexpr char16_t kUnknownUnitsText[] = u"Unknown INPUT UNITS code : %1";
inline constexpr int kBadHeader = 412;
inline constexpr char16_t kBadHeaderText[] = u"Cannot read record header";
inline constexpr int kSyntaxError = 418;
inline constexpr char16_t kSyntaxErrorText[] = u"Syntax error in ASCII CLDATA file";
// The same number where the binary encoding is at fault: a record shorter
// than what it must hold, a file that ends inside a record.
inline constexpr char16_t kBinarySyntaxErrorText[] = u"Syntax error in binary CLDATA file";
// The same number for a number that is no finite value (NaN, an infinity):
// the record that holds it, by its sequence number and class (a motion's
// code is the reader's own by then).
inline constexpr char16_t kNotFiniteText[] = u"Number that is not finite in CLDATA record %1 (class: %2)";
// The same number for a record whose words are not as many as it must
// hold (both encodings): the record, by its sequence number, class and code,
// then how many words it holds and how many it must.
inline constexpr char16_t kWordCountText[] =
    u"CLDATA record %1 (class: %2; code: %3) holds %4 data words where %5 are expected";
// The same for a motion record whose point words make no whole number of
// points, or a FROM whose words are not one point: a point of three words
// read while multi-axis is on would take its tool axis from the next point,
// the rest of a point would be lost.
inline constexpr char16_t kPointWordsText[] =
    u"CLDATA record %1 (class: %2; code: %3) holds %4 words of points where a point has %5 words (X, Y, Z; with "
    u"multi-axis on also I, J, K)";
// The input file can no longer give the bytes the reading needs: it was
// shortened while it was read, or a read failed.
inline constexpr int kInputShortened = 431;
inline constexpr char16_t kInputShortenedText[] = u"The input file %1 became shorter while it was read";
inline constexpr int kInputUnreadable = 432;
inline constexpr char16_t kInputUnreadableText[] = u"Cannot read the input file %1: %2";
// The input file was written, replaced or renamed while it was read: what
// was read may be half of one program and half of another.
inline constexpr int kInputChanged = 433;
inline constexpr char16_t kInputChangedText[] = u"The input file %1 changed while it was read";
// A record longer than any CLDATA writes (the words of a record are
// counted in 16 bits): the file is no CLDATA from there on.
inline constexpr int kRecordTooLong = 434;
inline constexpr char16_t kRecordTooLongText[] = u"A record of the input file is longer than %1 bytes";
inline constexpr int kUnknownCycle = 421;
inline constexpr char16_t kUnknownCycleText[] = u"Unknown DRILLING CYCLE code : %1";
inline constexpr int kFeedWithoutSpindleSpeed = 424;
inline constexpr char16_t kFeedWithoutSpindleSpeedText[] =
    u"Feed per revolution without a spindle speed: a SPINDL record with the speed must come before the FEDRAT";
// A FEDRAT whose value is no feed: 0, below 0, or a text.
inline constexpr int kNoFeed = 160;
inline constexpr char16_t kNoFeedText[] =
    u"The FEDRAT of CLDATA record %1 gives no feed rate: a feed rate is a positive number";
inline constexpr int kUnknownCoolant = 423;
inline constexpr char16_t kUnknownCoolantText[] = u"Unknown COOLANT code : %1";

// A CIRCLE record whose data disagree: each names the record, the number
// that is off and by how much.
inline constexpr int kArcAxisNotUnit = 150;
inline constexpr char16_t kArcAxisNotUnitText[] =
    u"The CIRCLE of CLDATA record %1 has an axis (%2) of length %3: its axis must be a unit vector";
inline constexpr int kArcStartOffCircle = 151;
inline constexpr char16_t kArcStartOffCircleText[] =
    u"The CIRCLE of CLDATA record %1 does not start where the tool stands: the point (%2) lies %3 off its circle "
    u"of centre (%4) and radius %5";
inline constexpr int kArcPointOffCircle = 152;
inline constexpr char16_t kArcPointOffCircleText[] =
    u"The point (%2) of CLDATA record %1 lies %3 off the circle of centre (%4) and radius %5 of CLDATA record %6";

}  // namespace trdMessages
