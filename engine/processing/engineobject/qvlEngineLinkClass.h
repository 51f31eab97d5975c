#pragma once
// The engine's class as programs create it and the qvlEngine library
// registers it, and its outgoing event interface.
#include "compat/classes/class_registration.h"
#include "compat/object/dispatch.h"
#include "compat/object/guid.h"

inline constexpr qvcom::ClassInfo kEngineClass{qvcom::MakeGuid("{C1C6785A-5031-4A19-9684-A767E1FF5DF5}"),
                                               u"qvlEngine.qvlEngineLink.1", u"qvlEngine.qvlEngineLink",
                                               u"qvlEngineLink Class", u"Apartment"};

// _IqvlEngineLinkEvents, the default source of the class, with its
// events' dispatch ids. Arguments go in the order listed.
inline constexpr qvcom::IID kEngineEventsIid = qvcom::MakeGuid("{DC68AAC6-FD27-43AD-8F9F-B194AFC282B6}");
enum qvlEngineEvent : qvcom::DISPID {
  kEventOnProgress = 1,   // current step, total
  kEventOnCompleted = 2,  // current step, total, error code, output file
  kEventOnError = 3,      // error code, description
  kEventOnMessage = 4,    // message code, description
  kEventOnEditParam = 5,  // register id, value
};
