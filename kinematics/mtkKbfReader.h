#pragma once
// The kbf mesh files of the machine parts: read from a read-only mapping of
// the whole file, every field checked against the file's end.
//
// Layout (one byte order for the whole file, no gaps):
//   header text, NUL-terminated, at most 255 bytes with the NUL
//   uint16 version 1000..1023: read little-endian; when only its swapped
//          bytes give such a value, every field after the text is big-endian
//   uint32 precision (1: floats, anything else: doubles), uint32 block count,
//   uint32, uint32 (reserved)
//   per block: uint32 has normals, uint32 vertex count V, uint32 triangle count T,
//          V × (x, y, z[, nx, ny, nz]) reals, T × 3 indices (uint16 when
//          V ≤ 65536, else uint32), uint16 end mark equal to the version
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compat/object/hresult.h"
#include "engine/foundation/geometry/mtkMeshFile.h"

// Names that begin with this stand for the installed templates folder.
inline constexpr std::u16string_view mtkTemplatesPrefix = u"Quorvel:";

// The file a model path names: a name with the templates prefix is found in
// the templates folder below `meshRoot` (nothing without a root); any other
// path is taken as it is (a relative one from the current folder).
std::optional<std::string> ResolveModelPath(const utlBstring& path, const std::optional<std::string>& meshRoot);

// Reads the model's file. S_OK: state kLoaded. E_FAIL when the file cannot be
// found, opened or mapped, or is empty (state stays kNamed, so it is tried
// again), or when its content is refused (blocks and header dropped, state
// kEmpty: not tried again; path and colour stay for the listing).
qvcom::HRESULT LoadKbfFile(mtkMeshFile& model, const std::optional<std::string>& meshRoot);
// The same with the root found from this library's own path.
qvcom::HRESULT LoadKbfFile(mtkMeshFile& model);
// Parses a whole file's bytes into the model's header, blocks and box.
qvcom::HRESULT ParseKbfData(mtkMeshFile& model, std::string_view data);
// Parses one block at the start of `data`; the bytes it took, 0 when it is
// refused (a field past the end, or an end mark that is not the version).
std::size_t ParseKbfBlock(mtkMeshBlock& block, std::string_view data, bool bigEndian, std::uint32_t precision,
                          std::uint16_t version);
// Frees the model's blocks, deleting their display lists in the current
// OpenGL context, and empties its box.
void ClearPartModels(mtkMeshFile& model);
