/*
 * Passes each error to one replaceable handler held in process-wide state; the default handler
 * composes a line of text and writes it to a stream. apError::error only forwards the call, adding
 * the data pointer stored by set_handler. The setters for text, behaviour and stream take effect
 * when default_handler next runs, since it reads the state at that moment.
 */
#include "platform/ap_error.h"

#include <string.h>

#include <iostream>
#include <string>

namespace {

constexpr apErrorResponse kHandled = 4;

struct ErrorState {
  apErrorHandler handler = &apError::default_handler;
  void* data = nullptr;
  std::string kept_text;
  bool has_text = false;
  apErrorBehaviour behaviour = 0;
  std::ostream* stream = &std::cerr;
};

// Built on first use, so an error raised while static objects are still being constructed already
// finds it.
ErrorState& state() {
  static ErrorState* the_state = new ErrorState;  // outlives static destructors
  return *the_state;
}

// The failure text is the starting value and stays for an unknown system number, or for kind 1
// with a number other than 0. Kind 1 with number 0 and no kept text gives an empty message, so
// only the place is written, as in (a.c:7).
std::string message_for(int number, apErrorType kind) {
  std::string message = "(apError::default_handler) failed to find message text";
  switch (kind) {
    case 0:
      // English whatever the locale; null for a number the C library does not know.
      if (const char* text = strerrordesc_np(number)) message = text;
      break;
    case 1:
      if (number == 0) message = state().has_text ? state().kept_text : std::string();
      break;
    case 2: message = "Application error number " + std::to_string(number); break;
    default: message = "Unknown error type";
  }
  return message;
}

}  // namespace

apErrorHandler apError::set_handler(apErrorHandler handler, void* data) {
  apErrorHandler previous = state().handler;
  state().handler = handler;
  state().data = data;
  return previous;
}

apErrorResponse apError::error(const char* file, int line, int number, apErrorType kind, int style) {
  // With a null handler the error is dropped silently, yet the caller gets the same answer as from
  // the default handler.
  if (!state().handler) return kHandled;
  return state().handler(file, line, number, kind, style, state().data);
}

void apError::set_error_text(const char* text) {
  try {
    if (text && *text) {
      state().kept_text = text;
      // Set only once the copy is made; if the copy throws, the text counts as absent.
      state().has_text = true;
    } else {
      state().kept_text.clear();
      state().has_text = false;
    }
  } catch (...) {
    state().has_text = false;
  }
}

// The pointer leads into the kept string, so it holds only until the next set_error_text.
const char* apError::get_error_text() { return state().has_text ? state().kept_text.c_str() : nullptr; }

apErrorResponse apError::default_handler(const char* file, int line, int number, apErrorType kind, int style, void*) {
  try {
    std::string text = message_for(number, kind);
    text += "(";
    text += file ? file : "";
    text += ":" + std::to_string(line) + ")";
    // No window system here: the message box's line goes to standard error.
    std::ostream& out = state().behaviour == 1 ? std::cerr : *state().stream;
    out << text << std::endl;
  } catch (...) {
  }
  // Also reached when composing or writing the line throws, so reporting an error does not raise
  // another.
  return kHandled;
}

void apError::set_default_handler_behaviour(apErrorBehaviour behaviour) { state().behaviour = behaviour; }

void apError::set_default_handler_stream(std::ostream& stream) { state().stream = &stream; }
