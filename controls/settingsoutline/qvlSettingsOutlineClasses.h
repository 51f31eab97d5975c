#pragma once
// The class of the qvlSettingsOutline library and its interfaces.
#include "compat/classes/class_registration.h"
#include "compat/object/dispatch.h"

inline constexpr qvcom::ClassInfo kOptTreeControlClass{
    qvcom::MakeGuid("{6EF1782E-8C58-451F-8FB5-4E47A982A0FE}"), u"QvlSettingsOutline.optTreeControl.1",
    u"QvlSettingsOutline.optTreeControl", u"optTreeControl Class", u"Apartment"};

// Dual: its members are called by name.
struct IoptTreeControl : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{07149585-97CB-4865-9BA5-EA10DF9A229C}");
  using Base = qvcom::IDispatch;
};
inline constexpr qvcom::IID kOptTreeControlEventsIid = qvcom::MakeGuid("{85C6FC77-15C3-4446-912D-9BF68D6EFDE2}");
