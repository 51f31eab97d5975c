/*
 * Fixes the identities by which the two trees are registered, created and called: class ids,
 * program ids with and without a version, and the ids of their interfaces and events. Clients find
 * the controls by these values, so a changed one cuts off those that use the old.
 */
#pragma once
// The classes of the qvlProjectView library and their interfaces.
#include "compat/classes/class_registration.h"
#include "compat/object/dispatch.h"

inline constexpr qvcom::ClassInfo kProjectTreeClass{
    qvcom::MakeGuid("{51AE5F24-9F84-4287-90DE-A0B45E0D00A8}"), u"qvlProjectView.qvlProjectTree.1",
    u"qvlProjectView.qvlProjectTree", u"qvlProjectTree Class", u"Apartment"};
inline constexpr qvcom::ClassInfo kMTDTreeClass{qvcom::MakeGuid("{F464D0A4-DAB2-4872-A68C-E50AAEA48569}"),
                                                u"qvlProjectView.qvlMTDTree.1", u"qvlProjectView.qvlMTDTree",
                                                u"qvlMTDTree Class", u"Apartment"};

// Dual interfaces: their members are called by name.
struct IqvlProjectTree : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{B5C3AFB4-D336-4602-8CFB-846F4CD21095}");
  using Base = qvcom::IDispatch;
};
// Used both for the sink list and for the answer of GetEventInfo, so what the host is told matches
// what it can connect to.
inline constexpr qvcom::IID kProjectTreeEventsIid = qvcom::MakeGuid("{5C31A989-A425-4137-ADBC-4809C0DCB699}");

struct IqvlMTDTree : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{28F508C0-833F-4D3C-84A8-D9295B138BD4}");
  using Base = qvcom::IDispatch;
};
inline constexpr qvcom::IID kMTDTreeEventsIid = qvcom::MakeGuid("{16C52DD2-25DE-42A2-B851-C715F081806F}");
