#include "kinematics/matGlobalTolerances.h"

namespace {

matTolerances MakeDefaults() {
  matTolerances tolerances;
  tolerances.SetDefaults();
  return tolerances;
}

// Built on first use, and at load at the latest.
[[maybe_unused]] const matTolerances& builtAtLoad = matGlobalTolerances();

}  // namespace

matTolerances& matGlobalTolerances() {
  static matTolerances tolerances = MakeDefaults();
  return tolerances;
}
