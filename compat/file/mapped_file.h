#pragma once
// A whole file mapped read-only into memory, for readers that walk a file's
// bytes in place: the installation's own files (module version blocks). A
// file another program may cut short while it is mapped ends the process
// with SIGBUS when its lost pages are touched: such files are read with
// ReadWholeFile (whole_file.h). The mapping lives as long as the object;
// moving hands it over.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace qvfile {

class MappedFile {
 public:
  enum class Status {
    kClosed,        // nothing opened yet, or closed again
    kMapped,        // the bytes are there
    kCannotOpen,    // the file could not be opened: SystemError() says why
    kNothingToMap,  // opened, but empty, not a regular file, or not mappable
  };

  MappedFile() = default;
  explicit MappedFile(const std::filesystem::path& file) { Open(file); }
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { Close(); }

  // Maps the whole file, releasing any earlier mapping first.
  Status Open(const std::filesystem::path& file);
  void Close();

  Status GetStatus() const { return status_; }
  bool IsMapped() const { return status_ == Status::kMapped; }
  std::string_view Bytes() const { return {data_, size_}; }
  // The errno of a failed open; 0 otherwise.
  int SystemError() const { return systemError_; }
  // Gives the whole pages before `offset` back to the system: a reader that
  // has walked past them keeps its resident memory flat. The bytes stay
  // readable (read from the file again when touched).
  void ReleaseBefore(std::size_t offset) const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  Status status_ = Status::kClosed;
  int systemError_ = 0;
};

}  // namespace qvfile
