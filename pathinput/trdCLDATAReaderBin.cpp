// Binary CLDATA: segments, words, record headers, skipping and the record loop.
#include "pathinput/trdCLDATAReaderBin.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "pathinput/trdCp1252.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

constexpr unsigned char kContinuedSegment = 0x81;
constexpr std::int32_t kFullSegment = 128;
constexpr std::int32_t kSequenceWrap = 65535;
// A record header's first segment: word count, sequence number, class.
constexpr std::ptrdiff_t kShortestHeader = 10;
// A segment from its length byte: the byte, the data and the trailing byte.
constexpr std::size_t kSegmentSpan = 1 + kFullSegment + 1;

template <class T>
T ReadLittleEndian(const char* bytes) {
  std::make_unsigned_t<T> value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // One load: the byte loop below is not always merged into one.
    std::memcpy(&value, bytes, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return static_cast<T>(value);
}

}  // namespace

void trdCLDATAReaderBin::ReadingError(int number) {
  // Bytes missing where a header begins: the file ended after a record.
  if (number == trdMessages::kBadHeader) FailHeader(cursor >= end);
  FailEndInsideRecord();
}

void trdCLDATAReaderBin::BeginInput(std::string_view file) {
  BeginBytes(file);
  segmentStart = cursor;
  segmentLength = 0;
  continued = false;
  wordsRead_ = 0;
}

int trdCLDATAReaderBin::ReadFile(std::string_view file) {
  BeginInput(file);
  if (cursor < end) ++cursor;  // the 'K'
  CountRecords();
  BeginProgram(static_cast<std::int64_t>(fileSize) * 7);
  // A motion ends having read the header of the record after it, which is
  // then translated as it stands.
  bool headerRead = false;
  do {
    output_.CheckTerminate();
    if (!headerRead) ReadRecordHeader();
    headerRead = false;
    if (!IsEndRecord()) TranslateCurrentRecord(headerRead);
    if (!headerRead) SkipToNextRecord();
    ReportProgress();
  } while (!IsEndRecord());
  FailIfInputChanged();
  EndProgram();
  return 0;
}

void trdCLDATAReaderBin::CountRecords() {
  std::int64_t wrapOffset = 0;
  std::int32_t last = 0;
  bool beginsRecord = true;
  const char* p = cursor;
  const char* recordStart = p;
  while (end - p > 1) {
    if (beginsRecord) recordStart = p;
    else if (p - recordStart > kRecordBound)
      FailRecordTooLong();
    Need(p, kSegmentSpan);
    const unsigned char length = static_cast<unsigned char>(*p);
    const bool goesOn = length == kContinuedSegment;
    const std::ptrdiff_t dataLength = goesOn ? kFullSegment : length;
    const char* data = p + 1;
    if (beginsRecord) {
      // A header shorter than the reading takes is where the reading fails:
      // no record follows (a run of zero bytes would otherwise be walked
      // two bytes at a time).
      if (end - data < 6 || dataLength < kShortestHeader) break;
      // Numbers written in 16 bits start again after 65535; those written
      // in full width pass it, and count on.
      const std::int32_t sequence = ReadLittleEndian<std::int32_t>(data + 2);
      if (last == kSequenceWrap && sequence < last) wrapOffset += kSequenceWrap;
      last = sequence;
    }
    beginsRecord = !goesOn;
    if (end - data <= dataLength) break;
    p = data + dataLength + 1;
  }
  totalRecords = trdClampToInt32(last + wrapOffset);
}

void trdCLDATAReaderBin::ReadSegmentLength(int number) {
  Need(cursor, kSegmentSpan);
  if (cursor >= end) ReadingError(number);
  const unsigned char length = static_cast<unsigned char>(*cursor++);
  continued = length == kContinuedSegment;
  segmentLength = continued ? kFullSegment : length;
  segmentStart = cursor;
  if (segmentLength > end - segmentStart) ReadingError(number);
}

void trdCLDATAReaderBin::StepPastSegment(int number) {
  // The segment's data lie inside the file; its trailing byte must too.
  if (end - segmentStart <= segmentLength) ReadingError(number);
  cursor = segmentStart + segmentLength + 1;
}

void trdCLDATAReaderBin::ReadRecordHeader() {
  BeginHeader();
  ReadSegmentLength(trdMessages::kBadHeader);
  wordsRead_ = 0;
  const char* const data = segmentStart;
  if (segmentLength < kShortestHeader) ReadingError(trdMessages::kBadHeader);
  const std::int16_t count = ReadLittleEndian<std::int16_t>(data);
  sequenceNumber = ReadLittleEndian<std::int32_t>(data + 2);
  recordClass = ReadLittleEndian<std::int32_t>(data + 6);
  if (count > 2) {
    if (segmentLength < 14) ReadingError(trdMessages::kBadHeader);
    wordCount = static_cast<std::int16_t>(count - 3);
    recordCode = ReadLittleEndian<std::int32_t>(data + 10);
    cursor = data + 14;
  } else {
    wordCount = static_cast<std::int16_t>(count - 2);
    recordCode = 0;
    cursor = data + 10;
  }
}

void trdCLDATAReaderBin::SkipToNextRecord() {
  const bool lastRecord = IsEndRecord();
  // The end record may lack the trailing byte of its last segment.
  if (lastRecord && end - segmentStart <= segmentLength) {
    cursor = end;
    return;
  }
  StepPastSegment(trdMessages::kSyntaxError);
  while (continued) {
    ReadSegmentLength(trdMessages::kSyntaxError);
    if (lastRecord && !continued && end - segmentStart <= segmentLength) {
      cursor = end;
      return;
    }
    StepPastSegment(trdMessages::kSyntaxError);
  }
}

std::uint32_t trdCLDATAReaderBin::ReadWord() {
  // A record shorter than its translation reads: the words after its end
  // belong to the next record.
  if (wordsRead_ >= wordCount) FailSyntax();
  ++wordsRead_;
  if (continued && cursor == segmentStart + segmentLength - 2) {
    const std::uint32_t low = ReadLittleEndian<std::uint16_t>(cursor);
    StepPastSegment(trdMessages::kSyntaxError);
    ReadSegmentLength(trdMessages::kSyntaxError);
    if (end - cursor < 2) ReadingError(trdMessages::kSyntaxError);
    const std::uint32_t high = ReadLittleEndian<std::uint16_t>(cursor);
    cursor += 2;
    return low | (high << 16);
  }
  // A record may claim more words than its segment holds: those are read
  // from the bytes after it, as they stand in the file.
  Need(cursor, 4);
  if (end - cursor < 4) ReadingError(trdMessages::kSyntaxError);
  const std::uint32_t word = ReadLittleEndian<std::uint32_t>(cursor);
  cursor += 4;
  return word;
}

void trdCLDATAReaderBin::SkipWords(int count) {
  // Words the record does not hold are not there to pass over (a line-up
  // of the record map may ask for one more), as in the ASCII reader.
  const int left = wordCount - wordsRead_;
  for (int i = 0; i < count && i < left; ++i) ReadWord();
}

void trdCLDATAReaderBin::ReadString(utlBstring& out, int count) {
  if (count < 0) {
    const trdWordList* list = CurrentWordList();
    count = list ? DataWordCount() - list->CountPositions() : DataWordCount() - wordsRead_;
  }
  out.clear();
  for (int i = 0; i < count; ++i) {
    const char character = static_cast<char>(ReadWord() & 0xFF);
    trdAppendCp1252(out, std::string_view(&character, 1));
  }
  // Trailing blanks are no part of a text, as in ASCII CLDATA (where they
  // pad its fields): a text of blanks is empty from either encoding.
  while (!out.empty() && out.back() == u' ') out.pop_back();
}

double trdCLDATAReaderBin::ReadReal() {
  // A NaN or an infinity goes on as it is: the engine refuses it, naming
  // its parameter, as from any input.
  return std::bit_cast<float>(ReadWord());
}

void trdCLDATAReaderBin::ReadRealText(utlBstring& out) {
  trdNumberBuffer text;
  out.assign(trdRealText(ReadReal(), text));
}

std::int32_t trdCLDATAReaderBin::ReadInteger() { return static_cast<std::int32_t>(ReadWord() & 0xFFFF); }

void trdCLDATAReaderBin::ReadIntegerText(utlBstring& out) {
  trdNumberBuffer text;
  out.assign(trdIntegerText(ReadInteger(), text));
}

double trdCLDATAReaderBin::ReadWordAsReal(utlBstring& text) {
  const double value = ReadReal();
  trdNumberBuffer buffer;
  text.assign(trdRealText(value, buffer));
  return value;
}

std::int32_t trdCLDATAReaderBin::ReadWordAsInteger(utlBstring& text) {
  const std::int32_t value = ReadInteger();
  trdNumberBuffer buffer;
  text.assign(trdIntegerText(value, buffer));
  return value;
}

void trdCLDATAReaderBin::ReadWordAsText(utlBstring& text) { ReadString(text, DataWordCount() - wordsRead_); }

void trdCLDATAReaderBin::SkipRecords(int count) {
  const std::int32_t savedClass = recordClass;
  const std::int32_t savedCode = recordCode;
  for (int i = 0; i < count; ++i) {
    SkipToNextRecord();
    ReadRecordHeader();
    SkipWords(DataWordCount());
  }
  recordClass = savedClass;
  recordCode = savedCode;
}

void trdCLDATAReaderBin::ReadLookAheadHeader() {
  SkipToNextRecord();
  ReadRecordHeader();
}
