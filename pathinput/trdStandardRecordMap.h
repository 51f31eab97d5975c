#pragma once
// The record map of the CLDATA the readers understand: 34 record types, 23
// translated by hand and 11 described by word lists.
#include "pathinput/trdRecordMap.h"

void trdBuildStandardRecordMap(trdRecordMap& map);
