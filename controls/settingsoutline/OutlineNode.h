#pragma once
// What stands behind one row of the option-file outline: the node's record
// (its kind, its code text, whether the user made it, a block's state) and
// how the tree shows it. The page names a node by kind and code text.
#include <cstdint>
#include <vector>

#include "engine/foundation/util/utlBstring.h"

// A row of the outline; 0 is none. Handles are never reused.
using OutlineItem = std::uint32_t;

enum OutlineNodeKind : std::int32_t {
  kBlockNode = 0,
  kCommandGroupNode = 1,
  kStructureNode = 2,
  kSectionNode = 3,
  kParameterNode = 4,
  kParameterGroupNode = 5,
  kGroupParameterNode = 6,
  kFormatNode = 7,
  kAxisParameterNode = 8,
  kWorkplaneParameterNode = 9,
  kSettingsPageNode = 10,
  kScriptFunctionNode = 11,
  kTableNode = 12,
};

// The pictures, by their historic bitmap numbers; 0 shows none.
enum OutlineImage : std::int32_t {
  kNoImage = 0,
  kRootImage = 205,
  kSettingsImage = 207,
  kInitialisationImage = 208,
  kTablesImage = 258,
  kGlobalConstantsImage = 251,
  kCoordinatesImage = 249,
  kFeedRateImage = 254,
  kArcsImage = 250,
  kDrillingImage = 253,
  kMachineKinematicsImage = 252,
  kMultiAxisImage = 248,
  kCommandsImage = 209,
  kTableImage = 259,
  kCommandGroupImage = 210,
  kActiveBlockImage = 211,
  kInactiveBlockImage = 216,
  kDisallowedBlockImage = 237,
  kParametersImage = 213,
  kParameterGroupImage = 222,
  kNumericParameterImage = 231,
  kTextParameterImage = 232,
  kGroupParameterImage = 215,
  kNumericUserParameterImage = 233,
  kTextUserParameterImage = 234,
  kUserGroupParameterImage = 224,
  kStructuresImage = 219,
  kStructureImage = 217,
  kScriptFunctionImage = 218,
  kScriptFunctionsImage = 241,
  kFormatsImage = 220,
  kFormatImage = 221,
};

// A block's picture by its state; none outside 0 to 2.
inline std::int32_t BlockImage(std::int32_t state) {
  switch (state) {
    case 0: return kInactiveBlockImage;
    case 1: return kActiveBlockImage;
    case 2: return kDisallowedBlockImage;
    default: return kNoImage;
  }
}

struct OutlineNode {
  utlBstring name;  // the label shown
  std::int32_t kind = 0;
  std::int32_t user = 0;   // 1: made by the user, its label editable
  std::int32_t index = 0;  // position in its sequence (kinds 1, 3 and 5)
  utlBstring code;         // the other kinds' identifying text
  std::int32_t state = 0;  // blocks: 0 inactive, 1 active, 2 disallowed

  // What events carry and SelectedNodeId gives.
  utlBstring CodeText() const {
    if (kind == kCommandGroupNode || kind == kSectionNode || kind == kParameterGroupNode)
      return utlBstring::FromUtf8(std::to_string(index));
    return code;
  }
};

// A row: its record and how it stands in the tree.
struct OutlineRow {
  OutlineNode node;
  std::int32_t image = kNoImage;
  bool expanded = false;
  OutlineItem parent = 0;
  std::vector<OutlineItem> children;
  // Blocks not active are drawn in grey.
  bool Greyed() const { return node.kind == kBlockNode && node.state != 1; }
};
