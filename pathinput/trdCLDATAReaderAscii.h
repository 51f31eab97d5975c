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
// The reader works in place on the input's bytes and copies nothing of
// them; every field is in the window before it is read.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "pathinput/trdCLDATAReaderBase.h"

class trdCLDATAReaderAscii final : public trdCLDATAReaderBase {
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
  void ReadVector(matVector3D& vector) override;
  void ReadRealText(utlBstring& out) override;
  std::int32_t ReadInteger() override;
  void ReadIntegerText(utlBstring& out) override;
  void SkipWord() override;
  void SkipEachWord(int count) override;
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
  void ReadLookAheadHeader() override;

 private:
  static constexpr int kUndeclared = -1;
  static constexpr int kEndOfData = -1;

  [[noreturn]] void SyntaxError();
  bool AtSeparator() const { return typeLetter_ == static_cast<unsigned char>(separator_); }
  static bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r'; }
  // What a field's common road reads at most past its start, with the
  // letters between fields (ReadVector's three fields), and then some.
  static constexpr std::size_t kFieldLookahead = 256;
  // Passes over blanks; the bytes after them are then in the window.
  void SkipBlanks() {
    do {
      Need(cursor, kFieldLookahead);
      while (cursor < windowEnd_ && IsBlank(*cursor)) ++cursor;
    } while (cursor == windowEnd_ && cursor != end);
    Need(cursor, kFieldLookahead);
  }
  // Reads the next type letter (kEndOfData at the end of the file).
  void NextTypeLetter() {
    SkipBlanks();
    typeLetter_ = cursor < end ? static_cast<unsigned char>(*cursor++) : kEndOfData;
  }
  // The widths that follow from the declaration, after every declaration.
  void SettleWidths();
  // A header in its common form, four I fields of blanks and digits, read
  // at once; false, with nothing read, for any
  // other form, which the general road reads.
  bool ReadCommonHeader();
  // ReadRecordHeader at declarations, and for a header of another form than
  // ReadCommonHeader's: out of line, so that the usual road saves no registers.
  [[gnu::noinline]] void ReadDeclarationsAndHeader();
  [[gnu::noinline]] void ReadOtherHeader();
  // An F field whose value one exact operation gives (eight to sixteen
  // mantissa digits, one or two exponent digits, the digits' value within
  // the exact range), read at once; false, with nothing read, for any other.
  bool TakeCommonRealValue(double& value) {
    // A field with the bytes of one of the last two read at the same place
    // of earlier records (a Z level, a tool axis, the two ends of a zigzag)
    // has its value: its first and last eight bytes cover it.
    if (!commonReals_ || end - cursor < realWidth_) return false;
    const std::size_t place = realPlace_++;
    if (place < knownReals_.size() && realWidth_ <= 16) {
      const std::uint64_t head = LoadWord(cursor);
      const std::uint64_t tail = LoadWord(cursor + realWidth_ - 8);
      for (const KnownReal& known : knownReals_[place].last) {
        if (known.valid && known.head == head && known.tail == tail) {
          value = known.value;
          cursor += realWidth_;
          return true;
        }
      }
    }
    return ParseCommonRealValue(place, value);
  }
  // The general roads of SkipEachWord and ReadVector, out of line so that
  // the usual layout's road saves no registers.
  [[gnu::noinline]] void SkipEachWordApart(int count);
  [[gnu::noinline]] void ReadVectorApart(matVector3D& vector);
  // TakeCommonRealValue of a field not known at its place.
  bool ParseCommonRealValue(std::size_t place, double& value);
  // Eight bytes as one word, the first byte lowest.
  static std::uint64_t LoadWord(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
  }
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
  // TakeRealValue for a field TakeCommonRealValue leaves.
  double TakeOtherRealValue();
  double ParseOtherRealValue();
  // ReadReal, for the word source's callers and within this class.
  double ReadRealField();
  // Builds the text of an F field into number_.
  void BuildRealText(std::string_view field);
  std::int32_t ReadDeclarationNumber();
  std::int64_t RealFieldWidth() const { return realWidth_; }

  int integerWidth_ = kUndeclared;
  int textWidth_ = kUndeclared;
  int mantissaDigits_ = kUndeclared;
  int exponentDigits_ = kUndeclared;
  std::int64_t realWidth_ = kUndeclared;
  std::uint64_t headerMask_ = 0;  // the bytes of an I field in a word, for widths up to 8
  // The declaration's F fields suit TakeCommonRealValue: 8 to 16 mantissa
  // digits, 1 or 2 exponent digits, so 11 to 20 bytes.
  bool commonReals_ = false;
  // What the common roads read last, forgotten with the widths: each header
  // field's bytes (the declared width of them) and value, and the F fields'
  // by their place among the record's F fields read (fields of up to 16
  // bytes, which two words cover).
  struct HeaderField {
    std::uint64_t bytes = 0;
    std::int32_t value = 0;
    bool valid = false;
  };
  std::array<HeaderField, 4> headerFields_{};
  // A header field of the common form read from its bytes into `known`;
  // false, and `known` no longer valid, for any other form.
  bool ParseHeaderField(HeaderField& known, std::uint64_t bytes) const;
  struct KnownReal {
    std::uint64_t head = 0, tail = 0;  // the field's first and last eight bytes
    double value = 0.0;
    bool valid = false;
  };
  struct KnownPlace {
    std::array<KnownReal, 2> last{};
    std::size_t older = 0;  // the one a new field replaces
  };
  std::array<KnownPlace, 9> knownReals_{};
  std::size_t realPlace_ = 0;
  char separator_ = ';';
  int typeLetter_ = kEndOfData;
  std::string number_;  // reused for every number's text
};
