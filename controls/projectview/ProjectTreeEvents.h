#pragma once
// The events of the project tree, by dispatch id, and its event interface.
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"

enum ProjectTreeEvent : qvcom::DISPID {
  kViewTapEvent = 1,
  kDeleteTapEvent = 2,
  kProcessEvent = 3,
  kUnloadCutEvent = 4,
  kSelectTapEvent = 5,
  kClearTreeEvent = 6,
  kReprocessEvent = 7,
  kReprocessAllEvent = 8,
  kCompareEvent = 9,
  kAddOptEvent = 10,
  kAddCutEvent = 11,
  kSaveOptEvent = 12,
  kUnloadCutAllEvent = 13,
  kOnExplorerCommandEvent = 14,
  kOnSelectNodeEvent = 15,
  kOnSessionPropertiesEvent = 16,
  kOnViewOptEvent = 17,
  kOnNewOptEvent = 18,
  kOnSaveAsOptEvent = 19,
  kOnNewSessionEvent = 20,
  kOnOpenSessionEvent = 21,
  kOnSaveSessionEvent = 22,
  kOnSaveAsSessionEvent = 23,
  kSaveAsCXMEvent = 24,
};

// Their names, for pages that attach handlers by name.
const qvcom::TypeInfo& ProjectTreeEventInfo();
