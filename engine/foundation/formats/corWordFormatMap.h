#pragma once
// The option file's word formats by index; index 0 is the default format
// that the engine defines at each reset. Appending leaves the formats in
// place, so references to them stay valid.
#include <deque>
#include <stdexcept>

#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"

class corRegisterMap;
class corSharedData;

class corWordFormatMap {
 public:
  corWordFormatMap(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corSharedData> shared,
                   utlSafePointer<utlInfoOutput> output);
  virtual ~corWordFormatMap() = default;

  // isDefault: (re)defines format 0, creating it when there is none;
  // otherwise appends a new format. Returns the number of formats minus one.
  int AddFormat(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces, const utlBstring& iZeroString,
                int iDecPlaces, int isDefault, double mScale, double iScale);
  // An index outside the map is a caller's fault: std::out_of_range.
  corWordFormat& GetFormat(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= formats_.size()) FailIndex();
    return formats_[static_cast<std::size_t>(index)];
  }
  std::size_t Size() const { return formats_.size(); }
  void Clear() { formats_.clear(); }

  utlSafePointer<corRegisterMap> RegisterMap;

 private:
  [[noreturn]] static void FailIndex();

  std::deque<corWordFormat> formats_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> output_;
};
