/*
 * Keeps the pointer in a function-local static, built on first use.
 */
#include "engine/foundation/geometry/corEngineTolerances.h"

utlSafePointer<matTolerances>& corEngineTolerances() {
  static utlSafePointer<matTolerances> current;
  return current;
}
