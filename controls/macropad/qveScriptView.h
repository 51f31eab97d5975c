#pragma once
// The script editor's GTK view: a GtkSourceView in a scrolled window that
// shows the control's text and hands every key, click and focus change to
// the control before it handles them itself. The name list, the context
// menu, the find dialog and the message boxes are GTK windows of their own.
#include <memory>

#include "controls/macropad/qveScriptControl.h"

namespace qvemacropad {

// The view factory the component installs: makes the widget of an
// activated control (E_FAIL without a display).
std::unique_ptr<qveEditorView> MakeScriptView(qveScriptControl& control, void** widget);

}  // namespace qvemacropad
