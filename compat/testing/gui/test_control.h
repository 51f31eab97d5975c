#pragma once
// A control for the tests of the browser host and the harness, staged and
// never installed: its widget is filled with one colour, and it fires
// events (ProgID "qvTest.ColourControl").
//   Colour       get/put, 0xRRGGBB
//   Fire(text)   fires OnPing(text)
//   Activations  get: how often its widget was made
//   FireFromThread(n)  fires OnPing("t0") ... from a worker thread, then
//                lets the main loop run before it returns
// Events (interface kColourControlEvents): OnPing(text) 1, and OnClick(x, y) 2
// when its widget is clicked.
#include "compat/classes/class_registration.h"

namespace qvtest {

inline constexpr qvcom::ClassInfo kColourControlClass{qvcom::MakeGuid("{4F1D7A30-8E2B-4C65-9A17-3B5C0D2E6F81}"),
                                                      u"qvTest.ColourControl.1", u"qvTest.ColourControl",
                                                      u"Colour test control", u"Apartment"};
inline constexpr qvcom::IID kColourControlEvents = qvcom::MakeGuid("{4F1D7A30-8E2B-4C65-9A17-3B5C0D2E6F82}");

}  // namespace qvtest
