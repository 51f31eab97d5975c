#pragma once
// The reader of binary CLDATA. The file is the byte 'K', then physical
// segments: a length byte, the data, and one trailing byte. A length byte
// 0x81 means 128 data bytes and a record that goes on in the next segment;
// any other value n means n data bytes and the record's last segment. A
// record's data, joined over its segments, is a 16-bit word count, then
// 4-byte words: sequence number, class, code (only with a count above 2)
// and the data words. Numbers are little-endian. A data word is read as the
// record expects it: an integer is its low 16 bits, unsigned; a real is a
// single-precision number; a character is its first byte (Windows-1252).
// Since the count takes 2 bytes, a word that crosses into the next segment
// has 2 bytes in each.
//
// The reader works in place on the input's bytes, each segment read into the
// window before it is read. Every read is checked against the file's end: a segment or record that runs past it, or a
// file without its end record, is a reading error.
#include <cstdint>
#include <string_view>

#include "pathinput/trdCLDATAReaderBase.h"

class trdCLDATAReaderBin final : public trdCLDATAReaderBase {
 public:
  explicit trdCLDATAReaderBin(trdInfoOutput& output) : trdCLDATAReaderBase(output, kTrdBinaryPolicy) {}
  ~trdCLDATAReaderBin() override = default;

  int ReadFile(std::string_view file) override;

  // --- Segment and word access, also for tests ----------------------------
  // Makes the bytes the input, the cursor at the first byte.
  void BeginInput(std::string_view file);
  // The record count for progress: the last record's sequence number, plus
  // 65535 for each record numbered 65535 (the numbers wrap there).
  void CountRecords();
  // Reads the header at the cursor (a record's first length byte); the word
  // count kept is that of the data words.
  void ReadRecordHeader() override;
  // Moves the cursor to the length byte of the next record, past the rest
  // of the current one, whatever of it has been read.
  void SkipToNextRecord();
  // Passes over `count` words, or over the rest of the record when it holds
  // fewer.
  void SkipWords(int count) override;
  // `count` words, or with a negative count the words the current word
  // lists leave over; one character per word.
  void ReadString(utlBstring& out, int count) override;
  double ReadReal() override;
  // The single-precision value as "%.20g".
  void ReadRealText(utlBstring& out) override;
  std::int32_t ReadInteger() override;
  void ReadIntegerText(utlBstring& out) override;
  // One word of a hand-coded record: error 418 when the record has no more.
  void SkipWord() override { ReadWord(); }

 protected:
  double ReadWordAsReal(utlBstring& text) override;
  std::int32_t ReadWordAsInteger(utlBstring& text) override;
  // The rest of the record as characters.
  void ReadWordAsText(utlBstring& text) override;
  // Nothing: the record loop moves on to the next record by itself.
  void SkipRecord() override {}
  void SkipRecords(int count) override;
  void ReadLookAheadHeader() override;

 private:
  // One 4-byte word, joined across a segment boundary.
  std::uint32_t ReadWord();
  // Reads the length byte at the cursor; error `number` when it or the
  // segment's data lie past the file's end.
  void ReadSegmentLength(int number);
  // The byte after the current segment's trailing byte; error `number` when
  // the file ends before it.
  void StepPastSegment(int number);
  [[noreturn]] void ReadingError(int number);

  int wordsRead_ = 0;  // data words of the current record read so far
};
