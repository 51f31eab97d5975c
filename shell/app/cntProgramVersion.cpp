/*
 * Holds one version object, built at the first call and shared by reference.
 */
#include "shell/app/cntProgramVersion.h"

utlVersion& cntProgramVersion() {
  static utlVersion version;
  return version;
}
