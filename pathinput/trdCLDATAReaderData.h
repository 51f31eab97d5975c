#pragma once
// The state of one reading pass: where the reader stands in the input file,
// the current record, what earlier records left for later ones (motion mode,
// position, workplanes, tool and cycle data, named values) and the writer
// that receives the program model.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "pathinput/trdDrillingCycleHelper.h"

class trdRecordDescriptor;
class trdRecordMap;
class trdXMLWriterBase;

// Motion kinds left by one record for the motion records that follow.
enum trdMotionMode : std::int32_t {
  kMotionNone = 0,
  kMotionRapid = 2,
  kMotionLinear = 3,
  kMotionPositionOnly = 4,
  kMotionCircle = 5,
  kMotionDrillingCycle = 6,
  kMotionSpline = 7,
};

// A point of a motion: tool tip, tool axis and the further vector of the
// records that carry one.
struct trdPosition {
  matVector3D point;
  matVector3D axis;
  matVector3D extra;
};

class trdCLDATAReaderData {
 public:
  trdCLDATAReaderData() { Reset(); }
  virtual ~trdCLDATAReaderData() = default;

  // Back to the state of a new pass. The version text, the writer, the
  // record map and the named-value stores stay.
  void Reset();
  // Empties the three named-value stores.
  void ClearNamedValues();

  // The input file's bytes.
  const char* start = nullptr;
  const char* cursor = nullptr;
  const char* end = nullptr;
  std::size_t fileSize = 0;
  // Binary CLDATA: the physical segment being read, and whether the record
  // goes on in the next segment.
  const char* segmentStart = nullptr;
  std::int32_t segmentLength = 0;
  bool continued = false;

  // The current record, as its encoding states it.
  std::int16_t wordCount = 0;
  std::int32_t recordClass = 0;
  std::int32_t recordCode = 0;
  std::int32_t sequenceNumber = 0;

  bool versionWrittenToProgramStart = false;  // the first CODEBASE also went to PS
  std::int32_t commandCount = 0;
  std::int32_t motionMode = kMotionNone;
  bool multiAxis = false;
  bool modeAnnounced = true;
  trdPosition position;
  trdPosition fromPosition;
  trdDrillingCycleHelper cycle;
  matWorkplane3D baseWorkplane;
  matWorkplane3D currentWorkplane;
  bool toolpathStarted = false;
  bool motionRead = false;  // a motion record has been read: a FROM now starts a later toolpath
  bool firstToolChange = true;
  bool toolChanged = false;
  bool fromAfterToolChange = false;  // a FROM came since the last tool change (fromPosition)
  bool fromHasAxis = false;          // that FROM gave a tool axis of its own
  bool baseWorkplaneWritten = false;
  double otOffset = 0.0;
  double szValue = 0.0;
  // The last spindle speed (revolutions a minute) and, while the feed is
  // given per revolution, that feed: the engine's feed is per minute.
  double spindleSpeed = 0.0;
  double feedPerRevolution = 0.0;
  bool extraVector = false;
  std::int32_t totalRecords = 0;
  utlBstring versionText;
  const trdRecordDescriptor* found = nullptr;
  std::map<utlBstring, double> numberStore;
  std::map<utlBstring, utlBstring> textStore;
  std::map<utlBstring, std::int32_t> integerStore;
  utlBstring cycleCommandCode;
  // The hole top of the cycle being written, for each of its holes.
  std::optional<double> cycleHoleTop;
  utlBstring toolChangeCode;
  utlSafePointer<trdXMLWriterBase> writer;
  const trdRecordMap* recordMap = nullptr;
};
