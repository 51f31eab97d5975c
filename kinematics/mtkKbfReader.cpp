/*
 * Reads mesh files into a model's header, blocks and bounding box. LoadKbfFile resolves the path,
 * reads the whole file into memory and hands the bytes to ParseKbfData, which finds the byte order
 * from the version and then calls ParseKbfBlock block by block, moving on by the bytes each one
 * took. FieldReader checks the lengths of the fields after the version. The parsers leave the
 * model's state alone: only LoadKbfFile sets it, and it also clears what a refused file left half
 * read.
 */
#include "kinematics/mtkKbfReader.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "compat/file/whole_file.h"
#include "compat/text/unicode.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "kinematics/mtkInstallation.h"
#include "kinematics/mtkMeshDrawing.h"

namespace {

constexpr std::size_t kMaxHeaderBytes = 255;  // text and NUL
constexpr std::uint16_t kFirstVersion = 1000;
constexpr std::uint16_t kLastVersion = 1023;
constexpr std::uint32_t kFloatPrecision = 1;
// The highest index is one less than the vertex count: with 65536 vertices it is 65535, the last
// value that 16 bits hold.
constexpr std::uint32_t kMaxIndexFor16Bits = 65536;

std::uint16_t Swapped(std::uint16_t value) { return __builtin_bswap16(value); }
std::uint32_t Swapped(std::uint32_t value) { return __builtin_bswap32(value); }
std::uint64_t Swapped(std::uint64_t value) { return __builtin_bswap64(value); }

// The range also settles the byte order. Its values are 0x03E8 to 0x03FF, and with their bytes
// swapped they are at least 0xE803 = 59395, so no pair of bytes is a version both ways.
bool IsVersion(std::uint16_t value) { return value >= kFirstVersion && value <= kLastVersion; }

// A reader of fixed-size fields in one byte order; Take refuses any range
// that does not lie wholly inside the data.
class FieldReader {
 public:
  FieldReader(std::string_view data, bool bigEndian)
      : data_(data), swap_(bigEndian != (std::endian::native == std::endian::big)) {}

  std::size_t Offset() const { return offset_; }
  // The next `size` bytes, or null (nothing taken) when fewer remain.
  const unsigned char* Take(std::size_t size) {
    // Compared by subtraction because offset_ + size could wrap for a huge size. offset_ never
    // passes the end of the data, so the difference cannot wrap either.
    if (size > data_.size() - offset_) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data()) + offset_;
    offset_ += size;
    return bytes;
  }
  // `count` fields of `fieldSize` bytes each; null when they overflow or do not fit.
  const unsigned char* TakeArray(std::uint64_t count, std::size_t fieldSize) {
    std::size_t size = 0;
    if (__builtin_mul_overflow(count, fieldSize, &size)) return nullptr;
    return Take(size);
  }
  std::optional<std::uint16_t> U16() {
    const unsigned char* p = Take(2);
    if (!p) return std::nullopt;
    return static_cast<std::uint16_t>(Decode(p, 2));
  }
  std::optional<std::uint32_t> U32() {
    const unsigned char* p = Take(4);
    if (!p) return std::nullopt;
    return static_cast<std::uint32_t>(Decode(p, 4));
  }
  // An unsigned field of 2, 4 or 8 bytes in the file's byte order.
  std::uint64_t Decode(const unsigned char* p, int size) const {
    // Makes no length check of its own: p must point into a range that Take or TakeArray has
    // granted. A size other than 2 or 4 is read as 8 bytes.
    switch (size) {
      case 2: return Load<std::uint16_t>(p);
      case 4: return Load<std::uint32_t>(p);
      default: return Load<std::uint64_t>(p);
    }
  }

 private:
  template <class Unsigned>
  Unsigned Load(const unsigned char* p) const {
    Unsigned value;
    // Copied and not read through a cast pointer: the header text may have any length, so the
    // fields after it lie at unaligned addresses.
    std::memcpy(&value, p, sizeof value);
    return swap_ ? Swapped(value) : value;
  }

  std::string_view data_;
  bool swap_;
  std::size_t offset_ = 0;
};

// Values this close to zero are noise of the exporting system.
double Clean(double value) { return std::fabs(value) < matZeroTolerance ? 0.0 : value; }

}  // namespace

std::optional<std::string> ResolveModelPath(const utlBstring& path, const std::optional<std::string>& meshRoot) {
  if (!path.starts_with(mtkTemplatesPrefix)) return path.ToUtf8();
  if (!meshRoot) return std::nullopt;
  // The pieces are joined without a separator, so the root must end with its own, as in "/q/".
  return *meshRoot + std::string(mtkTemplatesFolder) +
         qvtext::Utf16ToUtf8(std::u16string_view(path).substr(mtkTemplatesPrefix.size()));
}

void ClearPartModels(mtkMeshFile& model) {
  // The display lists go first; once the blocks are cleared, nothing is left to delete them by.
  for (mtkMeshBlock& block : model.blocks) DeleteDisplayList(block);
  model.blocks.clear();
  model.bounds.Clear();
}

std::size_t ParseKbfBlock(mtkMeshBlock& block, std::string_view data, bool bigEndian, std::uint32_t precision,
                          std::uint16_t version) {
  block = mtkMeshBlock();
  FieldReader reader(data, bigEndian);
  const auto hasNormals = reader.U32();
  const auto vertexCount = reader.U32();
  const auto triangleCount = reader.U32();
  if (!hasNormals || !vertexCount || !triangleCount) return 0;
  // The counts are kept as 32-bit signed numbers; no file that large is real.
  constexpr std::uint32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
  if (*vertexCount > kMaxCount || *triangleCount > kMaxCount) return 0;
  block.hasNormals = *hasNormals != 0 ? 1 : 0;
  block.vertexCount = static_cast<std::int32_t>(*vertexCount);
  block.triangleCount = static_cast<std::int32_t>(*triangleCount);

  const std::size_t realSize = precision == kFloatPrecision ? 4 : 8;
  const std::uint64_t realsPerVertex = block.hasNormals != 0 ? 6 : 3;
  // Both arrays are claimed before any vector is resized, so a damaged count is refused before it
  // can ask for memory the file does not back up. The product is formed in 64 bits: 0x2AAAAAAB
  // vertices of 3 doubles need 17179869192 bytes, which would wrap to 8 in 32 bits.
  const unsigned char* reals = reader.TakeArray(std::uint64_t(*vertexCount) * realsPerVertex, realSize);
  if (!reals) return 0;
  const int indexSize = *vertexCount <= kMaxIndexFor16Bits ? 2 : 4;
  const unsigned char* indices = reader.TakeArray(std::uint64_t(*triangleCount) * 3, indexSize);
  if (!indices) return 0;
  const auto endMark = reader.U16();
  if (!endMark || *endMark != version) return 0;

  // Each call moves on to the next real, so the calls below must follow the file's order: x, y, z,
  // then the normal if there is one. Floats are widened to double before cleaning.
  auto nextReal = [&]() {
    const std::uint64_t bits = reader.Decode(reals, static_cast<int>(realSize));
    reals += realSize;
    return Clean(realSize == 4 ? double(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                               : std::bit_cast<double>(bits));
  };
  block.vertices.resize(*vertexCount);
  for (mtkMeshVertex& vertex : block.vertices) {
    vertex.point.x = nextReal();
    vertex.point.y = nextReal();
    vertex.point.z = nextReal();
    if (block.hasNormals != 0) {
      vertex.normal.x = nextReal();
      vertex.normal.y = nextReal();
      vertex.normal.z = nextReal();
    }
    block.bounds.AddPoint(vertex.point);
  }
  block.triangles.resize(*triangleCount);
  for (auto& triangle : block.triangles)
    for (std::uint32_t& index : triangle) {
      index = static_cast<std::uint32_t>(reader.Decode(indices, indexSize));
      indices += indexSize;
    }
  // At least 14 for a block that was read, even one without vertices (12 bytes of counts, 2 of end
  // mark), so 0 is free to mean refused.
  return reader.Offset();
}

qvcom::HRESULT ParseKbfData(mtkMeshFile& model, std::string_view data) {
  // The model may hold an earlier mesh. After a failure further down, the blocks read so far stay
  // in it; LoadKbfFile removes them.
  ClearPartModels(model);
  model.header.clear();
  // Searching only the first 255 bytes puts the NUL at index 254 at the latest, so the text has at
  // most 254 bytes.
  const std::size_t textEnd = data.substr(0, kMaxHeaderBytes).find('\0');
  if (textEnd == std::string_view::npos) return qvcom::E_FAIL;
  model.header = qvtext::Utf8ToUtf16(data.substr(0, textEnd));
  data.remove_prefix(textEnd + 1);

  const auto bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < 2) return qvcom::E_FAIL;
  // Built by shifts, so the result does not depend on the machine. The bytes E8 03 give 1000 here
  // and 59395 the other way round, which makes the file little-endian.
  const std::uint16_t little = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  const std::uint16_t big = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  const bool bigEndian = !IsVersion(little);
  if (bigEndian && !IsVersion(big)) return qvcom::E_FAIL;
  const std::uint16_t version = bigEndian ? big : little;

  FieldReader reader(data, bigEndian);
  // Steps over the version, already read above; the size check there guarantees these two bytes.
  reader.Take(2);
  const auto precision = reader.U32();
  const auto blockCount = reader.U32();
  if (!precision || !blockCount || !reader.Take(8)) return qvcom::E_FAIL;
  data.remove_prefix(reader.Offset());

  // Nothing is reserved for the count, which may be any 32-bit number. Each block must take bytes
  // from the data, so a count that is too high ends in a refusal when they run out. Bytes after
  // the last block are ignored.
  for (std::uint32_t i = 0; i < *blockCount; ++i) {
    mtkMeshBlock& block = model.blocks.emplace_back();
    const std::size_t used = ParseKbfBlock(block, data, bigEndian, *precision, version);
    if (used == 0) return qvcom::E_FAIL;
    data.remove_prefix(used);
    model.bounds.Unite(block.bounds);
  }
  return qvcom::S_OK;
}

qvcom::HRESULT LoadKbfFile(mtkMeshFile& model, const std::optional<std::string>& meshRoot) {
  const std::optional<std::string> file = ResolveModelPath(model.path, meshRoot);
  if (!file) return qvcom::E_FAIL;
  // Read into memory, never mapped: a mesh cut short while it is read would
  // end the process.
  const qvfile::WholeFile read = qvfile::ReadWholeFile(*file);
  // Returns before the parser has touched the model, so its state still allows another try.
  if (!read.Read() || read.bytes.empty()) return qvcom::E_FAIL;
  if (qvcom::Failed(ParseKbfData(model, read.bytes))) {
    // A refused file is not read again; its name stays for the listing.
    ClearPartModels(model);
    model.header.clear();
    model.state = mtkMeshFile::kEmpty;
    return qvcom::E_FAIL;
  }
  model.state = mtkMeshFile::kLoaded;
  return qvcom::S_OK;
}

// When the library's path is unknown or holds no "sys/ocx/", there is no root, and only names with
// the templates prefix fail for it.
qvcom::HRESULT LoadKbfFile(mtkMeshFile& model) { return LoadKbfFile(model, mtkMeshRootOf(mtkThisModulePath())); }
