#pragma once
// Where a command buffer puts what it holds past its bound: a temporary file
// that keeps the commands in the order they came, read back once, in that
// order, when the buffer is replayed. Command codes and parameter names are
// written once and then referred to by number; texts made of digits, signs,
// points and exponents (every number of the program model) take half a byte
// a character; other texts are kept as they are.
//
// The file is created unlinked in the system's temporary folder ($TMPDIR,
// else /tmp): nothing is left behind, however the process ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/util/utlCommandStack.h"

class utlCommandSpill {
 public:
  utlCommandSpill() = default;
  ~utlCommandSpill();
  utlCommandSpill(const utlCommandSpill&) = delete;
  utlCommandSpill& operator=(const utlCommandSpill&) = delete;

  // Commands written and not yet read back.
  std::uint64_t Count() const { return written_ - read_; }
  bool IsEmpty() const { return Count() == 0; }

  // Appends a command with the first `count` of its parameters to the
  // commands being added; Commit makes them the store's.
  void Append(const utlBstring& name, const utlCommandParams& params, std::size_t count);
  // The commands appended since the last Commit, all or none: false when
  // the file cannot be made or written, and then they are not in the store
  // (the caller keeps them) and the store takes nothing more.
  bool Commit();
  // The next command in the order written, into `out` (its storage reused:
  // `count` tells how many of out.params belong to it). False when none is
  // left or the file cannot be read.
  bool Next(utlStoredCommand& out, std::size_t& count);
  // Forgets every command; the file's space is given back.
  void Clear();
  // Whether a read failed (the commands after it are lost).
  bool ReadFailed() const { return readFailed_; }

  // About what a buffered command (without its parameters) and one
  // parameter take in memory, for the buffer's bound: the lists' blocks, and
  // every text too long for the string's own room with the allocator's share.
  static std::size_t CommandBytes(std::size_t nameLength) { return 720 + TextBytes(nameLength); }
  static std::size_t ParamBytes(std::size_t nameLength, std::size_t valueLength) {
    return 72 + TextBytes(nameLength) + TextBytes(valueLength);
  }

 private:
  static std::size_t TextBytes(std::size_t length) {
    return length > 7 ? ((length + 1) * sizeof(char16_t) + 31) / 16 * 16 : 0;
  }
  bool Open();
  bool FlushWrites();
  void PutByte(std::uint8_t byte) { out_.push_back(static_cast<char>(byte)); }
  void PutCount(std::uint64_t value);
  void PutText(std::u16string_view text);
  void PutName(std::u16string_view name);
  bool Fill();
  bool GetByte(std::uint8_t& byte);
  bool GetCount(std::uint64_t& value);
  bool GetText(utlBstring& text);
  bool GetName(utlBstring& name);

  int fd_ = -1;
  bool failed_ = false;      // the file could not be made or written: nothing more is taken
  bool writeFailed_ = false;  // since the last Commit
  bool readFailed_ = false;
  std::uint64_t written_ = 0;  // commands committed
  std::uint64_t appended_ = 0;  // commands appended since the last Commit
  std::uint64_t read_ = 0;
  std::uint64_t committedSize_ = 0;  // of the file, up to the last Commit
  std::uint64_t fileSize_ = 0;
  std::size_t committedNames_ = 0;
  std::uint64_t readOffset_ = 0;  // of the next byte not yet in `in_`
  std::string out_;               // bytes not yet written
  std::string in_;                // bytes read and not yet taken
  std::size_t inAt_ = 0;
  std::vector<utlBstring> names_;      // by number, as written
  std::vector<utlBstring> readNames_;  // by number, as read back
};
