#pragma once
// The main window's menu as the program carries it (menu 221): captions with
// their "&" marks, command ids, separators, and the items that start greyed
// or checked; and the translation of its command ids into packed action
// codes, which the items carry for the rest of the run.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/cntActionCode.h"

struct cntMenuItem {
  std::u16string caption;  // "&" marks the access key; a TAB, then the shortcut text
  std::uint32_t id = 0;    // command id; 0 for separators and submenus
  bool separator = false;
  bool popup = false;  // opens `submenu`
  bool grayed = false;
  std::u16string whyGrayed;  // the tooltip of a greyed item: why it cannot be used here
  bool checked = false;
  std::vector<cntMenuItem> submenu;
};

// Menu 221: the menu bar's items, File to Debug, with their submenus.
std::vector<cntMenuItem> LoadMainMenu();

// The packed action code of one of menu 221's command ids (239, which no
// item carries, included); 0 for any other id.
cntActionCode MenuIdToActionCode(std::uint32_t menuId);

// Every command item's id, at any depth, becomes its packed action code.
void RemapMenuCommandIds(std::vector<cntMenuItem>& menu);
