#pragma once
// The menu bar on screen: the menu model's items made by the controls' menu
// builder (label with its access key, the shortcut text at the right, no
// keys installed), kept in step with the model's captions, greying and
// check marks. Choosing an item hands its action code on.
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "shell/core/cntContainerMenu.h"

class cntMenuBarView {
 public:
  // The model outlives the view; its onItemChanged hook is the view's.
  cntMenuBarView(cntContainerMenu& model, std::function<void(cntActionCode)> chosen);
  ~cntMenuBarView();
  cntMenuBarView(const cntMenuBarView&) = delete;
  cntMenuBarView& operator=(const cntMenuBarView&) = delete;

  GtkWidget* Widget() const { return bar_; }
  // The item of an action code; null when it has none.
  GtkWidget* ItemOf(cntActionCode action) const;

 private:
  void Append(GtkMenuShell* shell, const std::vector<cntMenuItem>& items);
  // A submenu (not the menu bar's own) whose every command is greyed is greyed itself, with its
  // commands' reason when they share one.
  void GreyEmptyPopups();

  cntContainerMenu& model_;
  std::function<void(cntActionCode)> chosen_;
  GtkWidget* bar_ = nullptr;
  std::map<cntActionCode, GtkWidget*> items_;
  std::vector<std::pair<GtkWidget*, GtkWidget*>> popups_;  // item and its menu, innermost first
};
