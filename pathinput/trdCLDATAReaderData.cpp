#include "pathinput/trdCLDATAReaderData.h"

void trdCLDATAReaderData::Reset() {
  wordCount = 0;
  segmentStart = nullptr;
  segmentLength = 0;
  continued = false;
  recordClass = recordCode = sequenceNumber = 0;
  versionWrittenToProgramStart = false;
  commandCount = 0;
  motionMode = kMotionNone;
  multiAxis = false;
  modeAnnounced = true;
  position = trdPosition();
  fromPosition = trdPosition();
  // A new pass or file starts in the machine's own coordinates, with no tool
  // change and no cycle pending from the run before.
  cycle.Reset();
  baseWorkplane.SetIdentity();
  currentWorkplane.SetIdentity();
  toolpathStarted = false;
  motionRead = false;
  firstToolChange = true;
  toolChanged = false;
  fromAfterToolChange = false;
  fromHasAxis = false;
  baseWorkplaneWritten = false;
  otOffset = szValue = 0.0;
  spindleSpeed = feedPerRevolution = 0.0;
  extraVector = false;
  totalRecords = 0;
  found = nullptr;
  cycleCommandCode.clear();
  cycleHoleTop.reset();
  toolChangeCode.clear();
}

void trdCLDATAReaderData::ClearNamedValues() {
  numberStore.clear();
  textStore.clear();
  integerStore.clear();
}
