/*
 * Matches the whole type code against fixed lists, so a code combined with a flag such as VT_BYREF
 * is "unknown"; currency counts as real, a date as string.
 */
#include "engine/foundation/registers/corVariantTypeName.h"

utlBstring corVariantTypeName(qvcom::VARTYPE type) {
  switch (type) {
    case qvcom::VT_I1:
    case qvcom::VT_I2:
    case qvcom::VT_I4:
    case qvcom::VT_UI1:
    case qvcom::VT_UI2:
    case qvcom::VT_UI4:
    case qvcom::VT_INT:
    case qvcom::VT_UINT: return u"integer";
    case qvcom::VT_R4:
    case qvcom::VT_R8:
    case qvcom::VT_CY:
    case qvcom::VT_DECIMAL: return u"real";
    case qvcom::VT_BSTR:
    case qvcom::VT_DATE: return u"string";
    default: return u"unknown";
  }
}
