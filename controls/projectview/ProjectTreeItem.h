#pragma once
// What the project tree knows of one item: its record (the key the pages
// name it by, the option file of an NC file, the kind word) and how the
// tree shows it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/foundation/util/utlBstring.h"

// An item of the tree; 0 is none. Handles grow with creation, so the item
// map ordered by handle is in creation order.
using ProjectItemHandle = std::uint32_t;

// Low four bits of the kind word.
enum ProjectItemKind : std::int32_t {
  kSessionRootItem = 1,
  kCldataFolderItem = 3,
  kOptionSlotItem = 4,
  kCldataFileItem = 5,
  kNcFileItem = 6,
  kNcFileToolItem = 7,  // the second form of an NC file
};
inline constexpr std::int32_t kKindMask = 0x0F;
inline constexpr std::int32_t kRedLabelFlag = 0x10;
inline constexpr std::int32_t kOutOfDateFlag = 0x20;

// Joins several names in one text exchanged with the pages.
inline constexpr std::u16string_view kNameSeparator = u"<!!!>";

inline bool IsNcFileKind(std::int32_t kind) { return kind == kNcFileItem || kind == kNcFileToolItem; }

// The pictures, by their historic bitmap numbers (217 is never shown).
enum ProjectItemImage : std::int32_t {
  kSessionImage = 216,
  kFolderImage = 218,
  kNcFileImage = 219,
  kOptionFileImage = 220,
  kNcFileToolImage = 221,
  kNcFileOutdatedImage = 222,
  kNcFileToolOutdatedImage = 223,
  kCldataFileImage = 224,
};

struct ProjectTreeItem {
  utlBstring name;        // "ROOT", "CLDATA", the option path or a file's full path
  utlBstring optionFile;  // NC files: the option file they were made with
  std::int32_t kind = 0;  // kind | kRedLabelFlag | kOutOfDateFlag
  std::int32_t Kind() const { return kind & kKindMask; }
};

struct ProjectTreeNode {
  ProjectTreeItem record;
  utlBstring label;
  std::int32_t image = 0;
  bool bold = false;
  bool expanded = false;
  bool highlighted = false;  // a member of the multi-selection
  ProjectItemHandle parent = 0;
  std::vector<ProjectItemHandle> children;
  bool childrenInOrder = true;  // the children are sorted by label
};
