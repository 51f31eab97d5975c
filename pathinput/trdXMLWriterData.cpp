#include "pathinput/trdXMLWriterData.h"

trdXMLWriterData::trdXMLWriterData() {
  for (const trdCycleCode& cycle : kTrdCycleCodes) cycleCodes.insert(utlBstring(cycle.command));
}
