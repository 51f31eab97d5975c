/*
 * Registers the records in two steps: the pairs translated by hand, all but one without words,
 * then the table-driven ones with their word lists. A list follows the record word by word: a word
 * may name a parameter, call a handler of the reader or merely hold its place, and a minor word
 * branches to a further list by its value. The helpers at the top append the word patterns that
 * recur. Words are appended on each call, so the build expects an empty map; a second run on the
 * same map would lengthen the lists already there.
 */
#include "pathinput/trdStandardRecordMap.h"

#include <array>
#include <utility>

#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/trdCLDATAReaderBase.h"

namespace {

using Reader = trdCLDATAReaderBase;

// The record pairs translated by hand, in the order they are registered.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 23> kHandCoded = {{
    {2000, 5},    {2000, 17},   {2000, 1009}, {2000, 1030}, {2000, 1031}, {2000, 1045}, {2000, 1054}, {2000, 1055},
    {2000, 1079}, {2000, 1094}, {3000, 0},    {3000, 2},    {5000, 3},    {5000, 5},    {5000, 6},    {6000, 4},
    {6000, 5},    {9000, 2},    {9000, 9},    {28000, 1},   {28000, 2},   {32000, 5},   {32000, 6},
}};

void AddHandler(trdWordList& list, int kind, trdWordHandler handler, const char16_t* name = u"") {
  list.AddWord(kind)->SetHandler(handler, name);
}

// rest · the record's last word read by the handler as a real.
void LastRealTo(trdWordList& list, trdWordHandler handler, const char16_t* name = u"") {
  // This word has neither name nor handler, so only the real after it reaches the handler.
  list.AddWord(kWordString);
  AddHandler(list, kWordReal, handler, name);
}

// A string for the handler, then a real that is not used.
void StringTo(trdWordList& list, trdWordHandler handler, const char16_t* name) {
  AddHandler(list, kWordString, handler, name);
  list.AddWord(kWordReal);
}

// MK = the movement kind, then skipped words and the rest.
void MovementKind(trdWordList& list, const char16_t* kind, int skippedIntegers) {
  list.AddWord(kWordString, u"MK", kind);
  // The count evens out the record's length: kind 0 has one minor word and two integers, while a
  // link under value 1 has two minor words and one integer, three numbers either way.
  for (int i = 0; i < skippedIntegers; ++i) list.AddWord(kWordInteger);
  list.AddWord(kWordString);
}

void AddMovementKinds(trdRecordMap& map) {
  trdRecordDescriptor* record = map.AddRecord(20000, 0, trdRecordDescriptor::kTableDriven);
  record->element = corCode::kMovementKind;
  trdWordDescriptor* minor = record->words.AddWord(kWordMinor);
  MovementKind(*minor->AddMinorList(0), u"CUTTING", 2);
  // Values 1 and 2 do not settle the kind alone: the next word decides, and 2, 5 and 6 mean the
  // same under both.
  for (std::int32_t value : {1, 2}) {
    trdWordDescriptor* subMinor = minor->AddMinorList(value)->AddWord(kWordMinor);
    MovementKind(*subMinor->AddMinorList(2), u"LINK", 1);
    MovementKind(*subMinor->AddMinorList(5), u"APPROACH", 1);
    MovementKind(*subMinor->AddMinorList(6), u"RETRACT", 1);
  }
  const std::pair<std::int32_t, const char16_t*> kinds[] = {
      {3, u"PLUNGE"},      {4, u"LEAD_IN"},      {5, u"LEAD_OUT"},      {6, u"CYCLE_LINK"}, {7, u"CYCLE_PLUNGE"},
      {8, u"CYCLE_RAPID"}, {9, u"CYCLE_OUTPUT"}, {10, u"JOINUP_3AXIS"}, {11, u"JOINUP"},
  };
  for (const auto& [value, kind] : kinds) MovementKind(*minor->AddMinorList(value), kind, 2);
}

void AddToolAndCycleData(trdRecordMap& map) {
  trdWordDescriptor* minor = map.AddRecord(29000, 0, trdRecordDescriptor::kTableDriven)->words.AddWord(kWordMinor);
  // AddMinorList gives back the list already made for a value, so asking twice for the same value
  // extends one list.
  auto list = [minor](std::int32_t value) -> trdWordList& { return *minor->AddMinorList(value); };

  trdWordList& toolType = list(1);
  AddHandler(toolType, kWordString, &Reader::StoreNamedValue, u"TT");
  AddHandler(toolType, kWordReal, &Reader::StoreNamedValue, u"TL");
  StringTo(list(3), &Reader::WriteToToolpath, u"WN");
  StringTo(list(4), &Reader::WriteToToolpath, u"TO");
  StringTo(list(20), &Reader::WriteToProgramStart, u"WI");
  StringTo(list(40), &Reader::WriteToolpathString, u"SF");
  StringTo(list(60), &Reader::WriteToProgramStart, u"PG");

  const std::pair<std::int32_t, const char16_t*> stored[] = {
      {2, u"RL"},  {5, u"DW"},  {6, u"HT"},  {7, u"HD"},  {11, u"DQ"}, {12, u"PT"}, {23, u"PD"},
      {24, u"MP"}, {25, u"RF"}, {26, u"RE"}, {28, u"DU"}, {41, u"TF"}, {42, u"RO"},
  };
  for (const auto& [value, name] : stored) LastRealTo(list(value), &Reader::StoreNamedValue, name);
  LastRealTo(list(9), &Reader::StartDataCommand, u"RC");
  LastRealTo(list(10), &Reader::StartDataCommand, u"RP");
  LastRealTo(list(21), &Reader::MarkExpandedCycle);
  LastRealTo(list(22), &Reader::StoreCycleReal);
  LastRealTo(list(27), &Reader::WriteRetractMode);
  LastRealTo(list(45), &Reader::WriteToProgramStart, u"NO");
  LastRealTo(list(47), &Reader::WriteMachiningType);
  LastRealTo(list(99), &Reader::StartTECommand);
  // Here the words have neither name nor handler; the two calls for each value fill the same list,
  // a string and then a real.
  for (std::int32_t value : {8, 43, 44, 100}) {
    list(value).AddWord(kWordString);
    list(value).AddWord(kWordReal);
  }
}

void AddTableDriven(trdRecordMap& map) {
  // The returned address stays good while more records are added, because the map owns each
  // descriptor through a pointer and does not move it.
  auto record = [&map](std::int32_t recordClass, std::int32_t code, std::u16string_view element = {}) {
    trdRecordDescriptor* descriptor = map.AddRecord(recordClass, code, trdRecordDescriptor::kTableDriven);
    descriptor->element = element;
    return &descriptor->words;
  };

  trdWordList* words = record(2000, 1004);
  words->AddWord(kWordInteger);
  AddHandler(*words, kWordReal, &Reader::WriteToToolpath, u"ZS");

  trdWordDescriptor* compensation = record(2000, 1007, corCode::kCutterCompensation)->AddWord(kWordMinor);
  // The minor value selects the text: 71 gives CU=ON, 24 gives RIGHT and 8 gives LEFT, while 72
  // goes to a handler.
  compensation->AddMinorList(71)->AddWord(kWordString, u"CU", u"ON");
  AddHandler(*compensation->AddMinorList(72), kWordString, &Reader::StartCompensationOff);
  compensation->AddMinorList(24)->AddWord(kWordString, u"CU", u"RIGHT");
  compensation->AddMinorList(8)->AddWord(kWordString, u"CU", u"LEFT");

  record(2000, 1010, corCode::kMovementKind)->AddWord(kWordReal, u"DE");

  words = record(2000, 1014);
  for (const char16_t* name : {u"X1", u"Y1", u"Z1", u"X2", u"Y2", u"Z2"})
    AddHandler(*words, kWordReal, &Reader::WriteToProgramStart, name);

  record(2000, 1044, corCode::kStatusText)->AddWord(kWordString, u"ST");
  record(2000, 1046, corCode::kPermanentComment)->AddWord(kWordString, u"PC");

  words = record(6000, 6);
  // Seven reals in record order, of which the third, fourth, sixth and seventh are stored; the
  // bare ones must stay, or the later handlers would read the wrong word.
  words->AddWord(kWordReal);
  words->AddWord(kWordReal);
  AddHandler(*words, kWordReal, &Reader::StoreNamedValue, u"RX");
  AddHandler(*words, kWordReal, &Reader::StoreNamedValue, u"RY");
  words->AddWord(kWordReal);
  AddHandler(*words, kWordReal, &Reader::StoreNamedValue, u"TE");
  AddHandler(*words, kWordReal, &Reader::StoreNamedValue, u"SQ");

  AddHandler(*record(18000, 1), kWordReal, &Reader::WriteToToolpath, u"TK");
  AddMovementKinds(map);
  AddToolAndCycleData(map);

  words = record(30000, 0);
  words->AddWord(kWordReal);
  AddHandler(*words, kWordString, &Reader::WriteNamedValue);
}

}  // namespace

void trdBuildStandardRecordMap(trdRecordMap& map) {
  for (const auto& [recordClass, code] : kHandCoded) {
    trdRecordDescriptor* record = map.AddRecord(recordClass, code, trdRecordDescriptor::kHandCoded);
    if (recordClass == 2000 && code == 1009) {
      // Described like a table-driven record, but translated by hand.
      record->element = corCode::kFeedRate;
      record->words.AddWord(kWordInteger);
      record->words.AddWord(kWordInteger);
    }
  }
  // The two tables share no pair. A shared one would keep the hand-coded flag, since AddRecord
  // returns the descriptor already there.
  AddTableDriven(map);
}
