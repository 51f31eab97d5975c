#include "engine/foundation/util/utlCommandSpill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kWriteBlock = 1 << 16;
constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::size_t kNoName = static_cast<std::size_t>(-1);

// A command is its name, its parameters and an end. Each parameter starts
// with one count: its name's reference shifted by two, and its kind. A
// name's reference is its number plus one, or 0 for a name not met before,
// whose text follows.
constexpr unsigned kEnd = 0;
constexpr unsigned kReal = 1;  // eight bytes follow
constexpr unsigned kText = 2;  // a text follows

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

// A name of one to three code units as one number (its units and its
// length), so that the names of coordinates compare at once; 0 for others.
std::uint64_t ShortNameKey(std::u16string_view name) {
  if (name.empty() || name.size() > 3) return 0;
  std::uint64_t key = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) key |= std::uint64_t{name[i]} << (16 * (i + 1));
  return key;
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
  if (inMemory_) return false;
  const char* folder = std::getenv("TMPDIR");
  if (!folder || (*folder == 0)) folder = "/tmp";
  fd_ = ::open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = std::string(folder) + "/qv-commands-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(pattern.c_str());
  }
  inMemory_ = fd_ < 0;
  return !inMemory_;
}

void utlCommandSpill::FlushWrites() {
  if (out_.empty() || inMemory_ || !Open()) return;
  // A write that fails leaves the file as it was: its bytes stay here.
  if (!WriteAll(fd_, out_.data(), out_.size(), fileSize_)) {
    inMemory_ = true;
    return;
  }
  fileSize_ += out_.size();
  out_.clear();
}

void utlCommandSpill::FlushIfFull() {
  if (out_.size() >= kWriteBlock) FlushWrites();
}

void utlCommandSpill::PutLongCount(std::uint64_t value) {
  char bytes[10];
  std::size_t n = 0;
  while (value >= 0x80) {
    bytes[n++] = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  bytes[n++] = static_cast<char>(value);
  out_.append(bytes, n);
}

void utlCommandSpill::PutText(std::u16string_view text) {
  if (IsNumberText(text)) {
    out_.push_back(static_cast<char>(kNumberText));
    PutCount(text.size());
    for (std::size_t i = 0; i < text.size(); i += 2) {
      const int high = NumberCode(text[i]);
      const int low = i + 1 < text.size() ? NumberCode(text[i + 1]) : 0;
      out_.push_back(static_cast<char>(high << 4 | low));
    }
  } else if (IsByteText(text)) {
    out_.push_back(static_cast<char>(kByteText));
    PutCount(text.size());
    for (const char16_t c : text) out_.push_back(static_cast<char>(c));
  } else {
    out_.push_back(static_cast<char>(kWideText));
    PutCount(text.size());
    for (const char16_t c : text) {
      out_.push_back(static_cast<char>(c & 0xFF));
      out_.push_back(static_cast<char>(c >> 8));
    }
  }
}

std::uint64_t utlCommandSpill::NameNumber(std::u16string_view name, bool ofCommand) {
  const std::uint64_t key = ShortNameKey(name);
  const auto same = [&](const Name& known) { return known.key == key && (key != 0 || utlSameText(known.text, name)); };
  // Commands repeat their names in the same order: the name that followed
  // the last one before is tried first, then the last ones met.
  std::size_t* const last = lastName_ < names_.size() ? &names_[lastName_].next[lastOfCommand_] : nullptr;
  std::size_t found = names_.size();
  if (last && *last < names_.size() && same(names_[*last])) found = *last;
  for (std::size_t i = names_.size(); found == names_.size() && i-- > 0;)
    if (same(names_[i])) found = i;
  if (last) *last = found;
  lastName_ = found;
  lastOfCommand_ = ofCommand;
  if (found < names_.size()) return found + 1;
  names_.push_back({key, utlBstring(name), {kNoName, kNoName}});
  return 0;  // a new name: its text follows
}

void utlCommandSpill::PutParamHead(std::u16string_view name, unsigned kind) {
  const std::uint64_t reference = NameNumber(name, false);
  PutCount(reference << 2 | kind);
  if (reference == 0) PutText(name);
}

void utlCommandSpill::BeginCommand(std::u16string_view name) {
  if (open_) EndCommand();
  if (read_ > 0 && read_ == begun_) Clear();  // every command is back: the store starts afresh
  const std::uint64_t reference = NameNumber(name, true);
  PutCount(reference);
  if (reference == 0) PutText(name);
  open_ = true;
  ++begun_;
}

void utlCommandSpill::AddText(std::u16string_view name, std::u16string_view value) {
  if (!open_) return;
  PutParamHead(name, kText);
  PutText(value);
}

void utlCommandSpill::AddReal(std::u16string_view name, double value) {
  if (!open_) return;
  PutParamHead(name, kReal);
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out_.append(bytes, sizeof bytes);
}

void utlCommandSpill::EndCommand() {
  if (!open_) return;
  PutCount(kEnd);
  open_ = false;
  FlushIfFull();
}

void utlCommandSpill::Append(std::u16string_view name, const utlCommandParams& params, std::size_t count) {
  BeginCommand(name);
  count = std::min(count, params.size());
  for (std::size_t i = 0; i < count; ++i) AddText(params[i].first, params[i].second);
  EndCommand();
}

bool utlCommandSpill::Ensure(std::size_t bytes) {
  if (in_.size() - inAt_ >= bytes) return true;
  in_.erase(0, inAt_);
  inAt_ = 0;
  // Everything taken so far is read from the file, or from memory past it.
  FlushWrites();
  while (in_.size() < bytes) {
    const std::size_t have = in_.size();
    const std::size_t want = std::max(kReadBlock, bytes - have);
    if (readOffset_ < fileSize_) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(want, fileSize_ - readOffset_));
      in_.resize(have + size);
      const ssize_t n = ::pread(fd_, in_.data() + have, size, static_cast<off_t>(readOffset_));
      if (n < 0 && errno == EINTR) {
        in_.resize(have);
        continue;
      }
      if (n <= 0) {
        in_.resize(have);
        return false;
      }
      in_.resize(have + static_cast<std::size_t>(n));
      readOffset_ += static_cast<std::uint64_t>(n);
    } else {
      const std::uint64_t at = readOffset_ - fileSize_;
      if (at >= out_.size()) return false;
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(want, out_.size() - at));
      in_.append(out_, static_cast<std::size_t>(at), size);
      readOffset_ += size;
    }
  }
  return true;
}

bool utlCommandSpill::GetCount(std::uint64_t& value) {
  // A count takes one byte below 128, at most ten; the last may take fewer.
  if (inAt_ >= in_.size() || (in_.size() - inAt_ < 10 && ((in_[inAt_] & 0x80) != 0))) Ensure(10);
  value = 0;
  for (int shift = 0; shift < 64 && inAt_ < in_.size(); shift += 7) {
    const auto byte = static_cast<std::uint8_t>(in_[inAt_++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

bool utlCommandSpill::GetText(utlBstring& text) {
  if (!Ensure(1)) return false;
  const auto encoding = static_cast<std::uint8_t>(in_[inAt_++]);
  std::uint64_t size = 0;
  if (!GetCount(size)) return false;
  const std::uint64_t bytes = encoding == kNumberText ? (size + 1) / 2 : encoding == kWideText ? size * 2 : size;
  if (bytes > (std::uint64_t{1} << 40) || !Ensure(static_cast<std::size_t>(bytes))) return false;
  text.resize(static_cast<std::size_t>(size));
  const auto* from = reinterpret_cast<const std::uint8_t*>(in_.data() + inAt_);
  inAt_ += static_cast<std::size_t>(bytes);
  switch (encoding) {
    case kNumberText:
      for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::uint8_t byte = *from++;
        const int high = byte >> 4, low = byte & 0x0F;
        if (high == 0) return false;
        text[i] = kNumberCharacters[high - 1];
        if (i + 1 < text.size()) {
          if (low == 0) return false;
          text[i + 1] = kNumberCharacters[low - 1];
        }
      }
      return true;
    case kByteText:
      for (char16_t& c : text) c = *from++;
      return true;
    case kWideText:
      for (char16_t& c : text) {
        c = static_cast<char16_t>(from[0] | from[1] << 8);
        from += 2;
      }
      return true;
    default: return false;
  }
}

bool utlCommandSpill::GetName(std::uint64_t reference, std::uint32_t& name) {
  if (reference == 0) {
    readNames_.emplace_back();
    if (!GetText(readNames_.back())) return false;
    name = static_cast<std::uint32_t>(readNames_.size() - 1);
    return true;
  }
  if (reference > readNames_.size()) return false;
  name = static_cast<std::uint32_t>(reference - 1);
  return true;
}

bool utlCommandSpill::Next(utlSpilledCommand& out) {
  out.count = 0;
  if (open_) EndCommand();
  if (IsEmpty() || readFailed_) return false;
  std::uint64_t reference = 0;
  bool good = GetCount(reference) && GetName(reference, out.name);
  for (std::uint64_t head = 0; good;) {
    good = GetCount(head);
    if (!good || (head & 3) == kEnd) break;
    if (out.params.size() <= out.count) out.params.emplace_back();
    utlSpilledParam& param = out.params[out.count];
    good = GetName(head >> 2, param.name);
    if (!good) break;
    switch (head & 3) {
      case kReal:
        param.isReal = true;
        good = Ensure(sizeof param.real);
        if (good) {
          std::memcpy(&param.real, in_.data() + inAt_, sizeof param.real);
          inAt_ += sizeof param.real;
        }
        break;
      case kText:
        param.isReal = false;
        good = GetText(param.text);
        break;
      default: good = false;
    }
    if (good) ++out.count;
  }
  if (!good) {
    readFailed_ = true;
    out.count = 0;
    return false;
  }
  ++read_;
  return true;
}

void utlCommandSpill::Clear() {
  begun_ = read_ = 0;
  readOffset_ = 0;
  open_ = false;
  // A store that grew in memory gives that back; a kept block is reused.
  if (out_.capacity() > 2 * kWriteBlock) std::string().swap(out_);
  out_.clear();
  if (in_.capacity() > 2 * kReadBlock) std::string().swap(in_);
  in_.clear();
  inAt_ = 0;
  names_.clear();
  lastName_ = 0;
  readNames_.clear();
  inMemory_ = readFailed_ = false;
  // The space goes back at once; a file that cannot shrink is closed.
  if (fd_ >= 0 && fileSize_ != 0 && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  fileSize_ = 0;
}
