#pragma once
// A word format: the exact characters of the number or text that follows a
// word's letter in the NC program (sign, zero suppression, decimals, field
// width, scientific notation, scale), with one set of settings for metric
// and one for imperial output, chosen by the units current at each call.
//
// It runs for every NC word of a program: the formatting calls write into a
// buffer of the caller, which keeps its capacity from word to word.
#include <cstdint>
#include <string>

#include "engine/foundation/formats/corNumberDigits.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"

class corRegBase;
class corSharedData;

class corWordFormat {
 public:
  // The zero string that stands for no zero string at all.
  static constexpr std::u16string_view kNoZeroString = u";not-used";
  // FormatNumber status.
  enum Status : int { kFits = 0, kFieldTooNarrow = 1, kExponentTooNarrow = 2 };
  // The largest decimal count that still changes a double's print.
  static constexpr int kMaxDecimals = 1074;

  corWordFormat(utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  virtual ~corWordFormat() = default;

  // Unpacks the flag word and takes every setting. Decimal places are kept
  // within 0 to kMaxDecimals.
  void Define(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces, double mScale,
              const utlBstring& iZeroString, int iDecPlaces, double iScale);
  // Back to the construction defaults.
  void Reset();

  // The register's value formatted (replacing `out`); empty when its output
  // is switched off or it has no value type. `readMode` goes to the
  // register's GetRealForOutput.
  void FormatRegister(const utlSafePointer<corRegBase>& reg, int readMode, utlBstring& out);
  utlBstring FormatRegister(const utlSafePointer<corRegBase>& reg, int readMode);
  // The same text appended to `out`, which keeps what it held before; a
  // number that does not fit (silent or not) appends nothing.
  void AppendRegister(corRegBase& reg, int readMode, utlBstring& out);
  // A value that does not fit is error 23 or 31 (raised), or with `silent`
  // an empty text and status 1 or 2.
  void FormatNumber(double value, int& status, int silent, utlBstring& out);
  utlBstring FormatNumber(double value, int& status, int silent);
  void AppendNumber(double value, int& status, int silent, utlBstring& out);
  // A text longer than the field is cut, with a warning.
  void FormatString(const utlBstring& text, int& status, utlBstring& out);
  utlBstring FormatString(const utlBstring& text, int& status);

  // Settings that the items, the reader and the arc blocks read.
  int GetDecPlaces() const { return decPlaces_[UnitIndex()]; }
  int GetIncremental() const { return incremental_; }
  int GetOutputToTape() const { return outputToTape_; }
  int GetDependency() const { return dependency_; }
  int GetWidthMode() const { return widthMode_; }
  int GetWidth() const { return width_; }
  double GetScale() const { return scale_[UnitIndex()]; }
  const utlBstring& GetCurrentId() const { return currentId_; }
  // The register that the warnings name until the next register is formatted.
  void SetCurrentId(const utlBstring& id) { currentId_ = id; }

 private:
  // 1 for inch output, else 0 (mm, or the input's units before the program start).
  int UnitIndex() const;
  // AppendNumber's common word (AppendCommonWord) of the scaled value, in a
  // format without a field or exponent; false, with nothing appended, for
  // any other word.
  bool AppendIfCommon(double scaled, int unit, utlBstring& out) const;
  // AppendNumber of a word that is not a common word: the digits of either
  // road arranged by Assemble, or the failure to fit.
  [[gnu::noinline]] void AppendOtherNumber(double scaled, int unit, int& status, int silent, utlBstring& out);
  // Appends sign, digits, separator and exponent to `out`; a status other
  // than kFits appends nothing.
  int Assemble(bool negative, corNumberDigits& digits, int unit, utlBstring& out) const;
  // The common word, Assemble's first case, made from the fixed-point road's
  // bits straight into `out`: a magnitude on that road whose whole part is
  // not zero, in a format without a field. False, with nothing appended, for
  // any other word.
  bool AppendCommonWord(bool negative, double magnitude, int decimals, utlBstring& out) const;
  // FormatString's text appended to `out`.
  void AppendString(const utlBstring& text, utlBstring& out);
  // Files the error of a status and raises utlReportedError.
  [[noreturn]] void FailToFit(int status);

  utlBstring currentId_;
  utlSafePointer<utlInfoOutput> output_;
  int outputToTape_ = 1;
  int dependency_ = 0;
  int incremental_ = 0;
  int sign_ = 0;
  int leadZeros_ = 0;
  int trailZeros_ = 0;
  int intZero_ = 1;
  int decZero_ = 1;
  int exponent_ = 0;
  int widthMode_ = 0;
  int width_ = 0;
  int decSep_ = 0;
  utlBstring zeroString_[2];
  int decPlaces_[2] = {0, 0};
  double scale_[2] = {1.0, 1.0};
  utlSafePointer<corSharedData> shared_;
  std::string printBuffer_;  // the general road's print, kept for reuse
};
