#pragma once
// The preview's window in GTK 3: a focusable drawing area that paints the
// view's off-screen image, turns button, motion, scroll and size events into
// the view's handlers, and redraws once a second so that what the
// transformer draws now shows without a call to the control.
#include <memory>

#include "controls/viewport/qvlViewportControl.h"

// The control's window factory: null without a display.
std::unique_ptr<qvlViewportControl::Window> qvlMakeViewportWidget(qvlViewportControl& control);
