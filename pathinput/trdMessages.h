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
// A record header that cannot be read, said where it stands: after a record
// (by its sequence number), or at the end of a file that lacks its end
// record.
inline constexpr int kBadHeader = 412;
inline constexpr char16_t kBadHeaderAfterText[] = u"Cannot read record header after CLDATA record %1";
inline constexpr char16_t kBadFirstHeaderText[] = u"Cannot read record header of the first CLDATA record";
inline constexpr char16_t kNoFiniText[] =
    u"Cannot read record header: the CLDATA file ends after record %1 without its end record (FINI)";
inline constexpr char16_t kNoRecordText[] = u"Cannot read record header: the CLDATA file holds no record";
inline constexpr int kSyntaxError = 418;
inline constexpr char16_t kSyntaxErrorText[] = u"Syntax error in ASCII CLDATA file";
// The same number where the binary encoding is at fault: a record shorter
// than what it must hold, a file that ends inside a record.
inline constexpr char16_t kBinarySyntaxErrorText[] = u"Syntax error in binary CLDATA file";
// The same number for a text field where a record holds a number (ASCII).
inline constexpr char16_t kTextForNumberText[] =
    u"CLDATA record %1 (class: %2; code: %3) holds a text where a number is expected: %4";
// The same number for a file that ends inside a record, by its sequence
// number: the record's words are not all there.
inline constexpr char16_t kEndsInsideRecordText[] = u"The CLDATA file ends inside record %1";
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
// A feed per revolution (of a FEDRAT or a CYCLE record, by its sequence
// number) before any spindle speed: the engine's feeds are per minute.
inline constexpr int kFeedWithoutSpindleSpeed = 424;
inline constexpr char16_t kFeedWithoutSpindleSpeedText[] =
    u"Feed per revolution without a spindle speed in CLDATA record %1: a SPINDL record with the speed must come "
    u"before the FEDRAT";
inline constexpr char16_t kCycleFeedWithoutSpindleSpeedText[] =
    u"Feed per revolution without a spindle speed in CLDATA record %1: a SPINDL record with the speed must come "
    u"before the CYCLE";
inline constexpr int kUnknownCoolant = 423;
inline constexpr char16_t kUnknownCoolantText[] = u"Unknown COOLANT code : %1";

}  // namespace trdMessages
