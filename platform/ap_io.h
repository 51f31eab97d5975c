#pragma once
// apIO: a text channel over the C library's streams, the console (the two
// process-wide streams) or a file. Every operation leaves an apIOCode.
// apStreamBuffer sends what a standard output stream writes to a channel.
#include <stdarg.h>
#include <stdio.h>

#include <streambuf>

#include "platform/sysport.h"

enum apIOCode : int {
  apIO_NOTHING_DONE = 0,
  apIO_OPENED = 1,
  apIO_NOT_OPENED = 2,
  apIO_FILE_EXISTS = 3,
  apIO_FILE_MISSING = 5,
  apIO_READ_ERROR = 10,
  apIO_NO_INPUT = 11,
  apIO_END_OF_FILE = 12,
  apIO_READ_OK = 13,
  apIO_WRITTEN = 14,
  apIO_NO_OUTPUT = 15
};

typedef void (*apIOPrintFunction)(const char* text);

class SYSPORT_API apIO {
 public:
  apIO();                             // the console
  explicit apIO(const char* path);    // "wb+" as both sides; an empty path: the console
  apIO(const char* path, char mode);  // see open_file
  // It may own its file and path: a copy would close and free them twice.
  apIO(const apIO&) = delete;
  apIO& operator=(const apIO&) = delete;
  ~apIO();

  // r: read an existing file; w: write; otherwise both ("wb+"). Gives owns-file.
  int open_file(char mode);
  static void setglobalio(FILE* input, FILE* output);

  apIOCode get_c(char& c);
  // One line into buffer (1024 bytes), its line end made one line feed.
  apIOCode get_s(char* buffer);
  apIOCode put_c(char c);
  apIOCode printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  apIOCode vprintf(const char* format, va_list args);
  // The library's own formatting: widths in parentheses, fixed argument sizes.
  apIOCode put_s(const char* format, ...);
  void pass_args(const char* format, va_list& cursor);
  void newline(int count);
  // Splits a line (or the next input line when null) into the targets; gives the fields found.
  int readline(const char* line, const char* format, ...);

  int flush_writes() const;
  void flush_writes(int flag);
  // 3 (and true) when the path exists, else 5; stored in channel when given.
  static int exist_file(const char* path, apIO* channel);

  int operator==(apIOCode code) const;
  int operator!=(apIOCode code) const;

  static apIOPrintFunction the_print_function;

 protected:
  void initialise();
  static void initialise_sysportsetio();
  void print_string(const char* text);

 private:
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  int owns_file_ = 0;
  char* path_ = nullptr;
  apIOCode state_ = apIO_NOTHING_DONE;
  int line_size_ = 1024;
  apIOPrintFunction print_callback_ = nullptr;
  int flush_writes_ = 1;
};

SYSPORT_API int operator==(apIOCode code, const apIO& channel);
SYSPORT_API int operator!=(apIOCode code, const apIO& channel);

class SYSPORT_API apStreamBuffer : public std::streambuf {
 public:
  apStreamBuffer();  // its own console channel
  apStreamBuffer(const apStreamBuffer&) = delete;
  apStreamBuffer& operator=(const apStreamBuffer&) = delete;
  ~apStreamBuffer() override;
  apIO* get_apio();

 protected:
  explicit apStreamBuffer(apIO* channel);  // takes ownership
  int_type overflow(int_type c) override;
  int_type underflow() override;
  int sync() override;

 private:
  apIO* channel_;
  char* buffer_;
};
