#pragma once
// The name of a VARIANT's type as messages show it: "integer", "real",
// "string" or "unknown".
#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"

utlBstring corVariantTypeName(qvcom::VARTYPE type);
