// apDynObj, apIeee and apSpaceballInput, and two small functions.
#include <stdlib.h>
#include <unistd.h>

#include <ostream>

#include "platform/ap_relays.h"

// Opens nothing: both pointers stay null, and symbol_address and error_text later hand back those
// nulls. A caller that passes no error pointer gets no other sign of the failure from the
// constructor.
apDynObj::apDynObj(const char*, apDynOpenMode, apDynError* error) : handle_(nullptr), error_text_(nullptr) {
  if (error) *error = apDYN_NOT_IMPLEMENTED;
}

apDynObj::~apDynObj() = default;

void* apDynObj::symbol_address(const char*) { return handle_; }

const char* apDynObj::error_text() { return error_text_; }

std::ostream& operator<<(std::ostream& stream, apDynError error) {
  switch (error) {
    case apDYN_OK: return stream << "apDYN_OK";
    case apDYN_NOT_IMPLEMENTED: return stream << "apDYN_NOT_IMPLEMENTED";
    case apDYN_FILE_NOT_FOUND: return stream << "apDYN_FILE_NOT_FOUND";
    case apDYN_PROBLEM_IN_OPEN: return stream << "apDYN_PROBLEM_IN_OPEN";
    case apDYN_NO_SUCH_SYMBOL: return stream << "apDYN_NO_SUCH_SYMBOL";
    case apDYN_ERROR_FROM_FUNCTION: return stream << "apDYN_ERROR_FROM_FUNCTION";
  }
  // Reached by a value that matches no enumerator. Leaving out a default label lets compilers warn
  // when a new enumerator has no case.
  return stream << "ERROR: apDynError type unknown";
}

std::ostream& operator<<(std::ostream& stream, apDynOpenMode mode) {
  switch (mode) {
    case apDYN_LAZY: return stream << "apDYN_LAZY";
    case apDYN_NOW: return stream << "apDYN_NOW";
  }
  return stream << "ERROR: apDynOpenMode type unknown";
}

// No floating-point traps: they would turn a division by zero anywhere in
// the host program into SIGFPE.
apIeee::apIeee() = default;
apIeee::~apIeee() = default;
void apIeee::zero_divide(int) {}

// One window and one callback serve the whole process. The window is only stored and handed back;
// dispatch_event does not use it.
void* apSpaceballInput::the_hwnd = nullptr;
apSpaceballCallback apSpaceballInput::the_callback = nullptr;

void apSpaceballInput::set_window(void* window) { the_hwnd = window; }
void* apSpaceballInput::get_window() { return the_hwnd; }
void apSpaceballInput::set_callback(apSpaceballCallback callback) { the_callback = callback; }

// Gives the callback's own result, so a 0 can mean either that the callback returned it or that
// none is set.
int apSpaceballInput::dispatch_event(unsigned message, uintptr_t word_parameter, intptr_t long_parameter) {
  return the_callback ? the_callback(message, word_parameter, long_parameter) : 0;
}

extern "C" {

// Divided by the generator's own maximum (2^31 - 1 here), so 1 is reached.
double ap_random(void) { return static_cast<double>(rand()) / RAND_MAX; }

// A null path with HOME unset fails before chdir is tried. The working folder belongs to the
// process, so a success also moves relative paths used by other threads.
int apchdir(const char* path) {
  if (!path) path = getenv("HOME");
  if (!path) return -1;
  return chdir(path) == 0 ? 0 : -1;
}

}  // extern "C"
