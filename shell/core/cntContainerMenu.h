#pragma once
// The main window's menu as a model: menu 221 with its ids remapped to
// action codes, its captions translated and followed by the shortcut texts,
// greyed and checked as the pages say. The menu bar on screen mirrors it
// (onItemChanged), and the test hook walks it by the captions a user sees.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/cntAcceleratorList.h"
#include "shell/core/cntMenuTable.h"

// Translates a caption: nothing when no locale manager is linked (the
// caption then stays), else the translation, empty when the call gave none.
using cntCaptionTranslator = std::function<std::optional<std::u16string>(const std::u16string&)>;

class cntContainerMenu {
 public:
  // The shortcut table outlives the menu.
  explicit cntContainerMenu(const cntAcceleratorList& shortcuts) : shortcuts_(&shortcuts) {}

  // Loads menu 221 and remaps its ids to action codes.
  void Load();
  // Translates every caption and appends the shortcut text after a TAB.
  void Localize(const cntCaptionTranslator& translate);
  // Rewrites the caption of the action's item after its shortcut changed.
  void UpdateMenuItemShortcut(cntActionCode action, const cntCaptionTranslator& translate);
  // Greys or enables, checks or unchecks, the action's item; false when the
  // action has none.
  // `why` (greyed only) says why the command cannot be used.
  bool Enable(cntActionCode action, bool enable, std::u16string_view why = {});
  bool Check(cntActionCode action, bool check);
  // Takes a menu-bar item away by position (the Debug menu without the switch).
  void RemoveTopLevel(std::size_t position);

  const std::vector<cntMenuItem>& Items() const { return items_; }
  // The item whose command id is the action code, at any depth; null when none.
  const cntMenuItem* FindItem(cntActionCode action) const;

  // The test hook's walk: captions separated by "\n", from the menu bar
  // down, each matched as a user sees it ("&" removed, cut at the TAB),
  // exactly, from the last item up. A command item found runs `command`;
  // the next piece is looked for in the same menu.
  struct WalkResult {
    enum Kind { kDone, kNotFound, kDisabled } kind = kDone;
    std::u16string piece;  // the piece that failed
  };
  WalkResult WalkMenuPath(std::u16string_view path, const std::function<void(cntActionCode)>& command) const;

  // Called for every item whose caption or state changed after Load.
  std::function<void(const cntMenuItem&)> onItemChanged;

 private:
  cntMenuItem* Find(cntActionCode action);
  std::u16string WithShortcut(std::u16string translation, cntActionCode action) const;
  void LocalizeItems(std::vector<cntMenuItem>& items, const cntCaptionTranslator& translate);
  void Changed(const cntMenuItem& item) const;

  const cntAcceleratorList* shortcuts_;
  std::vector<cntMenuItem> items_;
};
