#pragma once
// The desktop's menu for one file, put into the "&Explorer" submenu of the
// project tree's file popups: open it with its default application or
// another one registered for its content type, open its folder, copy its
// path, show its properties. Everything is asked of GIO, so it runs without
// a display; what needs one (clipboard, dialog, launch context) goes through
// the desktop hooks that a view installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/common/menu_items.h"

// An entry of the submenu; `children` make it a submenu of its own.
struct ExplorerMenuEntry {
  qvctl::MenuItemSpec item;
  std::vector<ExplorerMenuEntry> children;
};

// What the menu needs of a view, when there is one.
struct ExplorerDesktop {
  std::function<void(const std::string& text)> copyText;
  // Rows of the read-only properties dialog: caption and value.
  std::function<void(const std::vector<std::pair<std::u16string, std::u16string>>& rows)> showProperties;
  // A new launch context for the display (a GAppLaunchContext* the menu
  // releases), or null.
  std::function<void*()> launchContext;
};

class qvlShellContextMenu {
 public:
  static constexpr std::int32_t kFirstId = 10000;
  static constexpr std::int32_t kLastId = 20000;

  qvlShellContextMenu();
  virtual ~qvlShellContextMenu();
  qvlShellContextMenu(const qvlShellContextMenu&) = delete;
  qvlShellContextMenu& operator=(const qvlShellContextMenu&) = delete;

  // Texts pass through `translate` (English text as the key).
  void SetTranslator(std::function<std::u16string(const std::u16string&)> translate);
  void SetDesktop(ExplorerDesktop desktop);

  // Asks the desktop about the file at `path`; false (and no menu) when it
  // is missing or unreadable.
  bool Prepare(const std::string& path);
  // The submenu's entries for the prepared file, ids from kFirstId up.
  std::vector<ExplorerMenuEntry> FillSubmenu();
  // Runs the entry of `id` when it is one of the submenu's; other ids (the
  // tree's own commands, 0 for a dismissed menu) do nothing.
  void FinishCommand(std::int32_t id);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
