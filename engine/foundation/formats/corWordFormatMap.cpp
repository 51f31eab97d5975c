/*
 * Fills a growing list of word formats with settings, handing each new format the map's shared
 * data and message output.
 */
#include "engine/foundation/formats/corWordFormatMap.h"

corWordFormatMap::corWordFormatMap(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corSharedData> shared,
                                   utlSafePointer<utlInfoOutput> output)
    : RegisterMap(registerMap), shared_(shared), output_(output) {}

int corWordFormatMap::AddFormat(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces,
                                const utlBstring& iZeroString, int iDecPlaces, int isDefault, double mScale,
                                double iScale) {
  // An ordinary format added to an empty map takes index 0, and a later default call would
  // overwrite it, so the default has to be defined first.
  if ((isDefault == 0) || formats_.empty()) formats_.emplace_back(shared_, output_);
  corWordFormat& format = isDefault != 0 ? formats_.front() : formats_.back();
  format.Define(flagWord, width, mZeroString, mDecPlaces, mScale, iZeroString, iDecPlaces, iScale);
  return static_cast<int>(formats_.size()) - 1;
}

void corWordFormatMap::FailIndex() { throw std::out_of_range("word format index"); }
