#pragma once
// The reader of ASCII CLDATA. The file opens with a format declaration: a
// separator byte (';'), entries I<n> (integer fields are n characters wide),
// A<n> (text fields) and F<d><n> (real fields with d exponent and n mantissa
// digits), and the separator again. Then come records, each a run of typed
// fields ended by the separator: the word count, sequence number, class and
// code as I fields, then the data words. A real field is the number's sign,
// its mantissa digits, the exponent's sign and digits: with F25 the field
// "-12345+03" is -0.12345E+03. Consecutive A fields form one text (in
// Windows-1252) without its trailing spaces. Blanks (space, line feed,
// carriage return) may stand between any two fields.
//
// The reader works in place on the mapped file and copies nothing of it.
#include <cstdint>
#include <string>

#include "pathinput/trdCLDATAReaderBase.h"

class trdCLDATAReaderAscii : public trdCLDATAReaderBase {
 public:
  explicit trdCLDATAReaderAscii(trdInfoOutput& output) : trdCLDATAReaderBase(output, kTrdAsciiPolicy) {}
  ~trdCLDATAReaderAscii() override = default;

  int ReadFile(std::string_view file) override;

  // --- Field access, also for tests ----------------------------------------
  // Makes the bytes the input and forgets the widths of any earlier file.
  void BeginInput(std::string_view file);
  // Reads a format declaration at the cursor; its first byte is the separator.
  void ReadFieldFormat();
  // The record count for progress: the sequence number of the last record.
  void CountRecords();
  void ReadRecordHeader() override;
  // One field of any type as text: an A run as ReadString gives it, an F or
  // I field as ReadRealText / ReadIntegerText give it.
  void ReadFieldAsText(utlBstring& out);
  void ReadString(utlBstring& out, int count) override;
  double ReadReal() override;
  void ReadRealText(utlBstring& out) override;
  std::int32_t ReadInteger() override;
  void ReadIntegerText(utlBstring& out) override;
  void SkipWord() override;
  // A hand-coded word: its value, and its text as ReadFieldAsText gives it.
  double ReadWordAsReal(utlBstring& text) override;
  // The letter of the next field, or the separator that ends the record.
  char TypeLetter() const { return static_cast<char>(typeLetter_); }

  int integerWidth() const { return integerWidth_; }
  int textWidth() const { return textWidth_; }
  int mantissaDigits() const { return mantissaDigits_; }
  int exponentDigits() const { return exponentDigits_; }

 protected:
  void SkipWords(int count) override;
  std::int32_t ReadWordAsInteger(utlBstring& text) override;
  void ReadWordAsText(utlBstring& text) override;
  void SkipRecord() override;
  void SkipRecords(int count) override;
  int DataWordCount() const override { return wordCount - 3; }
  void ReadLookAheadHeader() override;

 private:
  static constexpr int kUndeclared = -1;
  static constexpr int kEndOfData = -1;

  [[noreturn]] void SyntaxError();
  bool AtSeparator() const { return typeLetter_ == static_cast<unsigned char>(separator_); }
  void SkipBlanks();
  // Reads the next type letter (kEndOfData at the end of the file).
  void NextTypeLetter();
  // The next `width` bytes as one field; error 418 for an undeclared width or
  // a field that runs past the end of the file.
  std::string_view TakeField(std::int64_t width);
  std::string_view TakeIntegerField();
  // An F field; error 418 unless it is sign, digits, sign, digits of the
  // declared widths.
  std::string_view TakeRealField();
  std::int32_t ParseIntegerField(std::string_view field);
  // The value of the next I field, or of the next F field: read straight
  // from the file's bytes, each exactly as its text would read.
  std::int32_t TakeIntegerValue();
  double TakeRealValue();
  // Builds the text of an F field into number_.
  void BuildRealText(std::string_view field);
  std::int32_t ReadDeclarationNumber();
  std::int64_t RealFieldWidth() const;

  int integerWidth_ = kUndeclared;
  int textWidth_ = kUndeclared;
  int mantissaDigits_ = kUndeclared;
  int exponentDigits_ = kUndeclared;
  char separator_ = ';';
  int typeLetter_ = kEndOfData;
  std::string number_;  // reused for every number's text
};
