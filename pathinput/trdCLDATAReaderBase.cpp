/*
 * Turns CLDATA records into program commands on `writer`, mostly by following the word lists of a
 * record map. BeginProgram opens the output with its start command, TranslateCurrentRecord handles
 * the record whose header fields are current, and EndProgram closes the output. A record is
 * skipped with a warning, translated by its word list, or handed to TranslateRecord. On the
 * word-list path the data words are consumed strictly in order, so each entry must read or pass
 * over exactly its own. The Fail functions report an error and throw utlReportedError, so nothing
 * after a call to them runs.
 */
#include "pathinput/trdCLDATAReaderBase.h"

#include <algorithm>
#include <cmath>

#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

// A negative number shows as its unsigned 32-bit pattern: -1 becomes 4294967295.
utlBstring UnsignedText(std::int32_t value) {
  return utlBstring(qvtext::FormatIntU16(static_cast<std::uint32_t>(value)));
}

}  // namespace

void trdCLDATAReaderBase::BeginProgram(std::int64_t sizeHint) {
  static constexpr std::u16string_view kPointNames[] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT", u"NX", u"NY", u"NZ"};
  for (std::size_t i = 0; i < pointNames_.size(); ++i) pointNames_[i] = writer->BindName(kPointNames[i]);
  labelName_ = writer->BindName(u"MM");
  // The program start comes from no record.
  writer->SetRecord(0);
  // A map may have changed between runs: nothing looked up is kept.
  lookedUpMap_ = nullptr;
  // These zeros match a record of class 0 and code 0 when there is no map. The null result below
  // is then used without a lookup, and it is also what a lookup without a map gives.
  lookedUpClass_ = lookedUpCode_ = 0;
  lookedUp_ = nullptr;
  writer->SizeHint(sizeHint);
  // From here on, input that ends inside a record is reported with that record's sequence number;
  // before this it is a plain syntax error.
  readingRecords_ = true;
  // Zero means that no record came before, which makes FailHeader choose its first-record texts.
  recordBefore_ = 0;
  writer->SetRootAttribute(u"ver", versionText);
  StartCommand(corCode::kProgramStart);
}

void trdCLDATAReaderBase::EndProgram() {
  StartCommand(corCode::kProgramEnd);
  // Written after the end command has started, so that the total includes it, and before the
  // writer closes the program.
  writer->SetRootAttribute(u"commtotal", qvtext::FormatIntU16(commandCount));
  writer->EndProgram();
}

trdCLDATAReaderBase::HRESULT trdCLDATAReaderBase::StartCommand(std::u16string_view code) {
  ++commandCount;
  return writer->StartCommand(code);
}

// The count goes back only on exactly S_OK; after any other result the command still counts in
// `commtotal`.
trdCLDATAReaderBase::HRESULT trdCLDATAReaderBase::CancelCommand() {
  const HRESULT hr = writer->CancelCommand();
  if (hr == qvcom::S_OK) --commandCount;
  return hr;
}

void trdCLDATAReaderBase::FailRecordTooLong() {
  static const std::u16string bound = qvtext::AsciiToU16(std::to_string(kRecordBound));
  Fail(trdMessages::kRecordTooLong, trdMessages::kRecordTooLongText, bound.c_str());
}

void trdCLDATAReaderBase::Fail(int number, const char16_t* text, const char16_t* argument) {
  output_.Error(1, number, text, argument);
  throw utlReportedError();
}

void trdCLDATAReaderBase::FailSyntax() { Fail(trdMessages::kSyntaxError, policy_.syntaxErrorText); }

void trdCLDATAReaderBase::FailHeader(bool atEnd) {
  const utlBstring before = UnsignedText(recordBefore_);
  // Fail throws, so the call after this branch is reached only when there is a previous record to
  // name.
  if (recordBefore_ == 0)
    Fail(trdMessages::kBadHeader, atEnd ? trdMessages::kNoRecordText : trdMessages::kBadFirstHeaderText);
  Fail(trdMessages::kBadHeader, atEnd ? trdMessages::kNoFiniText : trdMessages::kBadHeaderAfterText, before.c_str());
}

void trdCLDATAReaderBase::FailEndInsideRecord() {
  if (!readingRecords_) FailSyntax();
  Fail(trdMessages::kSyntaxError, trdMessages::kEndsInsideRecordText, UnsignedText(sequenceNumber).c_str());
}

void trdCLDATAReaderBase::FailNotFinite() {
  output_.Error(1, trdMessages::kSyntaxError, trdMessages::kNotFiniteText, UnsignedText(sequenceNumber).c_str(),
                UnsignedText(recordClass).c_str());
  throw utlReportedError();
}

void trdCLDATAReaderBase::FailTextForNumber(std::u16string_view text) {
  // Control characters escaped: the text cannot move the terminal's cursor.
  const utlBstring shown(qvtext::PathForMessage(text));
  output_.Error(1, trdMessages::kSyntaxError, trdMessages::kTextForNumberText, UnsignedText(sequenceNumber).c_str(),
                UnsignedText(recordClass).c_str(), UnsignedText(recordCode).c_str(), shown.c_str());
  throw utlReportedError();
}

void trdCLDATAReaderBase::CheckDataWords(int expected) {
  if (DataWordCount() == expected) [[likely]]
    return;
  output_.Error(1, trdMessages::kSyntaxError, trdMessages::kWordCountText, UnsignedText(sequenceNumber).c_str(),
                UnsignedText(recordClass).c_str(), UnsignedText(recordCode).c_str(),
                qvtext::FormatIntU16(DataWordCount()).c_str(), qvtext::FormatIntU16(expected).c_str());
  throw utlReportedError();
}

void trdCLDATAReaderBase::FailPointWords(int words, int pointSize) {
  output_.Error(1, trdMessages::kSyntaxError, trdMessages::kPointWordsText, UnsignedText(sequenceNumber).c_str(),
                UnsignedText(recordClass).c_str(), UnsignedText(recordCode).c_str(),
                qvtext::FormatIntU16(words).c_str(), qvtext::FormatIntU16(pointSize).c_str());
  throw utlReportedError();
}

// The last lookup is kept, a failed one included, so a run of records with the same map, class and
// code, such as a long series of 5000/5, searches the map once.
void trdCLDATAReaderBase::TranslateCurrentRecord(bool& headerRead) {
  currentList_ = nullptr;
  writer->SetRecord(sequenceNumber);
  if (recordMap != lookedUpMap_ || recordClass != lookedUpClass_ || recordCode != lookedUpCode_) {
    lookedUpMap_ = recordMap;
    lookedUpClass_ = recordClass;
    lookedUpCode_ = recordCode;
    lookedUp_ = recordMap ? recordMap->Find(recordClass, recordCode) : nullptr;
  }
  found = lookedUp_;
  if (!found) {
    output_.RecordWarning(trdMessages::kUnknownRecord, trdMessages::kUnknownRecordText, sequenceNumber,
                          UnsignedText(recordClass).c_str(), UnsignedText(recordCode).c_str());
    SkipRecord();
  } else if (found->flag == trdRecordDescriptor::kTableDriven) {
    TranslateTable();
  } else {
    TranslateRecord(headerRead);
  }
}

// Unless the list opens with a minor code and the descriptor names an element, the command can
// start before any data word is read.
void trdCLDATAReaderBase::TranslateTable() {
  const auto& words = found->words.words;
  if (found->element.empty() || words.empty() || words.front()->kind != kWordMinor) {
    if (!found->element.empty()) StartCommand(found->element);
    TranslateByDescriptor(found->words);
    return;
  }
  // A command led by its minor code (CUTCOM/LEFT, /OFF) starts only once the
  // code is known: on the streaming road a started command is already the
  // engine's, and withdrawing it does not keep it from going out.
  const std::int32_t value = ReadInteger();
  const trdWordList* minor = words.front()->FindMinorList(value);
  // No command has been started yet, so skipping the record is enough and there is nothing to
  // cancel.
  if (!minor) {
    WarnUnknownMinor(value);
    SkipRecord();
    return;
  }
  // A code whose handler starts a command of its own (CUTCOM/OFF) starts no other.
  if (minor->words.empty() || !minor->words.front()->handler) StartCommand(found->element);
  const trdWordList* const outer = currentList_;
  // The nested call below saves this list and puts it back when it returns. The second call starts
  // at entry 1 because the minor code, entry 0, has already been read.
  currentList_ = &found->words;
  TranslateByDescriptor(*minor);
  TranslateByDescriptor(found->words, 1);
  currentList_ = outer;
}

void trdCLDATAReaderBase::WarnUnknownMinor(std::int32_t value) {
  output_.RecordWarning(trdMessages::kUnknownMinor, trdMessages::kUnknownMinorText, sequenceNumber,
                        UnsignedText(value).c_str(), UnsignedText(recordClass).c_str(),
                        UnsignedText(recordCode).c_str());
}

// Runs the entries from `first` on, calling itself for the list a minor code selects. An entry
// with a handler leaves everything to it. Otherwise an empty name means the words are passed over,
// and a non-empty `text` is a constant that is written without consuming a data word. If an error
// is thrown, `currentList_` is not restored here; TranslateCurrentRecord clears it before the next
// record.
void trdCLDATAReaderBase::TranslateByDescriptor(const trdWordList& list, std::size_t first) {
  const trdWordList* const outer = currentList_;
  currentList_ = &list;
  for (std::size_t at = first; at < list.words.size(); ++at) {
    const trdWordDescriptor& d = *list.words[at];
    if (d.handler) {
      (this->*d.handler)(d.kind, d.handlerName);
      continue;
    }
    switch (d.kind) {
      case kWordInteger:
        if (d.name.empty()) {
          SkipWords(1);
        } else if (d.text.empty()) {
          ReadIntegerText(word_);
          writer->AddIntegerText(d.name, word_, {});
        } else {
          writer->AddIntegerText(d.name, d.text, {});
        }
        break;
      case kWordString: {
        // A string takes whatever the list's own positions leave: with 10 data words and 3 such
        // positions, it gets 7.
        const int rest = DataWordCount() - list.CountOwnPositions();
        if (d.name.empty()) {
          SkipWords(rest);
        } else if (d.text.empty()) {
          ReadString(word_, rest);
          writer->AddString(d.name, word_, {});
        } else {
          writer->AddString(d.name, d.text, {});
        }
        break;
      }
      case kWordReal:
        if (d.name.empty()) {
          SkipWords(1);
        } else if (d.numberFormat == 4) {
          if (d.text.empty()) ReadRealText(word_);
          writer->AddRealText(d.name, d.text.empty() ? word_ : d.text, {});
        } else if (d.numberFormat == 0) {
          // Rounds down, not towards zero: 2.7 gives 2, but -2.5 gives -3.
          if (d.text.empty()) writer->AddInteger(d.name, trdTruncateToInt32(std::floor(ReadReal())), {});
          else
            writer->AddIntegerText(d.name, d.text, {});
        }
        break;
      case kWordMinor: {
        const std::int32_t value = ReadInteger();
        if (const trdWordList* minor = d.FindMinorList(value)) {
          TranslateByDescriptor(*minor);
        } else {
          WarnUnknownMinor(value);
          // The record is skipped: the command it started would go out
          // without what the unknown code meant.
          if (!found->element.empty()) CancelCommand();
          SkipRecord();
        }
        break;
      }
      default: break;
    }
  }
  currentList_ = outer;
}

void trdCLDATAReaderBase::FireProgress() {
  // With two passes the scale is doubled: record 40 of 100 in pass 1 is 140 of 200. With one pass
  // the pass number drops out, giving 40 of 100. Doubles keep the sums from overflowing an integer
  // before the clamp, and the clamp is needed because converting an out-of-range double to an
  // unsigned integer is undefined.
  const double total = totalRecords;
  const double twoPass = output_.twoPass ? 1.0 : 0.0;
  const double position = sequenceNumber + twoPass * output_.pass * total;
  const double overall = (twoPass + 1.0) * total;
  // Record numbers are the file's own: below zero in a damaged file.
  output_.fire_on_progress(static_cast<std::uint32_t>(std::clamp(position, 0.0, 4294967295.0)),
                           static_cast<std::uint32_t>(std::clamp(overall, 0.0, 4294967295.0)));
  output_.progressStep += 5;
}
