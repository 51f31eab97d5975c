#include "pathinput/trdInfoOutput.h"

int trdInfoOutput::Reset() {
  utlInfoOutput::Reset();
  progressPosition = 0;
  progressTotal = 1;
  stopSeen = 0;
  terminate = 0;
  progressStep = 0;
  twoPass = false;
  pass = 0;
  return 0;
}

void trdInfoOutput::fire_on_progress(std::uint32_t position, std::uint32_t total) {
  progressPosition = position;
  progressTotal = total;
}
