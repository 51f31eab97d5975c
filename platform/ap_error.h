#pragma once
// apError: the library's one error channel. An error goes to a replaceable
// handler; the default one writes one line of text.
#include <iosfwd>

#include "platform/sysport.h"

typedef int apErrorType;       // 0 system error number, 1 kept text, 2 application number
typedef int apErrorResponse;   // what the handler answers (the default one: 4)
typedef int apErrorBehaviour;  // 1 = message box (here: standard error), else the stream

typedef apErrorResponse (*apErrorHandler)(const char* file, int line, int number, apErrorType kind, int style,
                                          void* data);

class SYSPORT_API apError {
 public:
  apError() = delete;

  // Installs handler (may be null) and its data; gives the previous handler.
  static apErrorHandler set_handler(apErrorHandler handler, void* data);
  static apErrorResponse error(const char* file, int line, int number, apErrorType kind, int style);
  // A null or empty text clears the kept text.
  static void set_error_text(const char* text);
  static const char* get_error_text();
  static apErrorResponse default_handler(const char* file, int line, int number, apErrorType kind, int style,
                                         void* data);
  static void set_default_handler_behaviour(apErrorBehaviour behaviour);
  // The caller keeps the stream alive while it is set.
  static void set_default_handler_stream(std::ostream& stream);
};
