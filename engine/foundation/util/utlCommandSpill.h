#pragma once
// Where a command buffer puts what it holds past its bound: a temporary file
// that keeps the commands in the order they came, read back once, in that
// order, when the buffer is replayed. Command codes and parameter names are
// written once and then referred to by number; a value given as a number is
// kept as its eight bytes; texts made of digits, signs, points and exponents
// take half a byte a character; other texts are kept as they are.
//
// The file is created unlinked in the system's temporary folder ($TMPDIR,
// else /tmp): nothing is left behind, however the process ends. When no file
// can be made or written, what the store takes stays in its memory instead:
// nothing is lost, only the bound.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/foundation/util/utlCommandStack.h"

// One parameter read back: its name by number (utlCommandSpill::NameOf) and
// its value, a number or a text.
struct utlSpilledParam {
  std::uint32_t name = 0;
  bool isReal = false;
  double real = 0;
  utlBstring text;
};

// One command read back; its storage is reused from command to command:
// `count` tells how many of `params` belong to it.
struct utlSpilledCommand {
  std::uint32_t name = 0;
  std::vector<utlSpilledParam> params;
  std::size_t count = 0;
};

class utlCommandSpill {
 public:
  utlCommandSpill() = default;
  ~utlCommandSpill();
  utlCommandSpill(const utlCommandSpill&) = delete;
  utlCommandSpill& operator=(const utlCommandSpill&) = delete;

  // Commands begun and not yet read back.
  std::uint64_t Count() const { return begun_ - read_; }
  bool IsEmpty() const { return Count() == 0; }

  // A command taken one piece at a time: it begins (ending the one open),
  // takes parameters in their order, and ends. A parameter with no command
  // open is dropped.
  void BeginCommand(std::u16string_view name);
  void AddText(std::u16string_view name, std::u16string_view value);
  void AddReal(std::u16string_view name, double value);
  void EndCommand();
  bool IsCommandOpen() const { return open_; }
  // A whole command with the first `count` of its parameters, as texts.
  void Append(std::u16string_view name, const utlCommandParams& params, std::size_t count);

  // The next command in the order taken (the open one is ended first).
  // False when none is left or the file cannot be read.
  bool Next(utlSpilledCommand& out);
  // The name of a number that Next gave; valid until the store is emptied.
  const utlBstring& NameOf(std::uint32_t name) const { return readNames_[name]; }
  // How many names Next has met so far: a caller's table by name number
  // needs no more entries.
  std::size_t NamesRead() const { return readNames_.size(); }
  // Forgets every command; the file's space is given back. Reading the last
  // command does the same.
  void Clear();
  // Whether a read failed (the commands after it are lost).
  bool ReadFailed() const { return readFailed_; }
  // Whether what the store took past its first bytes stays in memory, for
  // want of a file.
  bool InMemory() const { return inMemory_; }

  // About what a buffered command (without its parameters) and one
  // parameter take in memory, for the buffer's bound: the lists' blocks, and
  // every text too long for the string's own room with the allocator's share.
  static std::size_t CommandBytes(std::size_t nameLength) { return 720 + TextBytes(nameLength); }
  static std::size_t ParamBytes(std::size_t nameLength, std::size_t valueLength) {
    return 72 + TextBytes(nameLength) + TextBytes(valueLength);
  }

 private:
  struct Name {
    std::uint64_t key;  // a name of up to three units as one number, else 0
    utlBstring text;
    // The name written after this one last time, after it as a command's
    // and as a parameter's name: the likely next.
    std::size_t next[2];
  };
  static std::size_t TextBytes(std::size_t length) {
    return length > 7 ? ((length + 1) * sizeof(char16_t) + 31) / 16 * 16 : 0;
  }
  bool Open();
  void FlushIfFull();
  void FlushWrites();
  void PutCount(std::uint64_t value) {
    if (value < 0x80) return out_.push_back(static_cast<char>(value));
    PutLongCount(value);
  }
  void PutLongCount(std::uint64_t value);
  void PutText(std::u16string_view text);
  std::uint64_t NameNumber(std::u16string_view name, bool ofCommand);
  void PutParamHead(std::u16string_view name, unsigned kind);
  bool Ensure(std::size_t bytes);
  bool GetCount(std::uint64_t& value);
  bool GetText(utlBstring& text);
  bool GetName(std::uint64_t reference, std::uint32_t& name);

  int fd_ = -1;
  bool inMemory_ = false;  // the file could not be made or written: the bytes stay in `out_`
  bool readFailed_ = false;
  bool open_ = false;  // a command has begun and not ended
  std::uint64_t begun_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t fileSize_ = 0;    // bytes in the file; the store's bytes follow in `out_`
  std::uint64_t readOffset_ = 0;  // of the next byte not yet in `in_`
  std::string out_;               // bytes not yet written
  std::string in_;                // bytes read and not yet taken
  std::size_t inAt_ = 0;
  std::vector<Name> names_;           // by number, as written
  std::size_t lastName_ = 0;          // the number of the name written last
  bool lastOfCommand_ = false;        // and whether it was a command's
  std::deque<utlBstring> readNames_;  // by number, as read back
};
