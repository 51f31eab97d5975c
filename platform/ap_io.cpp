// apIO's channel operations and apStreamBuffer.
#include "platform/ap_io.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/sysport_detail.h"

namespace {

// The console's streams: none (null) until the first channel is made.
FILE* g_input = nullptr;
// Borrowed, never closed here. Channels copy both pointers when made, so a later setglobalio does
// not reach channels that already exist.
FILE* g_output = nullptr;

// The copy comes from malloc, hence the free in the destructor.
char* copy_of(const char* text) { return text ? strdup(text) : nullptr; }

// Closes a channel's own file; a failure is said on the console's output.
void close_own_file(FILE* file, const char* path) {
  // fclose also writes out buffered text, so a failure here can mean that text was lost.
  if (file && fclose(file) != 0 && g_output) {
    std::string message = "Error closing ";
    message += path ? path : "";
    message += "\n";
    fputs(message.c_str(), g_output);
  }
}

}  // namespace

namespace sysport_detail {

// Made once on first use and kept until the process ends.
locale_t c_locale() {
  static locale_t the_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return the_locale;
}

// Formats into a small buffer first and repeats into an exact one when needed. The first pass
// works on a copy of args because vsnprintf uses its list up. 1023 characters still fit the small
// buffer; 1024 take the second pass.
std::string format_text(const char* format, va_list args) {
  if (!format) return std::string();
  CLocaleScope c_numbers;
  va_list copy;
  va_copy(copy, args);
  char small[1024];
  int n = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // One byte more for the terminator, cut off again by the resize.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace sysport_detail

apIOPrintFunction apIO::the_print_function = nullptr;

apIO::apIO() {
  initialise();
  input_ = g_input;
  output_ = g_output;
}

apIO::apIO(const char* path) {
  initialise();
  state_ = apIO_NOT_OPENED;
  if (!path || !*path) {
    input_ = g_input;
    output_ = g_output;
    return;
  }
  // On failure both sides become null, not the console, so later reads and writes report
  // apIO_NO_INPUT and apIO_NO_OUTPUT.
  FILE* file = fopen(path, "wb+");
  input_ = output_ = file;
  if (file) {
    owns_file_ = 1;
    state_ = apIO_OPENED;
  }
}

apIO::apIO(const char* path, char mode) {
  initialise();
  // Set before open_file, which returns early for a missing file in read mode and then leaves the
  // console on both sides.
  input_ = g_input;
  output_ = g_output;
  path_ = copy_of(path);
  open_file(mode);
}

apIO::~apIO() {
  // With "wb+" both sides hold the same stream, so just one of them is closed.
  if (owns_file_) close_own_file(input_ ? input_ : output_, path_);
  free(path_);
}

void apIO::initialise() {
  flush_writes_ = 1;
  // One null stream is enough to reset both to stdin and stdout.
  if (!g_input || !g_output) initialise_sysportsetio();
}

void apIO::initialise_sysportsetio() {
  g_input = stdin;
  g_output = stdout;
}

void apIO::setglobalio(FILE* input, FILE* output) {
  g_input = input;
  g_output = output;
}

int apIO::open_file(char mode) {
  // Opened again: the earlier file is closed, not left open to the end.
  if (owns_file_) {
    // Closed before the path is opened again, so buffered text is in the file when the new stream
    // reads it.
    close_own_file(input_ ? input_ : output_, path_);
    input_ = g_input;
    output_ = g_output;
  }
  state_ = apIO_NOT_OPENED;
  owns_file_ = 0;
  const char* path = path_ ? path_ : "";
  switch (mode) {
    case 'r':
    case 'R':
      // exist_file has already stored apIO_FILE_MISSING as the state, which the early return
      // keeps.
      if (!exist_file(path, this)) return owns_file_;
      input_ = fopen(path, "r");
      if (input_) {
        output_ = nullptr;
        owns_file_ = 1;
        state_ = apIO_OPENED;
      } else {
        // Replaces the apIO_FILE_EXISTS left by exist_file.
        state_ = apIO_NOT_OPENED;
      }
      break;
    case 'w':
    case 'W':
      output_ = fopen(path, "wb+");
      if (output_) {
        input_ = nullptr;
        owns_file_ = 1;
        state_ = apIO_OPENED;
      }
      break;
    default:
      input_ = output_ = fopen(path, "wb+");
      if (input_) {
        owns_file_ = 1;
        state_ = apIO_OPENED;
      }
  }
  return owns_file_;
}

apIOCode apIO::get_c(char& c) {
  if (!input_) return state_ = apIO_NO_INPUT;
  // Kept as an int so that byte 255 stays distinct from EOF; c is untouched on failure.
  int read = fgetc(input_);
  if (read == EOF) return state_ = ferror(input_) ? apIO_READ_ERROR : apIO_END_OF_FILE;
  c = static_cast<char>(read);
  return state_ = apIO_READ_OK;
}

apIOCode apIO::get_s(char* buffer) {
  if (!input_) return state_ = apIO_NO_INPUT;
  // The end of the file also gives apIO_READ_ERROR here, unlike in get_c.
  if (!buffer || !fgets(buffer, line_size_, input_)) return state_ = apIO_READ_ERROR;
  size_t length = strlen(buffer);
  while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = '\0';
  // A line feed needs room beside the terminator: up to 1022 characters get one, while a full
  // piece of 1023 stays without.
  if (length < static_cast<size_t>(line_size_ - 1)) {
    buffer[length++] = '\n';
    buffer[length] = '\0';
  }
  return state_ = apIO_READ_OK;
}

apIOCode apIO::put_c(char c) {
  if (!output_) return state_ = apIO_NO_OUTPUT;
  // Goes straight to the stream, past the print functions.
  fputc(static_cast<unsigned char>(c), output_);
  if (flush_writes_) fflush(output_);
  return state_ = apIO_WRITTEN;
}

apIOCode apIO::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  apIOCode code = vprintf(format, args);
  va_end(args);
  return code;
}

apIOCode apIO::vprintf(const char* format, va_list args) {
  if (!output_) return state_ = apIO_NO_OUTPUT;
  // Exceptions from formatting or from a print function stop here, and the state is still
  // apIO_WRITTEN.
  try {
    print_string(sysport_detail::format_text(format, args).c_str());
  } catch (...) {
  }
  return state_ = apIO_WRITTEN;
}

void apIO::print_string(const char* text) {
  if (!text || !*text) return;
  // Diverts only while this channel's output is the current global one; the channel's own callback
  // comes before the shared one.
  if (output_ && output_ == g_output && (print_callback_ || the_print_function)) {
    (print_callback_ ? print_callback_ : the_print_function)(text);
    return;
  }
  if (!output_) return;
  fputs(text, output_);
  if (flush_writes_) fflush(output_);
}

int apIO::flush_writes() const { return flush_writes_; }
void apIO::flush_writes(int flag) { flush_writes_ = flag; }

int apIO::exist_file(const char* path, apIO* channel) {
  // EACCES counts as existing: something on the path refused access, which does not show that the
  // file is missing.
  bool exists = path && (access(path, F_OK) == 0 || errno == EACCES);
  apIOCode code = exists ? apIO_FILE_EXISTS : apIO_FILE_MISSING;
  if (channel) channel->state_ = code;
  return exists ? 1 : 0;
}

int apIO::operator==(apIOCode code) const { return state_ == code; }
int apIO::operator!=(apIOCode code) const { return state_ != code; }
int operator==(apIOCode code, const apIO& channel) { return channel == code; }
int operator!=(apIOCode code, const apIO& channel) { return channel != code; }

extern "C" void apprintf(const char* format, ...) {
  apIO console;
  va_list args;
  va_start(args, format);
  console.vprintf(format, args);
  va_end(args);
}

// apStreamBuffer: the put area is the first 1023 bytes, leaving room for the
// terminator that sync writes.
constexpr int kStreamBufferSize = 1024;

apStreamBuffer::apStreamBuffer() : apStreamBuffer(new apIO()) {}

apStreamBuffer::apStreamBuffer(apIO* channel) : channel_(channel), buffer_(new char[kStreamBufferSize]) {
  // The end stops one byte short, so pptr can always take the terminator in sync.
  setp(buffer_, buffer_ + kStreamBufferSize - 1);
}

apStreamBuffer::~apStreamBuffer() {
  // Must come before the deletes, as it prints the pending text through the channel.
  sync();
  delete channel_;
  delete[] buffer_;
}

apIO* apStreamBuffer::get_apio() { return channel_; }

apStreamBuffer::int_type apStreamBuffer::overflow(int_type c) {
  // Empties the put area, so the sputc below finds room and does not come back here. With 1023
  // characters pending, the next one prints them and becomes the first of a new piece.
  sync();
  if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
  return sputc(traits_type::to_char_type(c));
}

apStreamBuffer::int_type apStreamBuffer::underflow() { return 0; }

int apStreamBuffer::sync() {
  if (channel_ && pptr() > pbase()) {
    *pptr() = '\0';
    // Passed as an argument, so percent signs in the text are not read as conversions.
    channel_->printf("%s", pbase());
  }
  setp(buffer_, buffer_ + kStreamBufferSize - 1);
  return 0;
}
