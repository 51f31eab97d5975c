// The kinematics tree's widget, made when the host activates the control.
#include "controls/projectview/MTDTreeGtkView.h"
#include "controls/projectview/qvlMTDTree.h"

qvlMTDTree::qvlMTDTree() = default;
// Takes the callback that captures `this` out of the model before the members are destroyed.
qvlMTDTree::~qvlMTDTree() { DeactivateWidget(); }

qvcom::HRESULT qvlMTDTree::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  *widget = nullptr;
  if (view_) return qvcom::E_UNEXPECTED;
  if (!gdk_display_get_default()) return qvcom::E_FAIL;
  view_ = std::make_unique<MTDTreeGtkView>(model_);
  // Each model build reaches the view this way, so linking and Update need not know whether a
  // widget exists.
  model_.SetRebuilt([this] {
    if (view_) view_->Rebuild();
  });
  *widget = view_->Widget();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlMTDTree::SetWidgetRect(const qvcom::ControlRect& rect) {
  if (view_) gtk_widget_set_size_request(view_->Widget(), rect.width, rect.height);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlMTDTree::FocusWidget() {
  if (view_ && !gtk_widget_has_focus(GTK_WIDGET(view_->Tree()))) gtk_widget_grab_focus(GTK_WIDGET(view_->Tree()));
  return qvcom::S_OK;
}

qvcom::HRESULT qvlMTDTree::DeactivateWidget() {
  // S_FALSE is a success code, which lets the destructor call this without checking for a widget.
  if (!view_) return qvcom::S_FALSE;
  // Cleared before the view goes, so that no rebuild can reach a view being destroyed.
  model_.SetRebuilt({});
  view_.reset();
  return qvcom::S_OK;
}
