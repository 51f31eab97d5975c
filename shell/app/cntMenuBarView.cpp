#include "shell/app/cntMenuBarView.h"

#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"

namespace {

qvctl::MenuItemSpec SpecOf(const cntMenuItem& item) {
  qvctl::MenuItemSpec spec;
  spec.text = item.caption;
  spec.id = static_cast<std::int32_t>(item.id);
  spec.separator = item.separator;
  spec.sensitive = !item.grayed;
  // Every command can be checked by the pages; the mark shows the model's state.
  spec.checkable = !item.separator && !item.popup;
  spec.checked = item.checked;
  return spec;
}

}  // namespace

cntMenuBarView::cntMenuBarView(cntContainerMenu& model, std::function<void(cntActionCode)> chosen)
    : model_(model), chosen_(std::move(chosen)) {
  bar_ = gtk_menu_bar_new();
  g_object_ref_sink(bar_);
  Append(GTK_MENU_SHELL(bar_), model_.Items());
  gtk_widget_show_all(bar_);
  model_.onItemChanged = [this](const cntMenuItem& item) {
    if (GtkWidget* widget = ItemOf(static_cast<cntActionCode>(item.id)); widget && !item.popup) {
      qvctl::UpdateMenuItem(widget, SpecOf(item));
      gtk_widget_set_tooltip_text(widget,
                                  item.whyGrayed.empty() ? nullptr : qvtext::Utf16ToUtf8(item.whyGrayed).c_str());
    }
  };
}

cntMenuBarView::~cntMenuBarView() {
  model_.onItemChanged = nullptr;
  g_object_unref(bar_);
}

void cntMenuBarView::Append(GtkMenuShell* shell, const std::vector<cntMenuItem>& items) {
  for (const cntMenuItem& item : items) {
    if (item.popup) {
      GtkWidget* widget = qvctl::BuildMenuItem(SpecOf(item));
      GtkWidget* submenu = gtk_menu_new();
      Append(GTK_MENU_SHELL(submenu), item.submenu);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
      gtk_menu_shell_append(shell, widget);
      continue;
    }
    GtkWidget* widget = qvctl::BuildMenuItem(SpecOf(item), [this](std::int32_t id) {
      if (chosen_) chosen_(static_cast<cntActionCode>(id));
    });
    gtk_menu_shell_append(shell, widget);
    if (!item.separator) items_[static_cast<cntActionCode>(item.id)] = widget;
  }
}

GtkWidget* cntMenuBarView::ItemOf(cntActionCode action) const {
  const auto it = items_.find(action);
  return it == items_.end() ? nullptr : it->second;
}
