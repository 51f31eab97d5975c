// ASCII CLDATA: the format declaration, record headers, skipping and the
// record loop. The fields themselves are in trdCLDATAReaderAsciiFields.cpp.
#include "pathinput/trdCLDATAReaderAscii.h"

#include <limits>

#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void trdCLDATAReaderAscii::BeginInput(std::string_view file) {
  BeginBytes(file);
  // Every file declares its own widths.
  integerWidth_ = textWidth_ = mantissaDigits_ = exponentDigits_ = kUndeclared;
  SettleWidths();
  separator_ = ';';
  typeLetter_ = kEndOfData;
}

int trdCLDATAReaderAscii::ReadFile(std::string_view file) {
  BeginInput(file);
  ReadFieldFormat();
  CountRecords();
  BeginProgram(static_cast<std::int64_t>(fileSize) * 14);
  ReadRecordHeader();
  while (!IsEndRecord()) {
    output_.CheckTerminate();
    bool headerRead = false;
    TranslateCurrentRecord(headerRead);
    if (!headerRead) {
      SkipRecord();
      ReadRecordHeader();
    }
    ReportProgress();
  }
  FailIfInputChanged();
  EndProgram();
  return 0;
}

std::int32_t trdCLDATAReaderAscii::ReadDeclarationNumber() {
  Need(cursor, 1);
  if (cursor >= end || !IsDigit(*cursor)) SyntaxError();
  std::int64_t value = 0;
  // Zeros may lead: byte by byte, each in the window.
  while (cursor < end && (Need(cursor, 1), IsDigit(*cursor))) {
    value = value * 10 + (*cursor++ - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) SyntaxError();
  }
  return static_cast<std::int32_t>(value);
}

void trdCLDATAReaderAscii::ReadFieldFormat() {
  Need(cursor, 1);
  if (cursor >= end) SyntaxError();
  separator_ = *cursor++;
  for (;;) {
    Need(cursor, 2);
    if (cursor >= end) SyntaxError();
    const char letter = *cursor++;
    if (letter == separator_) return SettleWidths();
    switch (letter) {
      case 'I': integerWidth_ = ReadDeclarationNumber(); break;
      case 'A': textWidth_ = ReadDeclarationNumber(); break;
      case 'F':
        if (cursor >= end || !IsDigit(*cursor)) SyntaxError();
        exponentDigits_ = *cursor++ - '0';
        mantissaDigits_ = ReadDeclarationNumber();
        break;
      default: SyntaxError();
    }
  }
}

void trdCLDATAReaderAscii::SettleWidths() {
  realWidth_ = mantissaDigits_ == kUndeclared || exponentDigits_ == kUndeclared
                   ? kUndeclared
                   : 2 + std::int64_t{mantissaDigits_} + exponentDigits_;
  commonReals_ = mantissaDigits_ >= 8 && mantissaDigits_ <= 16 && (exponentDigits_ == 1 || exponentDigits_ == 2);
  headerMask_ = integerWidth_ >= 8   ? ~std::uint64_t{0}
                : integerWidth_ >= 1 ? (std::uint64_t{1} << (8 * integerWidth_)) - 1
                                     : 0;
  // The same bytes may mean another number, or none, under other widths.
  headerFields_ = {};
  knownReals_ = {};
}

void trdCLDATAReaderAscii::CountRecords() {
  const char* const saved = cursor;
  // Back over the file's end to the start of its last record...
  const char* p = end;
  while (p > start && (IsBlank(ByteBefore(p)) || ByteBefore(p) == separator_)) --p;
  const char* const lastByte = p;
  while (p > start && ByteBefore(p) != separator_) {
    --p;
    if (lastByte - p > kRecordBound) FailRecordTooLong();
  }
  if (p == start) SyntaxError();
  // ...then forward to its word count and sequence number.
  while (p < end && (Need(p, 1), *p != 'I')) ++p;
  if (p >= end) SyntaxError();
  cursor = p + 1;
  TakeIntegerField();
  SkipBlanks();
  if (cursor >= end || *cursor != 'I') SyntaxError();
  ++cursor;
  totalRecords = ParseIntegerField(TakeIntegerField());
  cursor = saved;
}

void trdCLDATAReaderAscii::ReadRecordHeader() {
  BeginHeader();
  SkipBlanks();
  if (cursor < end && *cursor == separator_) return ReadDeclarationsAndHeader();
  if (!ReadCommonHeader()) ReadOtherHeader();
}

void trdCLDATAReaderAscii::ReadDeclarationsAndHeader() {
  while (cursor < end && *cursor == separator_) {
    ++cursor;
    ReadFieldFormat();
    SkipBlanks();
  }
  if (!ReadCommonHeader()) ReadOtherHeader();
}

void trdCLDATAReaderAscii::ReadOtherHeader() {
  realPlace_ = 0;
  // Only blanks before the header's first field: the file has ended there.
  const bool atEnd = cursor >= end;
  auto headerField = [this, atEnd]() {
    if (cursor >= end || *cursor != 'I') FailHeader(atEnd);
    ++cursor;
    if (integerWidth_ != kUndeclared && integerWidth_ > end - cursor) FailHeader(false);
    const std::int32_t value = TakeIntegerValue();
    SkipBlanks();
    return value;
  };
  wordCount = static_cast<std::int16_t>(headerField());
  sequenceNumber = headerField();
  recordClass = headerField();
  if (cursor < end && *cursor == 'I') {
    recordCode = headerField();
    NextTypeLetter();
  } else if (cursor < end && *cursor == separator_) {
    ++cursor;
    recordCode = 0;
    typeLetter_ = static_cast<unsigned char>(separator_);
  } else {
    FailHeader(false);
  }
}

void trdCLDATAReaderAscii::SkipRecord() {
  // Field by field, so that a separator inside a text does not end the
  // record; nothing at all when the record has been read to its end.
  while (!AtSeparator()) SkipWord();
}

void trdCLDATAReaderAscii::SkipRecords(int count) {
  SkipRecord();
  for (int i = 0; i < count; ++i) {
    ReadRecordHeader();
    SkipRecord();
  }
}

void trdCLDATAReaderAscii::ReadLookAheadHeader() {
  SkipRecord();
  ReadRecordHeader();
}
