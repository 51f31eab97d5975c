/*
 * Builds a GTK menu bar from a menu model and keeps the built widgets in step with it. The
 * constructor walks the model's items recursively, recording each command's widget by action code
 * and each nested popup with its menu. After that the model's change hook updates one command at a
 * time and greys the nested popups anew, since their greying follows from their commands. Choosing
 * a command calls the callback with its code.
 */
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
  // A new widget's reference is floating; sinking it makes the view an owner, which the
  // destructor's unref gives back.
  g_object_ref_sink(bar_);
  Append(GTK_MENU_SHELL(bar_), model_.Items());
  gtk_widget_show_all(bar_);
  GreyEmptyPopups();
  model_.onItemChanged = [this](const cntMenuItem& item) {
    if (GtkWidget* widget = ItemOf(static_cast<cntActionCode>(item.id)); widget && !item.popup) {
      qvctl::UpdateMenuItem(widget, SpecOf(item));
      gtk_widget_set_tooltip_text(widget,
                                  item.whyGrayed.empty() ? nullptr : qvtext::Utf16ToUtf8(item.whyGrayed).c_str());
      GreyEmptyPopups();
    }
  };
}

cntMenuBarView::~cntMenuBarView() {
  // The hook holds a pointer to this view, so it must be gone before the view is.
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
      // The menu bar's own menus stay open to look into.
      if (shell != GTK_MENU_SHELL(bar_)) popups_.emplace_back(widget, submenu);
      continue;
    }
    GtkWidget* widget = qvctl::BuildMenuItem(SpecOf(item), [this](std::int32_t id) {
      if (chosen_) chosen_(static_cast<cntActionCode>(id));
    });
    gtk_menu_shell_append(shell, widget);
    // A popup does not get here, so ItemOf finds commands only; of two with one code the later
    // built wins.
    if (!item.separator) items_[static_cast<cntActionCode>(item.id)] = widget;
  }
}

GtkWidget* cntMenuBarView::ItemOf(cntActionCode action) const {
  const auto it = items_.find(action);
  return it == items_.end() ? nullptr : it->second;
}

void cntMenuBarView::GreyEmptyPopups() {
  // The inner popups come first, so an outer one reads greying and tooltips already settled in
  // this pass.
  for (const auto& [item, menu] : popups_) {
    bool any = false, first = true, oneReason = true;
    std::string reason;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next) {
      GtkWidget* child = GTK_WIDGET(c->data);
      if (GTK_IS_SEPARATOR_MENU_ITEM(child)) continue;
      if (gtk_widget_get_sensitive(child)) any = true;
      gchar* tip = gtk_widget_get_tooltip_text(child);
      const std::string text = tip ? tip : "";
      g_free(tip);
      if (first) reason = text;
      else if (text != reason)
        oneReason = false;
      first = false;
    }
    g_list_free(children);
    gtk_widget_set_sensitive(item, any);
    // Two commands greyed with the same text pass it up; if one has no text and the other has, the
    // popup shows none.
    gtk_widget_set_tooltip_text(item, !any && oneReason && !reason.empty() ? reason.c_str() : nullptr);
  }
}
