/*
 * Keeps the latest from-point in the shared data for reuse and recognises the parameter names of a
 * from-point.
 */
#include "engine/processing/blocks/corFromPoint.h"

// New input is used up here, so the next call restores the kept point instead. With neither, it
// returns false and leaves the registers untouched.
bool corTakeFromPoint(corSharedData& shared, const corRegisterMap::PointRegisters& point,
                      const corRegisterMap::PointRegisters& vector) {
  corRegBase* const registers[6] = {point[0].get(), point[1].get(), point[2].get(),
                                    vector[0].get(), vector[1].get(), vector[2].get()};
  if (shared.FromPointInput) {
    for (int k = 0; k < 6; ++k) shared.FromPoint[k] = *registers[k]->GetRawRealRef(0);
    shared.FromPointKept = 1;
    shared.FromPointInput = 0;
    return true;
  }
  if (!shared.FromPointKept) return false;
  for (int k = 0; k < 6; ++k) registers[k]->SetReal(shared.FromPoint[k], registers[k]->GetDecimals(), 0);
  return true;
}

bool corIsFromPointParam(std::u16string_view name) {
  return name.size() == 2 && name[1] == u'F' &&
         std::u16string_view(u"XYZIJK").find(name[0]) != std::u16string_view::npos;
}
