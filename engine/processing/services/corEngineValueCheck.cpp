// The values a script's SetParam cannot give a register. Converted as they
// are, they would reach the NC file as something the script never meant: no
// value (a misspelt property) as 0, an infinity clamped, 2.7 as tool 3.
#include <cmath>

#include "compat/text/numbers.h"
#include "engine/foundation/registers/corVariantTypeName.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/output/corOutputWriter.h"
#include "engine/processing/services/corEngineServices.h"

namespace {

// A whole number that arithmetic left a little off (0.1 * 30) still is one.
bool IsWholeNumber(double value) {
  return std::fabs(value - std::nearbyint(value)) <= 1e-9 * std::fmax(1.0, std::fabs(value));
}

const char16_t* NameOfNonFinite(double value) {
  if (std::isnan(value)) return u"NaN";
  return value > 0 ? u"Infinity" : u"-Infinity";
}

}  // namespace

void corEngineServices::RefuseUnsettableValue(const corRegBase& reg, const qvcom::Variant& value) {
  const auto refuseConversion = [&] {
    state_.Error(0, 59, u"Type conversion from '%1' type to '%2' type has failed in %3 for %pr(%4)%",
                 corVariantTypeName(value.Type()).c_str(), reg.GetTypeName().c_str(), u"SetParam", reg.GetId().c_str());
    throw utlReportedError();
  };
  if (value.Type() == qvcom::VT_EMPTY) refuseConversion();
  const qvcom::VARTYPE type = reg.GetValueType();
  if (type == qvcom::VT_BSTR) return;
  qvcom::Variant real;
  if (qvcom::Failed(qvcom::ChangeType(real, value, qvcom::VT_R8)) || real.Type() != qvcom::VT_R8) return;
  const double number = real.DoubleValue();
  if (!std::isfinite(number)) {
    state_.Error(0, corOutputWriter::kNotFiniteNumber, corOutputWriter::kNotFiniteNumberText, reg.GetId().c_str(),
                 NameOfNonFinite(number));
    throw utlReportedError();
  }
  if (type == qvcom::VT_I4 && !IsWholeNumber(number)) refuseConversion();
  // Tool and block numbers are kept as reals but count: T2.7 would be
  // written as T3, and N25.5 would round the numbering.
  if (!IsWholeNumber(number) && (reg.GetId() == u"TN" || reg.GetId() == u"N")) {
    state_.Error(0, kWholeNumbersOnly, kWholeNumbersOnlyText, reg.GetId().c_str(),
                 qvtext::FormatDoubleShortestU16(number).c_str());
    throw utlReportedError();
  }
}
