#pragma once
// A control that shows itself in a widget of its own. The host (the browser
// host of the graphical program, or a test's plain window) activates the
// control, places the widget at the control's rectangle and keeps it there,
// gives it the focus, and deactivates the control when it goes. The widget
// travels as an opaque pointer (a GtkWidget*), so the object layer and the
// control models stay free of the toolkit.
//
// Activation is the moment the control's window comes into being: a method
// called before it works on stored state, and the control may show that
// state in the new widget.
#include <cstdint>

#include "compat/object/unknown.h"

namespace qvcom {

struct ControlRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

struct IWindowedControl : IUnknown {
  static constexpr IID iid = MakeGuid("{6E1C2A57-94B3-4D0F-8C21-3B7A5D0E9F14}");
  using Base = IUnknown;

  // Creates the control's widget and hands it out, not yet shown and not
  // yet in a container: the host adds it to its own container (which then
  // holds the widget's only strong reference) and shows it.
  // E_UNEXPECTED while the control is active; E_FAIL when no widget can be
  // made (no display).
  virtual HRESULT ActivateWidget(void** widget) = 0;
  // The control's rectangle in the host's coordinates, whenever the host
  // places or moves it (also before the first show).
  virtual HRESULT SetWidgetRect(const ControlRect& rect) = 0;
  // The host passes the input focus on to the control.
  virtual HRESULT FocusWidget() = 0;
  // The host is about to destroy the widget: the control lets go of it and
  // of every pointer into it. S_FALSE when it was not active.
  virtual HRESULT DeactivateWidget() = 0;
};

}  // namespace qvcom
