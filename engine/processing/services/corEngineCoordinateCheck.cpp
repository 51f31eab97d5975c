// What a script's SetParam gives a number register must still be something
// the machine and the word can take: a value the transformer never saw
// (a point the script moves) would otherwise reach the NC file beyond the
// axis travel, and a huge number as hundreds of digits.
#include <cmath>

#include "compat/object/safearray.h"
#include "compat/text/numbers.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/services/corEngineServices.h"

namespace {

// Beyond 15 significant digits a double's decimal print is no longer the
// number that was meant.
constexpr double kMostExactDigits = 1e15;

struct AxisTravel {
  double minimum = 0.0;
  double maximum = 0.0;
};

// The travel of the machine's linear axis `name`; false when it has none
// (no such axis, or an axis without limits).
bool LinearAxisTravel(ImxsTrsLink& transformer, const utlBstring& name, AxisTravel& travel) {
  qvcom::Variant info;
  if (!mxsTrsSucceeded(transformer.GetAxisInfo(qvcom::Bstr(name.c_str()), &info))) return false;
  const qvcom::SafeArray* items = info.ArrayValue();
  // ... type, name, vector and point (6), minimum, initial value, maximum.
  if (!items || items->TotalCount() < 11) return false;
  const auto count = static_cast<std::int32_t>(items->TotalCount());
  qvcom::Variant type, minimum, maximum;
  items->Get(count - 11, &type);
  items->Get(count - 3, &minimum);
  items->Get(count - 1, &maximum);
  if (type.Type() != qvcom::VT_BSTR || !(type.StringValue() == u"linear")) return false;
  travel.minimum = minimum.DoubleValue();
  travel.maximum = maximum.DoubleValue();
  return travel.minimum <= travel.maximum;
}

}  // namespace

void corEngineServices::RefuseUnwritableCoordinate(const corRegBase& reg, double number, int decimals) {
  if (std::fabs(number) * std::pow(10.0, decimals) >= kMostExactDigits) {
    state_.Error(0, kNumberTooLong, kNumberTooLongText, reg.GetId().c_str(),
                 qvtext::FormatDoubleShortestU16(number).c_str(), qvtext::FormatIntU16(decimals).c_str());
    throw utlReportedError();
  }
  const utlBstring& id = reg.GetId();
  if (id.size() != 1 || id[0] < u'X' || id[0] > u'Z') return;
  corRegisterMap& registers = *state_.RegisterMap;
  const double offset = registers.PointToAxisOffset[id[0] - u'X'];
  if (std::isnan(offset) || !registers.Transformer || registers.ToolLength() != registers.PointToAxisToolLength) return;
  // In a local workplane the point is no longer measured along the slides.
  if (state_.BlockMap->GetWPTransform()->IsWorkplaneOn()) return;
  AxisTravel travel;
  if (!LinearAxisTravel(*registers.Transformer, id, travel)) return;
  const double slide = number + offset;
  // The transformer's own band: a slide exactly at its limit is inside.
  constexpr double kBand = 1e-9;
  if (slide >= travel.minimum - kBand && slide <= travel.maximum + kBand) return;
  state_.Error(0, kBeyondTravel, kBeyondTravelText, id.c_str(), qvtext::FormatDoubleShortestU16(number).c_str(),
               qvtext::FormatDoubleShortestU16(slide).c_str(), qvtext::FormatDoubleShortestU16(travel.minimum).c_str(),
               qvtext::FormatDoubleShortestU16(travel.maximum).c_str());
  throw utlReportedError();
}
