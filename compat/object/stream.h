#pragma once
// Sequential byte streams: how an XML reader or a writer gets its bytes
// without caring whether they come from memory or a file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "compat/object/unknown.h"

namespace qvcom {

struct ISequentialStream : IUnknown {
  static constexpr IID iid = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  using Base = IUnknown;
  // Reads up to `size` bytes; `*read` < size only at the end. S_FALSE at the end.
  virtual HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) = 0;
};

// A stream over bytes held in memory; writes append.
class MemoryStream final : public ComObject<ISequentialStream> {
 public:
  explicit MemoryStream(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) override;
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// A stream over a file opened for reading or for writing.
class FileStream final : public ComObject<ISequentialStream> {
 public:
  // mode: "rb" or "wb". Creation fails (returns null) when the file cannot be opened.
  static ComPtr<FileStream> Open(const std::string& path, const char* mode);
  ~FileStream() override;
  HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read) override;
  HRESULT Write(const void* buffer, std::uint32_t size, std::uint32_t* written) override;
  // Flushes and closes; a failure to write the last bytes is reported here.
  HRESULT Close();

 private:
  explicit FileStream(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace qvcom
