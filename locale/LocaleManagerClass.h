#pragma once
// The locale manager's class, as programs create it and the langhub library
// registers it.
#include "compat/classes/class_registration.h"

inline constexpr qvcom::ClassInfo kLocaleManagerClass{qvcom::MakeGuid("{FC4EAA7E-FD15-4F5C-B78F-786133EA7F10}"),
                                                      u"langhub.LocaleManager.1", u"langhub.LocaleManager",
                                                      u"LocaleManager Class", u"Apartment"};
