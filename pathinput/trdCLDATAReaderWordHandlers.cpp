// The word handlers that record-map descriptors name, and the named-value
// stores through which one record leaves values for a later one.
#include "engine/commands/corCommandCatalogue.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdNumbers.h"

namespace {

// Covers just space, tab, carriage return and line feed; a no-break space or other Unicode blank
// counts as text.
bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The result is a view into the caller's characters, so it must not outlive them. Text that is all
// white space comes back empty.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A handler's string runs over the words its record's lists leave to it.
constexpr int kRestOfRecord = -1;

}  // namespace

// Nothing is written here: the value waits in the cycle state instead of going to the writer.
void trdCLDATAReaderBase::StoreCycleReal(int, const utlBstring&) { cycle.di = ReadReal(); }

// The record starts no command of its own, so nothing is withdrawn here:
// the current command is the one before it (a move, a feed), still wanted.
void trdCLDATAReaderBase::MarkExpandedCycle(int, const utlBstring&) {
  SkipWords(1);
  StartCommand(corCode::kStatusText);
  writer->AddString(u"ST", u"Expanded drilling cycle follows", {});
}

// CUTCOM/OFF is a command of its own; its record starts no CC before it.
void trdCLDATAReaderBase::StartCompensationOff(int, const utlBstring&) {
  StartCommand(corCode::kCompensationOff);
  writer->AddString(u"CU", u"OFF", {});
}

// The kind picks the store as well as the way the word is read, and the three stores are separate.
// A value kept as an integer is therefore not found by GetNamedNumber, even under the same name.
// An unknown kind reads nothing and so leaves the word unread.
void trdCLDATAReaderBase::StoreNamedValue(int kind, const utlBstring& name) {
  switch (kind) {
    case kWordInteger: SetNamedInteger(name, ReadInteger()); break;
    case kWordString:
      ReadString(handlerText_, kRestOfRecord);
      SetNamedText(name, handlerText_);
      break;
    case kWordReal: SetNamedNumber(name, ReadReal()); break;
    default: break;
  }
}

void trdCLDATAReaderBase::WriteToProgramStart(int kind, const utlBstring& name) {
  WriteWordTo(kind, name, corCode::kProgramStart);
}

void trdCLDATAReaderBase::WriteToToolpath(int kind, const utlBstring& name) {
  WriteWordTo(kind, name, corCode::kToolpathStart);
}

// Shared by the program-start and toolpath handlers, which differ only in the target. A string
// passes through handlerText_, a buffer the string handlers share, so its earlier content is lost.
void trdCLDATAReaderBase::WriteWordTo(int kind, const utlBstring& name, std::u16string_view target) {
  switch (kind) {
    case kWordInteger: writer->AddInteger(name, ReadInteger(), target); break;
    case kWordString:
      ReadString(handlerText_, kRestOfRecord);
      writer->AddString(name, handlerText_, target);
      break;
    case kWordReal: writer->AddReal(name, ReadReal(), target); break;
    default: break;
  }
}

// In a toolpath's heading the string goes straight to the toolpath element with its kind. Before
// one it is kept by name for a later record, and the kind is dropped. TranslateToolChange, for
// one, picks up TT from that text store.
void trdCLDATAReaderBase::WriteToolpathString(int kind, const utlBstring& name) {
  ReadString(handlerText_, kRestOfRecord);
  if (toolpathStarted) writer->AddTypedParameter(name, handlerText_, kind, corCode::kToolpathStart);
  else
    SetNamedText(name, handlerText_);
}

// The word is read whether or not its value is used. An unlisted code writes nothing, and outside
// a heading the type is dropped, not kept for later as WriteToolpathString does.
void trdCLDATAReaderBase::WriteMachiningType(int, const utlBstring&) {
  const char16_t* type = nullptr;
  switch (trdTruncateToInt32(ReadReal())) {
    case 1: type = u"FINISHING"; break;
    case 2: type = u"ROUGHING"; break;
    case 3: type = u"DRILLING"; break;
    case 4: type = u"SEMIFINISHING"; break;
    default: break;
  }
  if (toolpathStarted && type) writer->AddString(u"SR", type, corCode::kToolpathStart);
}

void trdCLDATAReaderBase::StartDataCommand(int, const utlBstring& name) {
  // Read before the command is started, so a read that throws leaves no command without its value.
  const double value = ReadReal();
  writer->StartCommand(corCode::kMovementKind);
  writer->AddReal(name, value, {});
}

void trdCLDATAReaderBase::StartTECommand(int, const utlBstring&) {
  // The value is not used; the call is there for reading the word.
  ReadReal();
  writer->StartCommand(corCode::kToolEntry);
}

// Splits the text at its first space: "AB  12 " gives DN "AB" and DV "12". Text without a space,
// or starting with one, writes nothing. A tab does not split, so it stays inside the name.
void trdCLDATAReaderBase::WriteNamedValue(int, const utlBstring&) {
  ReadString(handlerText_, kRestOfRecord);
  const std::u16string_view text = handlerText_;
  const std::size_t space = text.find(u' ');
  if (space == std::u16string_view::npos) return;
  const std::u16string_view name = Trim(text.substr(0, space));
  if (name.empty()) return;
  writer->StartCommand(corCode::kNamedValue);
  writer->AddString(u"DN", name, {});
  writer->AddString(u"DV", Trim(text.substr(space + 1)), {});
}

// The mode is kept as FC, not written, and lasts until it is replaced or a tool change clears it.
// Any other code leaves the earlier mode in force.
void trdCLDATAReaderBase::WriteRetractMode(int, const utlBstring&) {
  switch (trdTruncateToInt32(ReadReal())) {
    case 0: SetNamedText(u"FC", u"PARTIAL_RETRACT"); break;
    case 1: SetNamedText(u"FC", u"FULL_RETRACT"); break;
    default: break;
  }
}

// A missing name gives 0.0, the same as a stored zero; only wasFound tells the two apart.
double trdCLDATAReaderBase::GetNamedNumber(const utlBstring& name, bool erase, bool* wasFound) {
  const auto entry = numberStore.find(name);
  if (wasFound) *wasFound = entry != numberStore.end();
  if (entry == numberStore.end()) return 0.0;
  const double value = entry->second;
  if (erase) numberStore.erase(entry);
  return value;
}

utlBstring trdCLDATAReaderBase::GetNamedText(const utlBstring& name, bool erase, bool* wasFound) {
  const auto entry = textStore.find(name);
  if (wasFound) *wasFound = entry != textStore.end();
  if (entry == textStore.end()) return utlBstring();
  // Copied before the erase, which destroys the entry it comes from.
  utlBstring value = entry->second;
  if (erase) textStore.erase(entry);
  return value;
}

int trdCLDATAReaderBase::SetNamedInteger(const utlBstring& name, std::int32_t value) {
  // Returns 0 for a new name and 1 when an earlier value was replaced; the last value wins.
  return integerStore.insert_or_assign(name, value).second ? 0 : 1;
}

int trdCLDATAReaderBase::SetNamedText(const utlBstring& name, const utlBstring& value) {
  return textStore.insert_or_assign(name, value).second ? 0 : 1;
}

int trdCLDATAReaderBase::SetNamedNumber(const utlBstring& name, double value) {
  return numberStore.insert_or_assign(name, value).second ? 0 : 1;
}

// Called at each tool change before the tool's own named values are read. Those names (TT, TL, RL
// and the rest) must stay off this list, or the tool change would write empty text and zeros.
void trdCLDATAReaderBase::ForgetCycleSettings() {
  // Every word the cycle-data record keeps for the cycles after it, and the
  // retract mode (DQ is taken out when it is read).
  for (const char16_t* name : {u"HT", u"HD", u"PT", u"PD", u"MP", u"RF", u"RE", u"DU", u"DW", u"FC"})
    ClearNamedValue(name);
}

// Clears all three stores because the same name can hold an entry in each. A name that is absent
// is no error.
void trdCLDATAReaderBase::ClearNamedValue(const utlBstring& name) {
  numberStore.erase(name);
  textStore.erase(name);
  integerStore.erase(name);
}
