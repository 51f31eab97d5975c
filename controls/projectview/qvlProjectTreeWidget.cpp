// The project tree's widget, made when the host activates the control, and
// what needs the display: the clipboard, the properties dialog, the launch
// context of the desktop menu, and the hooks acting on the widget.
#include <gtk/gtk.h>

#include "compat/gtk/window_handles.h"
#include "compat/module/module_path.h"
#include "compat/text/unicode.h"
#include "controls/common/menu_builder.h"
#include "controls/projectview/ProjectTreeGtkView.h"
#include "controls/projectview/qvlProjectTree.h"

namespace {

// A read-only dialog of the file's properties, one row per caption.
void ShowPropertiesDialog(GtkWidget* owner, const std::u16string& title, const std::u16string& close,
                          const std::vector<std::pair<std::u16string, std::u16string>>& rows) {
  // For a widget that is in no window GTK returns the topmost ancestor, which need not be a
  // window. The check below covers that and a null owner alike, and the dialog then opens without
  // a parent.
  GtkWidget* top = owner ? gtk_widget_get_toplevel(owner) : nullptr;
  GtkWidget* dialog =
      gtk_dialog_new_with_buttons(qvtext::Utf16ToUtf8(title).c_str(), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                  GTK_DIALOG_MODAL, qvtext::Utf16ToUtf8(close).c_str(), GTK_RESPONSE_CLOSE, nullptr);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  int row = 0;
  for (const auto& [caption, value] : rows) {
    GtkWidget* name = gtk_label_new(qvtext::Utf16ToUtf8(caption).c_str());
    gtk_widget_set_halign(name, GTK_ALIGN_START);
    GtkWidget* text = gtk_label_new(qvtext::Utf16ToUtf8(value).c_str());
    // Lets the user select and copy a value, such as a long path, though nothing can be edited.
    gtk_label_set_selectable(GTK_LABEL(text), TRUE);
    gtk_widget_set_halign(text, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), name, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), text, 1, row, 1, 1);
    ++row;
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
  // gtk_dialog_run shows only the dialog itself, so the grid and its labels have to be shown here.
  gtk_widget_show_all(dialog);
  // Blocks in a main loop of its own until the dialog is answered or closed, so other events are
  // still handled meanwhile. It doesn't destroy the dialog; the next line does.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

// The model is given output_ and a callback that uses events_. Both are declared before model_ in
// the class, so they exist before it and are destroyed after it; reordering those members would
// break this.
qvlProjectTree::qvlProjectTree()
    : model_(output_, [this](qvcom::DISPID event, std::vector<qvcom::Variant> args) { events_.Fire(event, args); }) {}

// Runs while all members are still alive, so the model lets go of the view and of the desktop
// callbacks first.
qvlProjectTree::~qvlProjectTree() { DeactivateWidget(); }

std::int32_t qvlProjectTree::WindowNumber() const {
  return view_ ? static_cast<std::int32_t>(qvgtk::WindowHandleOf(view_->Widget())) : 0;
}

void qvlProjectTree::DbgSelectItem(const utlBstring& text) {
  if (!view_) return model_.DbgSelectItem(text);
  // With a widget the lookup is still the model's, but the cursor is then moved in the view, as a
  // user's selection would do.
  const ProjectItemHandle item = model_.FindItemByLabelEnd(text);
  if (!item) return model_.DbgSelectItem(text);  // reports the missing item
  view_->SetCursorTo(item);
}

void qvlProjectTree::DbgCallMenuCommand(const utlBstring& text) {
  if (!view_) return model_.DbgCallMenuCommand(text);
  // The prepared popup as an unshown menu whose item is activated as a click would.
  const std::vector<qvctl::MenuItemSpec> english = model_.PrepareHookPopup(text);
  std::int32_t chosen = 0;
  // The menu only supplies the id of the item in `chosen`; the command itself is run by the model
  // below.
  const qvctl::MenuHit hit = qvctl::ActivateItemOfUnshownMenu(english, text, &chosen);
  if (hit != qvctl::MenuHit::kFound) model_.ReportHookMiss(hit, text);
  model_.RunCommand(chosen);
}

qvcom::HRESULT qvlProjectTree::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  *widget = nullptr;
  // One control has one widget at a time: a second activation is refused until DeactivateWidget
  // has run, and the first widget stays as it is.
  if (view_) return qvcom::E_UNEXPECTED;
  if (!gdk_display_get_default()) return qvcom::E_FAIL;
  view_ = std::make_unique<ProjectTreeGtkView>(model_, qvmodule::ThisModulePath().value_or(""));
  model_.SetView(view_.get());
  // These callbacks keep the model's explorer part free of display calls. They are installed only
  // while a widget exists and are taken out again on deactivation.
  ExplorerDesktop desktop;
  desktop.copyText = [](const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
  };
  // Captures `this`, so it must not outlive the control; DeactivateWidget replaces it with an
  // empty set.
  desktop.showProperties = [this](const std::vector<std::pair<std::u16string, std::u16string>>& rows) {
    // Copies: each localized text lives in one buffer until the next.
    const std::u16string title = output_.FormatLocalized(u"Properties");
    const std::u16string close = output_.FormatLocalized(u"Close");
    ShowPropertiesDialog(view_ ? view_->Widget() : nullptr, title, close, rows);
  };
  // GDK creates a new context on each call, and the reference passes to whoever asked for it.
  desktop.launchContext = []() -> void* { return gdk_display_get_app_launch_context(gdk_display_get_default()); };
  model_.Explorer().SetDesktop(std::move(desktop));
  *widget = view_->Widget();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlProjectTree::SetWidgetRect(const qvcom::ControlRect& rect) {
  if (view_ && view_->Widget()) gtk_widget_set_size_request(view_->Widget(), rect.width, rect.height);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlProjectTree::FocusWidget() {
  if (view_ && view_->Tree()) gtk_widget_grab_focus(GTK_WIDGET(view_->Tree()));
  return qvcom::S_OK;
}

qvcom::HRESULT qvlProjectTree::DeactivateWidget() {
  if (!view_) return qvcom::S_FALSE;
  // The model is detached from the view and the callbacks before the view is destroyed, so nothing
  // it does afterwards can reach a dead widget. The model's tree is destroyed last, when no view
  // is left to show it.
  model_.SetView(nullptr);
  model_.Explorer().SetDesktop({});
  view_.reset();
  // The tree went with its window.
  model_.DestroyTree();
  return qvcom::S_OK;
}
