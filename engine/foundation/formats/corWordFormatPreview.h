#pragma once
// The word format that the user is editing, tried out before it is saved in
// the option file: the user interface gives a whole format description, then
// asks how values would print. The preview keeps a format and settings of
// its own, so it never touches the formats, units or separators of the
// loaded option file.
#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class corWordFormatPreview {
 public:
  explicit corWordFormatPreview(utlSafePointer<utlInfoOutput> info);
  virtual ~corWordFormatPreview() = default;
  corWordFormatPreview(const corWordFormatPreview&) = delete;
  corWordFormatPreview& operator=(const corWordFormatPreview&) = delete;

  // The flag word packs the format's settings as the option file does;
  // valueType 1 int, 2 real, 3 string; units 0 metric, 1 imperial.
  void Define(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces, double mScale,
              const utlBstring& iZeroString, int iDecPlaces, double iScale, const utlBstring& parameterId,
              int valueType, const utlBstring& prefix, const utlBstring& postfix, const utlBstring& decimalSeparator,
              const utlBstring& exponentLetter, int units);
  // The value text formatted between prefix and postfix, escapes resolved;
  // "N/A" when a number does not fit. Numbers, int ones too, are read as the
  // leading decimal number of the text (0 when there is none). Without a
  // defined value type: error 17, raised.
  utlBstring Format(const utlBstring& valueText);

 private:
  utlSafePointer<utlInfoOutput> info_;
  corSharedData shared_;
  utlSmartPtr<corWordFormat> format_;
  utlBstring prefix_;
  utlBstring postfix_;
  int valueType_ = 0;
};
