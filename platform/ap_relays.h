#pragma once
// Classes of the portable layer whose work this build does not do or only
// relays: dynamic-library objects (not implemented), the floating-point guard
// (does nothing) and the 3-D mouse relay.
#include <stdint.h>

#include <iosfwd>

#include "platform/sysport.h"

enum apDynOpenMode : int { apDYN_LAZY = 0, apDYN_NOW = 1 };

enum apDynError : int {
  apDYN_OK = 0,
  apDYN_NOT_IMPLEMENTED = 1,
  apDYN_FILE_NOT_FOUND = 2,
  apDYN_PROBLEM_IN_OPEN = 3,
  apDYN_NO_SUCH_SYMBOL = 4,
  apDYN_ERROR_FROM_FUNCTION = 5
};

class SYSPORT_API apDynObj {
 public:
  // Opens nothing: error becomes apDYN_NOT_IMPLEMENTED (when given).
  apDynObj(const char* path, apDynOpenMode mode, apDynError* error);
  apDynObj(const apDynObj&) = delete;
  apDynObj& operator=(const apDynObj&) = delete;
  virtual ~apDynObj();
  void* symbol_address(const char* name);  // null
  const char* error_text();                // null

 private:
  void* handle_;
  char* error_text_;
};

SYSPORT_API std::ostream& operator<<(std::ostream& stream, apDynError error);
SYSPORT_API std::ostream& operator<<(std::ostream& stream, apDynOpenMode mode);

class SYSPORT_API apIeee {
 public:
  apIeee();
  ~apIeee();
  static void zero_divide(int flag);
};

typedef int (*apSpaceballCallback)(unsigned message, uintptr_t word_parameter, intptr_t long_parameter);

class SYSPORT_API apSpaceballInput {
 public:
  static void set_window(void* window);
  static void* get_window();
  static void set_callback(apSpaceballCallback callback);
  // The callback's result, or 0 when none is set.
  static int dispatch_event(unsigned message, uintptr_t word_parameter, intptr_t long_parameter);

  static void* the_hwnd;
  static apSpaceballCallback the_callback;
};
