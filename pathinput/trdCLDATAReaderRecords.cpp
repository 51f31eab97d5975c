// The records translated by hand: motion starts, feed, spindle, coolant,
// part name, tool change, curves, offsets, units, multi-axis state and
// workplanes. Motion and drilling cycles are in trdCLDATAReaderMotion.cpp.
#include <array>
#include <cmath>

#include "compat/text/numbers.h"
#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

struct Coolant {
  std::int32_t word;
  std::u16string_view command;
  const char16_t* value;
};

constexpr std::array<Coolant, 8> kCoolants = {{
    {71, corCode::kCoolantOn, u"ON"},
    {72, corCode::kCoolantOff, u"OFF"},
    {89, corCode::kCoolantOn, u"FLOOD"},
    {90, corCode::kCoolantOn, u"MIST"},
    {91, corCode::kCoolantOn, u"TAPPING"},
    {92, corCode::kCoolantOn, u"THROUGH"},
    {93, corCode::kCoolantOn, u"AIR"},
    {94, corCode::kCoolantOn, u"DOUBLE"},
}};

constexpr int kUnitsMillimetre = 171;
constexpr int kUnitsInch = 173;
constexpr int kSpindleCounterClockwise = 59;
constexpr int kSpindleClockwise = 60;
constexpr int kWorkplaneWords = 17;
// Origin, then the nine axis values, of the first workplane (into PS) and of
// a toolpath's workplane (into TP).
constexpr trdCLDATAReaderBase::WorkplaneNames kBaseWorkplaneNames = {u"UX", u"UY", u"UZ", u"U1", u"U2", u"U3",
                                                                     u"U4", u"U5", u"U6", u"U7", u"U8", u"U9"};
constexpr trdCLDATAReaderBase::WorkplaneNames kToolpathWorkplaneNames = {u"XO", u"YO", u"ZO", u"O1", u"O2", u"O3",
                                                                         u"O4", u"O5", u"O6", u"O7", u"O8", u"O9"};

}  // namespace

void trdCLDATAReaderBase::TranslateRecord(bool& headerRead) {
  if (recordClass == 5000 && recordCode != 3) AnnounceMode();
  switch (recordClass) {
    case 2000: TranslatePostprocessorWord(headerRead); break;
    case 3000: TranslateCurve(); break;
    case 5000:
      if (recordCode == 3) {
        TranslateFrom();
      } else if (recordCode == 5) {
        extraVector = false;
        ReadMotion(headerRead);
      } else if (recordCode == 6) {
        Fail(trdMessages::kUnexpectedCont, trdMessages::kUnexpectedContText);
      }
      break;
    case 6000: TranslateToolpathOffset(); break;
    case 9000:
      if (recordCode == 2) TranslateMultiaxisState();
      else if (recordCode == 9)
        TranslateUnits();
      break;
    case 28000: TranslateWorkplane(); break;
    case 32000:
      // A continuation that stands alone is read as the motion it continues.
      if (recordCode == 5 || recordCode == 6) {
        extraVector = true;
        ReadMotion(headerRead);
      }
      break;
    default: break;
  }
}

void trdCLDATAReaderBase::AnnounceMode() {
  if (modeAnnounced) return;
  StartCommand(multiAxis ? corCode::kMultiaxisOn : corCode::kMultiaxisOff);
  modeAnnounced = true;
}

void trdCLDATAReaderBase::TranslatePostprocessorWord(bool& headerRead) {
  switch (recordCode) {
    case 5:  // RAPID
      CheckDataWords(0);
      motionMode = kMotionRapid;
      break;
    case 17: motionMode = kMotionPositionOnly; break;
    case 1009:  // FEDRAT
      TranslateFeed();
      motionMode = kMotionLinear;
      break;
    case 1030: TranslateCoolant(); break;
    case 1031: TranslateSpindle(); break;
    case 1045:  // PARTNO
      ReadWordAsText(word_);
      writer->SetRootAttribute(u"name", word_);
      break;
    case 1054: TranslateCycle(); break;
    case 1055: TranslateToolChange(); break;
    case 1079:  // directive
      SkipWord();
      ReadWordAsText(handlerText_);
      TranslatePPrint(handlerText_);
      break;
    case 1094:
      CheckDataWords(1);
      szValue = ReadWordAsReal(word_);
      writer->AddReal(u"SZ", szValue, corCode::kToolpathStart);
      break;
    default: break;
  }
}

void trdCLDATAReaderBase::TranslateFeed() {
  CheckDataWords(2);
  // The feed goes to the program model as it is given (the engine refuses a
  // feed of nothing, as from any input).
  const double feed = ReadWordAsReal(word_);
  utlBstring unitText;
  const std::int32_t unit = ReadWordAsInteger(unitText);
  if (!IsFeedPerRevolution(unit)) {
    feedPerRevolution = 0.0;
    StartCommand(corCode::kFeedRate);
    writer->AddRealText(u"F", word_, {});
    return;
  }
  // The engine, its feed limits and the multi-axis feed are per minute: a
  // feed per revolution is written as the feed a minute at the spindle's
  // speed, and again whenever the speed changes.
  if (!(spindleSpeed > 0.0))
    Fail(trdMessages::kFeedWithoutSpindleSpeed, trdMessages::kFeedWithoutSpindleSpeedText,
         qvtext::FormatIntU16(sequenceNumber).c_str());
  feedPerRevolution = feed;
  WriteFeedPerMinute();
}

void trdCLDATAReaderBase::WriteFeedPerMinute() {
  StartCommand(corCode::kFeedRate);
  writer->AddReal(u"F", feedPerRevolution * spindleSpeed, {});
}

void trdCLDATAReaderBase::TranslateCoolant() {
  CheckDataWords(1);
  const std::int32_t word = ReadWordAsInteger(word_);
  for (const Coolant& coolant : kCoolants) {
    if (coolant.word != word) continue;
    StartCommand(coolant.command);
    writer->AddString(u"CO", coolant.value, {});
    return;
  }
  Fail(trdMessages::kUnknownCoolant, trdMessages::kUnknownCoolantText, word_.c_str());
}

void trdCLDATAReaderBase::TranslateSpindle() {
  const int words = DataWordCount();
  if (words == 1) {
    SkipWord();
    StartCommand(corCode::kSpindleOff);
    writer->AddString(u"SE", u"OFF", {});
  } else if (words == 9) {
    StartCommand(corCode::kSpindleOn);
    spindleSpeed = ReadWordAsReal(word_);
    writer->AddRealText(u"S", word_, {});
    SkipWord();
    const std::int32_t direction = ReadWordAsInteger(word_);
    if (direction == kSpindleCounterClockwise) writer->AddString(u"SE", u"CCW", {});
    else if (direction == kSpindleClockwise)
      writer->AddString(u"SE", u"CW", {});
    else
      Fail(trdMessages::kSyntaxError, trdMessages::kSyntaxErrorText);
    SkipWordsOfRecord(3);
    ReadWordAsReal(word_);
    writer->AddRealText(u"TI", word_, toolChangeCode);
    SkipWordsOfRecord(2);
    if (feedPerRevolution > 0.0 && spindleSpeed > 0.0) WriteFeedPerMinute();
  } else {
    // Neither spindle off nor spindle on: what it asks is not known.
    CheckDataWords(9);
  }
}

void trdCLDATAReaderBase::TranslateToolChange() {
  if (firstToolChange) {
    toolChangeCode = corCode::kFirstToolLoad;
    firstToolChange = false;
  } else {
    toolChangeCode = corCode::kToolChange;
  }
  StartCommand(toolChangeCode);
  toolChanged = true;
  fromAfterToolChange = false;
  ForgetCycleSettings();

  // Words 1 to 8: number, then three values each followed by an unused word,
  // then two more values.
  static constexpr std::array<const char16_t*, 8> kToolWords = {u"TN", nullptr, u"TX", nullptr,
                                                                u"TD", nullptr, u"TB", u"TR"};
  for (const char16_t* name : kToolWords) {
    if (!name) {
      SkipWord();
      continue;
    }
    ReadWordAsReal(word_);
    writer->AddRealText(name, word_, {});
  }
  writer->AddString(u"TT", GetNamedText(u"TT"), {});
  for (const char16_t* name : {u"TL", u"RL", u"TF", u"RO", u"RX", u"RY", u"TE", u"SQ"})
    writer->AddReal(name, GetNamedNumber(name), {});
  if (DataWordCount() > 8) {
    SkipWord();
    ReadWordAsText(word_);
    writer->AddString(u"TS", word_, {});
  }
}

void trdCLDATAReaderBase::TranslateCurve() {
  if (recordCode == 0) {  // spline start
    CheckDataWords(4);
    SkipWordsOfRecord(3);
    ReadWordAsInteger(word_);
    WriteToolChangePrelude();
    StartCommand(corCode::kSplineStart);
    writer->AddIntegerText(u"SO", word_, {});
    motionMode = kMotionSpline;
  } else if (recordCode == 2) {  // circle
    CheckDataWords(12);
    WriteToolChangePrelude();
    StartCommand(corCode::kCircle);
    SkipWordsOfRecord(5);
    writer->AddReal(u"XB", position.point.x, {});
    writer->AddReal(u"YB", position.point.y, {});
    writer->AddReal(u"ZB", position.point.z, {});
    for (const char16_t* name : {u"I", u"J", u"K", u"XA", u"YA", u"ZA", u"RD"}) {
      ReadWordAsReal(word_);
      writer->AddRealText(name, word_, {});
    }
    motionMode = kMotionCircle;
  }
}

void trdCLDATAReaderBase::TranslateFrom() {
  // The point as a motion's (a point of three words while multi-axis is on
  // has no tool axis, one of six while it is off a tool axis nothing would
  // follow); after a motion with a further vector a FROM may carry one too.
  const int pointWords = DataWordCount() - 2;
  const int pointSize = 3 * (multiAxis ? 2 : 1);
  if (pointWords != pointSize && !(extraVector && pointWords == pointSize + 3)) FailPointWords(pointWords, pointSize);
  StartCommand(corCode::kFrom);
  SkipWordsOfRecord(2);
  static constexpr std::array<const char16_t*, 6> kNames = {u"XF", u"YF", u"ZF", u"IF", u"JF", u"KF"};
  // Each FROM carries its point, so that every toolpath starts at its own.
  // The program start takes the FROM of the first toolpath only: it starts
  // the machine, and a later FROM there would start the first toolpath at
  // the later one's point. The FROM's own parameters come first: a target
  // makes its command the current one.
  const int count = multiAxis ? 6 : 3;
  const std::u16string_view targets[2] = {{}, corCode::kProgramStart};
  const int targetCount = motionRead ? 1 : 2;
  if (policy_.fromReadsMotionPoint) {
    // FROM carries no further vector of its own; after a motion that does,
    // it is read only when the record holds it (nothing writes it).
    ReadPoint(pointWords == pointSize + 3);
    const double values[6] = {position.point.x, position.point.y, position.point.z,
                              position.axis.x,  position.axis.y,  position.axis.z};
    for (int t = 0; t < targetCount; ++t)
      for (int i = 0; i < count; ++i) writer->AddReal(kNames[i], values[i], targets[t]);
  } else {
    double values[6] = {};
    std::array<utlBstring, 6> texts;
    for (int i = 0; i < count; ++i) {
      values[i] = ReadWordAsReal(word_);
      texts[i] = word_;
    }
    for (int t = 0; t < targetCount; ++t)
      for (int i = 0; i < count; ++i) writer->AddRealText(kNames[i], texts[i], targets[t]);
    position.point = matVector3D(values[0], values[1], values[2]);
    if (multiAxis) position.axis = matVector3D(values[3], values[4], values[5]);
  }
  fromPosition = position;
  fromHasAxis = multiAxis;
  if (toolChanged) fromAfterToolChange = true;
  if (multiAxis) writer->SetRootAttribute(u"multiaxis", u"1");
}

void trdCLDATAReaderBase::TranslateToolpathOffset() {
  if (recordCode != 4 && recordCode != 5) return;
  CheckDataWords(3);
  SkipWordsOfRecord(2);
  double value = ReadWordAsReal(word_);
  if (recordCode == 4) {
    // Kept, not written: the engine would never see a number that is none.
    if (!std::isfinite(value)) FailNotFinite();
    otOffset = value;
    return;
  }
  if (otOffset > 0.0) value = (value + otOffset) * 0.5;
  writer->AddReal(u"OT", value, corCode::kToolpathStart);
}

void trdCLDATAReaderBase::TranslateMultiaxisState() {
  CheckDataWords(1);
  const bool on = ReadWordAsInteger(word_) != 0;
  if (on == multiAxis) return;
  multiAxis = on;
  // Changed twice before the next motion, the mode needs no announcement.
  modeAnnounced = !modeAnnounced;
}

void trdCLDATAReaderBase::TranslateUnits() {
  CheckDataWords(2);
  const std::int32_t units = ReadWordAsInteger(word_);
  if (units == kUnitsMillimetre) writer->SetRootAttribute(u"units", u"MM");
  else if (units == kUnitsInch)
    writer->SetRootAttribute(u"units", u"INCH");
  else
    Fail(trdMessages::kUnknownUnits, trdMessages::kUnknownUnitsText, word_.c_str());
  SkipWord();
}

void trdCLDATAReaderBase::ReadWorkplane(matWorkplane3D& workplane) {
  SkipWordsOfRecord(2);
  for (double* value : {&workplane.origin.x, &workplane.origin.y, &workplane.origin.z}) *value = ReadWordAsReal(word_);
  for (double& value : workplane.axes.m) value = ReadWordAsReal(word_);
  SkipWordsOfRecord(3);
}

void trdCLDATAReaderBase::TranslateWorkplane() {
  if (recordCode != 1 && recordCode != 2) return;
  CheckDataWords(kWorkplaneWords);
  if (recordCode == 1) {
    if (baseWorkplaneWritten) {
      SkipWordsOfRecord(kWorkplaneWords);
      return;
    }
    baseWorkplaneWritten = true;
    ReadWorkplane(baseWorkplane);
    WriteWorkplane(baseWorkplane, kBaseWorkplaneNames, corCode::kProgramStart);
    return;
  }
  ReadWorkplane(currentWorkplane);
  // Expressed in the base workplane.
  currentWorkplane.Set(baseWorkplane.PointToLocal(currentWorkplane.origin),
                       currentWorkplane.axes * baseWorkplane.axes.Transpose());
  AnnounceMode();
  StartCommand(corCode::kWorkplane);
  // In a toolpath's heading the toolpath element takes the workplane, so
  // that everything the heading starts works in it. Anywhere else no
  // toolpath element is open to take it: OW carries its own values.
  WriteWorkplane(currentWorkplane, kToolpathWorkplaneNames,
                 toolpathStarted ? corCode::kToolpathStart : std::u16string_view());
}

void trdCLDATAReaderBase::WriteWorkplane(const matWorkplane3D& workplane, const WorkplaneNames& names,
                                         std::u16string_view target) {
  const matVector3D& o = workplane.origin;
  for (std::size_t i = 0; i < 3; ++i) writer->AddReal(names[i], i == 0 ? o.x : i == 1 ? o.y : o.z, target);
  for (std::size_t i = 0; i < 9; ++i) writer->AddReal(names[3 + i], workplane.axes.m[i], target);
}
