#pragma once
// The events of the option-file outline, by dispatch id (4 and 6 are not
// used; OnParamInfo is never fired), and their names for the pages.
#include "compat/object/dispatch.h"

enum OutlineEvent : qvcom::DISPID {
  kOnNodeSelected = 1,
  kOnNodeState = 2,
  kOnAddUserBlock = 3,
  kOnBlockProperties = 5,
  kOnAddStruct = 7,
  kOnDeleteNode = 8,
  kOnUnstructure = 9,
  kOnAddUserParam = 10,
  kOnAddUserGroup = 11,
  kOnParamProperty = 12,
  kOnAddFormat = 13,
  kOnParamInfo = 14,
  kOnEnableDragging = 15,
  kOnDragging = 16,
  kOnDrop = 17,
  kOnComments = 18,
  kOnAddAsFormat = 19,
  kOnNeedCheckNodeName = 20,
  kOnDisallowedMessage = 21,
  kOnMenuCommand = 22,
  kOnAddFunction = 23,
  kOnAddTable = 24,
};

const qvcom::TypeInfo& OutlineEventInfo();
