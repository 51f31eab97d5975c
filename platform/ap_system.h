#pragma once
// System property queries (WMI classes answered from Linux sources) and the
// user's special folders (CSIDL numbers answered from the XDG folders).
#include "compat/basics/ut_string.h"
#include "platform/sysport.h"

typedef int apCSIDL;

class SYSPORT_API apWMI {
 public:
  // The property's value as text; the invalid string and the reason in
  // error_text when the class, the instance or the value is not available.
  static utString value(const utString& class_name, const utString& property, utString& error_text);
};

// The folder's path without a trailing '/'; the invalid string for a
// negative or unknown id.
SYSPORT_API utString ap_get_system_folder(apCSIDL folder);
