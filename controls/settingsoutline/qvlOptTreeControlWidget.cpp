// The outline's widget, made when the host activates the control, and the
// hooks acting on it.
#include <gtk/gtk.h>

#include "compat/module/module_path.h"
#include "controls/common/menu_builder.h"
#include "controls/settingsoutline/OutlineGtkView.h"
#include "controls/settingsoutline/qvlOptTreeControl.h"

qvlOptTreeControl::qvlOptTreeControl()
    : model_(output_, [this](qvcom::DISPID event, std::vector<qvcom::Variant> args) { events_.Fire(event, args); }) {}

qvlOptTreeControl::~qvlOptTreeControl() { DeactivateWidget(); }

void qvlOptTreeControl::DbgSelectItem(const utlBstring& label) {
  // The model's selection sets the tree view's cursor when there is a view.
  model_.DbgSelectItem(label);
}

void qvlOptTreeControl::DbgCallMenuCommand(const utlBstring& text) {
  if (!view_) return model_.DbgCallMenuCommand(text);
  // The prepared popup as an unshown menu whose item is activated as a click would.
  const std::vector<qvctl::MenuItemSpec> english = model_.PrepareHookPopup(text);
  std::int32_t chosen = 0;
  const qvctl::MenuHit hit = qvctl::ActivateItemOfUnshownMenu(english, text, &chosen);
  if (hit != qvctl::MenuHit::kFound) model_.ReportHookMiss(hit, text);
  model_.RunCommand(chosen);
}

void qvlOptTreeControl::DbgTypeText(const utlBstring& text) {
  if (!view_) return model_.DbgTypeText(text);
  view_->TypeText(text);
}

qvcom::HRESULT qvlOptTreeControl::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  *widget = nullptr;
  if (view_) return qvcom::E_UNEXPECTED;
  if (!gdk_display_get_default()) return qvcom::E_FAIL;
  view_ = std::make_unique<OutlineGtkView>(model_, qvmodule::ThisModulePath().value_or(""));
  model_.SetView(view_.get());
  *widget = view_->Widget();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlOptTreeControl::SetWidgetRect(const qvcom::ControlRect& rect) {
  if (view_) gtk_widget_set_size_request(view_->Widget(), rect.width, rect.height);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlOptTreeControl::FocusWidget() {
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_->Tree()));
  return qvcom::S_OK;
}

qvcom::HRESULT qvlOptTreeControl::DeactivateWidget() {
  if (!view_) return qvcom::S_FALSE;
  model_.SetView(nullptr);
  view_.reset();
  return qvcom::S_OK;
}
