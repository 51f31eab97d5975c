#include "engine/foundation/util/utlCommandSpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr std::size_t kWriteBlock = 1 << 16;
constexpr std::size_t kReadBlock = 1 << 16;

// Text encodings.
constexpr std::uint8_t kNumberText = 1;  // half a byte a character
constexpr std::uint8_t kByteText = 2;    // one byte a character (all below 256)
constexpr std::uint8_t kWideText = 3;    // two bytes a character

// The characters of a number text and their half-byte codes (0 is unused:
// a final half byte of 0 pads an odd length).
constexpr char16_t kNumberCharacters[] = u"0123456789.-+eE";

int NumberCode(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0' + 1;
  switch (c) {
    case u'.': return 11;
    case u'-': return 12;
    case u'+': return 13;
    case u'e': return 14;
    case u'E': return 15;
    default: return -1;
  }
}

bool IsNumberText(std::u16string_view text) {
  for (const char16_t c : text)
    if (NumberCode(c) < 0) return false;
  return true;
}

bool IsByteText(std::u16string_view text) {
  for (const char16_t c : text)
    if (c > 0xFF) return false;
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

utlCommandSpill::~utlCommandSpill() {
  if (fd_ >= 0) ::close(fd_);
}

bool utlCommandSpill::Open() {
  if (fd_ >= 0) return true;
  if (failed_) return false;
  const char* folder = std::getenv("TMPDIR");
  if (!folder || !*folder) folder = "/tmp";
  fd_ = ::open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = std::string(folder) + "/qv-commands-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern.c_str());
  }
  failed_ = fd_ < 0;
  return !failed_;
}

void utlCommandSpill::PutCount(std::uint64_t value) {
  while (value >= 0x80) {
    PutByte(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  PutByte(static_cast<std::uint8_t>(value));
}

void utlCommandSpill::PutText(std::u16string_view text) {
  if (IsNumberText(text)) {
    PutByte(kNumberText);
    PutCount(text.size());
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const int high = NumberCode(text[i]);
      const int low = i + 1 < text.size() ? NumberCode(text[i + 1]) : 0;
      PutByte(static_cast<std::uint8_t>(high << 4 | low));
    }
  } else if (IsByteText(text)) {
    PutByte(kByteText);
    PutCount(text.size());
    for (const char16_t c : text) PutByte(static_cast<std::uint8_t>(c));
  } else {
    PutByte(kWideText);
    PutCount(text.size());
    for (const char16_t c : text) {
      PutByte(static_cast<std::uint8_t>(c & 0xFF));
      PutByte(static_cast<std::uint8_t>(c >> 8));
    }
  }
}

void utlCommandSpill::PutName(std::u16string_view name) {
  // The names of a program are few: the last ones used are found first.
  for (std::size_t i = names_.size(); i-- > 0;)
    if (utlSameText(names_[i], name)) {
      PutCount(i + 1);
      return;
    }
  PutCount(0);  // a new name, numbered in the order written
  PutText(name);
  names_.emplace_back(name);
}

bool utlCommandSpill::FlushWrites() {
  if (out_.empty()) return true;
  if (!writeFailed_) {
    if (WriteAll(fd_, out_.data(), out_.size(), fileSize_))
      fileSize_ += out_.size();
    else
      writeFailed_ = true;
  }
  out_.clear();
  return !writeFailed_;
}

void utlCommandSpill::Append(const utlBstring& name, const utlCommandParams& params, std::size_t count) {
  if (failed_) return;
  count = std::min(count, params.size());
  PutName(name);
  PutCount(count);
  for (std::size_t i = 0; i < count; ++i) {
    PutName(params[i].first);
    PutText(params[i].second);
  }
  ++appended_;
  if (out_.size() >= kWriteBlock && Open()) FlushWrites();
}

bool utlCommandSpill::Commit() {
  const bool written = !failed_ && Open() && FlushWrites();
  if (!written) {
    // None of them counts: the file goes back to what the store holds.
    failed_ = true;
    out_.clear();
    if (fd_ >= 0 && fileSize_ != committedSize_ && ::ftruncate(fd_, static_cast<off_t>(committedSize_)) == 0)
      fileSize_ = committedSize_;
    names_.resize(committedNames_);
    appended_ = 0;
    return false;
  }
  written_ += appended_;
  appended_ = 0;
  committedSize_ = fileSize_;
  committedNames_ = names_.size();
  return true;
}

bool utlCommandSpill::Fill() {
  if (inAt_ < in_.size()) return true;
  in_.resize(kReadBlock);
  inAt_ = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, in_.data(), kReadBlock, static_cast<off_t>(readOffset_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      in_.clear();
      return false;
    }
    in_.resize(static_cast<std::size_t>(n));
    readOffset_ += static_cast<std::uint64_t>(n);
    return true;
  }
}

bool utlCommandSpill::GetByte(std::uint8_t& byte) {
  if (inAt_ >= in_.size() && !Fill()) return false;
  byte = static_cast<std::uint8_t>(in_[inAt_++]);
  return true;
}

bool utlCommandSpill::GetCount(std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    std::uint8_t byte = 0;
    if (!GetByte(byte)) return false;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

bool utlCommandSpill::GetText(utlBstring& text) {
  std::uint8_t encoding = 0;
  std::uint64_t size = 0;
  if (!GetByte(encoding) || !GetCount(size)) return false;
  text.resize(static_cast<std::size_t>(size));
  std::uint8_t byte = 0;
  switch (encoding) {
    case kNumberText:
      for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!GetByte(byte)) return false;
        text[i] = kNumberCharacters[(byte >> 4) - 1];
        if (i + 1 < text.size()) text[i + 1] = kNumberCharacters[(byte & 0x0F) - 1];
      }
      return true;
    case kByteText:
      for (char16_t& c : text) {
        if (!GetByte(byte)) return false;
        c = byte;
      }
      return true;
    case kWideText:
      for (char16_t& c : text) {
        std::uint8_t high = 0;
        if (!GetByte(byte) || !GetByte(high)) return false;
        c = static_cast<char16_t>(byte | high << 8);
      }
      return true;
    default:
      return false;
  }
}

bool utlCommandSpill::GetName(utlBstring& name) {
  std::uint64_t ref = 0;
  if (!GetCount(ref)) return false;
  if (ref == 0) {
    if (!GetText(name)) return false;
    readNames_.push_back(name);
    return true;
  }
  if (ref > readNames_.size()) return false;
  name = readNames_[static_cast<std::size_t>(ref - 1)];
  return true;
}

bool utlCommandSpill::Next(utlStoredCommand& out, std::size_t& count) {
  count = 0;
  if (IsEmpty() || readFailed_) return false;
  std::uint64_t params = 0;
  bool good = GetName(out.name) && GetCount(params);
  for (std::uint64_t i = 0; good && i < params; ++i) {
    if (out.params.size() <= count) out.params.emplace_back();
    auto& [name, value] = out.params[count];
    good = GetName(name) && GetText(value);
    if (good) ++count;
  }
  if (!good) {
    readFailed_ = true;
    count = 0;
    return false;
  }
  ++read_;
  if (IsEmpty()) Clear();  // every command is back: the next store starts afresh
  return true;
}

void utlCommandSpill::Clear() {
  written_ = read_ = appended_ = 0;
  readOffset_ = 0;
  out_.clear();
  in_.clear();
  inAt_ = 0;
  names_.clear();
  readNames_.clear();
  committedNames_ = 0;
  failed_ = writeFailed_ = readFailed_ = false;
  // The space goes back at once; a file that cannot shrink is closed.
  if (fd_ >= 0 && fileSize_ != 0 && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  fileSize_ = committedSize_ = 0;
}
