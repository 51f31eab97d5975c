/*
 * Turns mesh data held in plain structs into the bytes of a kbf file: a header and counts, then
 * each block's points, triangles and end mark. Every number goes through Put, the one place where
 * the byte order is applied. Sizes and indices are written as given, with no check that they
 * agree.
 */
#pragma once
// Builds kbf mesh files byte by byte for the tests, in either byte order.
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/geometry/matVector3D.h"

namespace qvtest {

struct KbfBlock {
  std::vector<matVector3D> points;
  std::vector<matVector3D> normals;  // empty: the block has none
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::optional<std::uint16_t> endMark;  // the file's version unless set
};

struct KbfFile {
  std::string header = "test mesh";
  std::uint16_t version = 1000;
  bool bigEndian = false;
  std::uint32_t precision = 2;  // 1: floats, anything else: doubles
  std::vector<KbfBlock> blocks;

  std::string Bytes() const {
    std::string out = header;
    out += '\0';
    Put(out, version, 2);
    Put(out, precision, 4);
    Put(out, blocks.size(), 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    for (const KbfBlock& block : blocks) {
      const bool normals = !block.normals.empty();
      Put(out, normals ? 1 : 0, 4);
      Put(out, block.points.size(), 4);
      Put(out, block.triangles.size(), 4);
      for (std::size_t i = 0; i < block.points.size(); ++i) {
        PutVector(out, block.points[i]);
        // Normals are interleaved with the points and read by the same index, so a block that has
        // any needs at least one per point.
        if (normals) PutVector(out, block.normals[i]);
      }
      // The largest index into 65536 points is 65535, which just fits two bytes; one point more
      // needs four.
      const int indexSize = block.points.size() <= 65536 ? 2 : 4;
      for (const auto& triangle : block.triangles)
        for (std::uint32_t index : triangle) Put(out, index, indexSize);
      Put(out, block.endMark.value_or(version), 2);
    }
    return out;
  }

  void Write(const std::filesystem::path& file) const { std::ofstream(file, std::ios::binary) << Bytes(); }

 private:
  void Put(std::string& out, std::uint64_t value, int size) const {
    for (int i = 0; i < size; ++i) {
      // Byte i is the i-th to be written, so 1000 (0x03E8) in two bytes gives E8 03, or 03 E8 when
      // bigEndian is set.
      const int shift = 8 * (bigEndian ? size - 1 - i : i);
      out += static_cast<char>((value >> shift) & 0xFF);
    }
  }
  void PutReal(std::string& out, double value) const {
    if (precision == 1) Put(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
    else
      Put(out, std::bit_cast<std::uint64_t>(value), 8);
  }
  void PutVector(std::string& out, const matVector3D& v) const {
    PutReal(out, v.x);
    PutReal(out, v.y);
    PutReal(out, v.z);
  }
};

// One block of three points (0, 0, 0), (1, 2, 3), (−4, 5, −6) and one triangle.
inline KbfBlock SmallBlock() { return KbfBlock{{{0, 0, 0}, {1, 2, 3}, {-4, 5, -6}}, {}, {{0, 1, 2}}, std::nullopt}; }

}  // namespace qvtest
