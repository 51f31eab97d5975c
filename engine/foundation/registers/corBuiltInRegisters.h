#pragma once
// The registers that exist before any option file is read: their ids, kinds,
// value types, point groups and length flags, and the labels of the label
// registers with the label each starts on.
#include <span>
#include <string_view>
#include <vector>

#include "engine/foundation/util/utlBstring.h"

// Registers of one kind and value type; `ids` are separated by single blanks.
struct corBuiltInGroup {
  int kind;
  int valueType;   // 1 int, 2 real, 3 string, 4 label
  int pointGroup;  // the point group of a coordinate, else 0
  int isLength;
  std::u16string_view ids;
};

// The labels of one label register, separated by single blanks.
struct corBuiltInLabels {
  std::u16string_view id;
  std::u16string_view labels;
  std::u16string_view initial;
};

std::span<const corBuiltInGroup> corBuiltInGroups();

// One built-in register as the groups give it, its id and labels split once
// for every map that creates the built-ins (each run does).
struct corBuiltInRegister {
  utlBstring id;
  const corBuiltInGroup* group;
  const corBuiltInLabels* labelRow;  // null for a register without labels
  std::vector<utlBstring> labels;
  utlBstring initialLabel;
};
// In the groups' order, each group's ids in the order it lists them.
const std::vector<corBuiltInRegister>& corBuiltInRegisterList();
// Null when the id names no built-in label register.
const corBuiltInLabels* corFindBuiltInLabels(std::u16string_view id);

// Calls `visit` with each blank-separated word of `words`.
template <class Visit>
void corForEachWord(std::u16string_view words, Visit&& visit) {
  while (!words.empty()) {
    const std::size_t end = words.find(u' ');
    visit(words.substr(0, end));
    if (end == std::u16string_view::npos) break;
    words.remove_prefix(end + 1);
  }
}
