/*
 * Implements sequential reading and writing over a string and over a stdio file. Both report a
 * short read at the end as S_FALSE with the count delivered, so a caller must use the bytes it got
 * before it stops.
 */
#include "compat/object/stream.h"

#include <algorithm>
#include <cstring>

namespace qvcom {

HRESULT MemoryStream::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  if (!buffer && size) return E_POINTER;
  // position_ advances only by what was available, so it never passes the size and the subtraction
  // cannot wrap. With 6 bytes, position 4 and size 4, n is 2.
  const std::size_t n = std::min<std::size_t>(size, bytes_.size() - position_);
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  if (read) *read = static_cast<std::uint32_t>(n);
  return n < size ? S_FALSE : S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, std::uint32_t size, std::uint32_t* written) {
  if (!buffer && size) return E_POINTER;
  // The read position stays where it is, so appended bytes become readable after those not yet
  // read.
  bytes_.append(static_cast<const char*>(buffer), size);
  if (written) *written = size;
  return S_OK;
}

ComPtr<FileStream> FileStream::Open(const std::string& path, const char* mode) {
  // Close-on-exec ("e"): a process the program starts inherits no file of it.
  std::FILE* f = std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
  if (!f) return nullptr;
  return ComPtr<FileStream>(new FileStream(f));
}

// The result of closing is lost here; a writer that needs to know whether its last bytes arrived
// must call Close itself first.
FileStream::~FileStream() { Close(); }

HRESULT FileStream::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  if (!file_) return E_HANDLE;
  if (!buffer && size) return E_POINTER;
  const std::size_t n = std::fread(buffer, 1, size, file_);
  if (read) *read = static_cast<std::uint32_t>(n);
  // fread returns a short count for both an error and the end of the file; ferror tells them
  // apart.
  if (n < size && std::ferror(file_)) return STG_E_READFAULT;
  return n < size ? S_FALSE : S_OK;
}

HRESULT FileStream::Write(const void* buffer, std::uint32_t size, std::uint32_t* written) {
  if (!file_) return E_HANDLE;
  if (!buffer && size) return E_POINTER;
  const std::size_t n = std::fwrite(buffer, 1, size, file_);
  if (written) *written = static_cast<std::uint32_t>(n);
  return n == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT FileStream::Close() {
  if (!file_) return S_OK;
  const int rc = std::fclose(file_);
  // The handle is unusable after fclose even when that fails. Clearing it keeps the destructor
  // from closing it twice and makes later reads and writes return E_HANDLE.
  file_ = nullptr;
  return rc == 0 ? S_OK : STG_E_WRITEFAULT;
}

}  // namespace qvcom
