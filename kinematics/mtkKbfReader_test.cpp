// Reading kbf mesh files: byte orders, versions, headers, index sizes,
// value cleaning, and refusal of every damaged or truncated file without
// reading past its end.
#include "kinematics/mtkKbfReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "engine/foundation/geometry/geometryTestSupport.h"
#include "kinematics/testing/KbfWriter.h"

namespace {

using qvtest::KbfBlock;
using qvtest::KbfFile;

// Parses a copy of the bytes held in a buffer of exactly their size, so that
// a read past the end is caught by the address sanitizer.
qvcom::HRESULT Parse(mtkMeshFile& model, const std::string& bytes) {
  const std::unique_ptr<char[]> exact(new char[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  return ParseKbfData(model, std::string_view(exact.get(), bytes.size()));
}

// Relies on the defaults of KbfFile, which the tests below spell out: the header "test mesh",
// version 1000, little-endian, doubles.
KbfFile SmallFile() {
  KbfFile file;
  file.blocks.push_back(qvtest::SmallBlock());
  return file;
}

// Checks the contents of SmallBlock. The normals must be zero because the file has none. The
// block's box takes its minimum X of -4 from the third vertex, and the largest Z, 3, is checked on
// the model's box, to show that the block's box was united with it.
void ExpectSmallBlock(const mtkMeshFile& model) {
  ASSERT_EQ(model.blocks.size(), 1u);
  const mtkMeshBlock& block = model.blocks[0];
  EXPECT_EQ(block.hasNormals, 0);
  EXPECT_EQ(block.vertexCount, 3);
  EXPECT_EQ(block.triangleCount, 1);
  ASSERT_EQ(block.vertices.size(), 3u);
  EXPECT_EQ(block.vertices[1].point, matVector3D(1, 2, 3));
  EXPECT_EQ(block.vertices[2].point, matVector3D(-4, 5, -6));
  EXPECT_EQ(block.vertices[2].normal, matVector3D(0, 0, 0));
  ASSERT_EQ(block.triangles.size(), 1u);
  EXPECT_EQ(block.triangles[0], (std::array<std::uint32_t, 3>{0, 1, 2}));
  EXPECT_EQ(block.bounds.empty, 0);
  EXPECT_EQ(block.bounds.minX, -4);
  EXPECT_EQ(block.bounds.maxY, 5);
  EXPECT_EQ(block.bounds.minZ, -6);
  EXPECT_EQ(model.bounds.maxZ, 3);
}

TEST(KbfReader, ReadsALittleEndianFileOfDoubles) {
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, SmallFile().Bytes()), qvcom::S_OK);
  EXPECT_EQ(model.header, u"test mesh");
  ExpectSmallBlock(model);

  // The block takes its header, 3 × 3 doubles, 3 16-bit indices and the end mark.
  const std::string bytes = SmallFile().Bytes();
  // The text takes 9 bytes and its NUL 1, the version 2, and precision, block count and the two
  // reserved fields 16, so the block starts at byte 28. It takes 92 bytes in all.
  const std::size_t blockStart = std::string("test mesh").size() + 1 + 2 + 16;
  mtkMeshBlock block;
  EXPECT_EQ(ParseKbfBlock(block, std::string_view(bytes).substr(blockStart), false, 2, 1000), 12u + 72 + 6 + 2);
}

TEST(KbfReader, ReadsTheSameFileBigEndian) {
  KbfFile file = SmallFile();
  file.bigEndian = true;
  const std::string bytes = file.Bytes();
  const std::size_t version = file.header.size() + 1;
  // 1000 is 0x03E8. Looking at the raw bytes makes sure the writer really put the high byte first;
  // otherwise the test could pass on a little-endian file.
  EXPECT_EQ(static_cast<unsigned char>(bytes[version]), 0x03);
  EXPECT_EQ(static_cast<unsigned char>(bytes[version + 1]), 0xE8);
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, bytes), qvcom::S_OK);
  ExpectSmallBlock(model);
}

TEST(KbfReader, ReadsFloatsAndNormals) {
  KbfFile file;
  file.precision = 1;
  file.bigEndian = true;
  file.version = 1023;
  // All these values are exact in a float, so they can be compared for equality after widening to
  // double. Six reals per vertex, points and normals in turn, also check the order in which the
  // reader takes them.
  file.blocks.push_back(KbfBlock{{{0.5, -1.25, 8}, {1, 1, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 1}}, std::nullopt});
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, file.Bytes()), qvcom::S_OK);
  const mtkMeshBlock& block = model.blocks.at(0);
  EXPECT_EQ(block.hasNormals, 1);
  EXPECT_EQ(block.vertices[0].point, matVector3D(0.5, -1.25, 8));
  EXPECT_EQ(block.vertices[0].normal, matVector3D(0, 0, 1));
  EXPECT_EQ(block.vertices[1].normal, matVector3D(0, 1, 0));
  EXPECT_EQ(block.triangles[0], (std::array<std::uint32_t, 3>{1, 0, 1}));
}

TEST(KbfReader, OnlyVersions1000To1023InEitherByteOrderAreRead) {
  for (const bool bigEndian : {false, true})
    for (const int version : {999, 1000, 1023, 1024}) {
      KbfFile file = SmallFile();
      file.bigEndian = bigEndian;
      file.version = static_cast<std::uint16_t>(version);
      mtkMeshFile model;
      EXPECT_EQ(Parse(model, file.Bytes()) == qvcom::S_OK, version >= 1000 && version <= 1023)
          << version << (bigEndian ? " big-endian" : " little-endian");
    }
}

TEST(KbfReader, TheHeaderTextTakesAtMost255BytesWithItsEnd) {
  KbfFile file = SmallFile();
  // 254 characters and the NUL fill the 255 bytes exactly. One more character moves the NUL to
  // index 255, where the reader no longer looks.
  file.header = std::string(254, 'h');
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, file.Bytes()), qvcom::S_OK);
  EXPECT_EQ(model.header.size(), 254u);
  file.header += 'h';
  EXPECT_EQ(Parse(model, file.Bytes()), qvcom::E_FAIL);
}

TEST(KbfReader, IndicesAre16BitsUpTo65536Vertices) {
  for (const std::uint32_t vertices : {65536u, 65537u}) {
    KbfFile file;
    KbfBlock block;
    block.points.resize(vertices);
    // The highest index is the point of the test: 65535 still fits in 16 bits, while 65536, the
    // last of 65537 vertices, would be cut to 0.
    block.triangles = {{0, vertices - 1, 7}, {vertices - 2, 1, 2}};
    file.blocks.push_back(block);
    mtkMeshFile model;
    const std::string bytes = file.Bytes();
    ASSERT_EQ(Parse(model, bytes), qvcom::S_OK) << vertices;
    const int indexSize = vertices <= 65536 ? 2 : 4;
    // After the text and its NUL come 18 bytes of version and file fields, 12 of block counts, 24
    // for each vertex, six indices and the end mark. The sum proves that the file was written with
    // the index width the reader is expected to choose.
    EXPECT_EQ(bytes.size(), file.header.size() + 1 + 18 + 12 + vertices * 24 + 6 * indexSize + 2);
    EXPECT_EQ(model.blocks[0].triangles[0][1], vertices - 1);
    EXPECT_EQ(model.blocks[0].triangles[1][0], vertices - 2);
  }
}

TEST(KbfReader, ValuesNearZeroAreStoredAsZero) {
  KbfFile file;
  // The limit lies between these values: 9.9e-13 becomes zero and 1e-12 stays, whatever the sign.
  // Normals are cleaned in the same way as points.
  file.blocks.push_back(KbfBlock{{{5e-13, -2e-12, -9.9e-13}}, {{-5e-13, 1e-12, 0.5}}, {}, std::nullopt});
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, file.Bytes()), qvcom::S_OK);
  const mtkMeshVertex& vertex = model.blocks[0].vertices[0];
  EXPECT_EQ(vertex.point, matVector3D(0.0, -2e-12, 0.0));
  EXPECT_EQ(vertex.normal, matVector3D(0.0, 1e-12, 0.5));
}

TEST(KbfReader, TheFileBoxHoldsEveryBlockAndAFileWithoutBlocksIsEmpty) {
  KbfFile file = SmallFile();
  file.blocks.push_back(KbfBlock{{{10, -20, 1}}, {}, {}, std::nullopt});
  mtkMeshFile model;
  ASSERT_EQ(Parse(model, file.Bytes()), qvcom::S_OK);
  EXPECT_EQ(model.blocks.size(), 2u);
  // The minimum X comes from the first block and the maximum from the second, so neither box alone
  // would pass.
  EXPECT_EQ(model.bounds.minX, -4);
  EXPECT_EQ(model.bounds.maxX, 10);
  EXPECT_EQ(model.bounds.minY, -20);

  // The same model is parsed again without being cleared here: the parser itself must drop the two
  // earlier blocks and reset the box.
  ASSERT_EQ(Parse(model, KbfFile().Bytes()), qvcom::S_OK);
  EXPECT_TRUE(model.blocks.empty());
  EXPECT_EQ(model.bounds.empty, 1);
}

TEST(KbfReader, AnEndMarkOtherThanTheVersionRefusesTheBlock) {
  KbfFile file = SmallFile();
  file.blocks.push_back(qvtest::SmallBlock());
  // 1001 would be a valid version but not that of this file, which is 1000, so being in the range
  // is not enough. The first block is sound, and the refusal comes from the second.
  file.blocks[1].endMark = 1001;
  mtkMeshFile model;
  EXPECT_EQ(Parse(model, file.Bytes()), qvcom::E_FAIL);
}

// A file with normals, floats and two blocks, cut after every byte.
TEST(KbfReader, EveryTruncationFailsWithoutReadingPastTheEnd) {
  for (const bool bigEndian : {false, true}) {
    KbfFile file = SmallFile();
    file.bigEndian = bigEndian;
    // The second block has normals and the first has none, so the cuts fall into both vertex
    // layouts.
    file.blocks.push_back(KbfBlock{{{1, 1, 1}, {2, 2, 2}}, {{0, 0, 1}, {0, 0, 1}}, {{0, 1, 1}}, std::nullopt});
    const std::string bytes = file.Bytes();
    // Starts with no bytes at all and stops one short of the whole file. Even the longest cut must
    // fail, because the last field is the end mark of the last block.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      mtkMeshFile model;
      EXPECT_EQ(Parse(model, bytes.substr(0, size)), qvcom::E_FAIL) << size;
    }
  }
}

// Counts far beyond the data fail without a huge allocation or an overflow.
TEST(KbfReader, CountsBeyondTheDataFail) {
  const std::string header = std::string("m") + '\0';
  auto file = [&](std::uint32_t blocks, std::uint32_t normals, std::uint32_t vertices, std::uint32_t triangles) {
    std::string bytes = header;
    auto put = [&](std::uint32_t v, int size) {
      // Writes the lowest byte first, so these files are little-endian on any machine.
      for (int i = 0; i < size; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(1000, 2);
    put(2, 4);
    put(blocks, 4);
    put(0, 4);
    put(0, 4);
    put(normals, 4);
    put(vertices, 4);
    put(triangles, 4);
    // Gives a wrapped size something to find: 0x80000000 × 24 is 0 in 32 bits and 0x2AAAAAAB × 24
    // is 8, and both would seem to fit in these 64 bytes. Being zero, they never hold the end mark
    // 1000 either.
    bytes += std::string(64, '\0');
    return bytes;
  };
  const std::string cases[] = {
      file(0xFFFFFFFF, 0, 0, 0),      // blocks of nothing, until the data ends
      file(1, 1, 0xFFFFFFFF, 0),      // more vertices than bytes
      file(1, 0, 0x80000000, 0),      // beyond a 32-bit signed count
      file(1, 0, 0x2AAAAAAB, 0),      // 0x2AAAAAAB × 3 × 8 wraps in 32 bits
      file(1, 0, 0, 0xFFFFFFFF),      // more triangles than bytes
      file(1, 0, 70000, 0x55555556),  // 0x55555556 × 3 × 4 wraps in 32 bits
  };
  for (const std::string& bytes : cases) {
    mtkMeshFile model;
    EXPECT_EQ(Parse(model, bytes), qvcom::E_FAIL);
  }
}

// The fields of the file that the corrupt-byte test changes, in file order:
// what a reader makes of a byte of each.
enum class Field {
  kHeaderText,
  kHeaderEnd,
  kVersion,
  kPrecision,
  kBlockCount,
  kReserved,
  kNormalsFlag,
  kCount,
  kReal,
  kIndex,
  kEndMark,
};

// The fields of a little-endian file of doubles, byte by byte.
std::vector<Field> FieldsOf(const KbfFile& file) {
  // One entry for each byte, in the order in which the file is written. A change of the file
  // layout must be repeated here; the test compares the number of entries with the file's size.
  std::vector<Field> fields(file.header.size(), Field::kHeaderText);
  const auto add = [&](Field field, std::size_t bytes) { fields.insert(fields.end(), bytes, field); };
  add(Field::kHeaderEnd, 1);
  add(Field::kVersion, 2);
  add(Field::kPrecision, 4);
  add(Field::kBlockCount, 4);
  add(Field::kReserved, 8);
  for (const KbfBlock& block : file.blocks) {
    add(Field::kNormalsFlag, 4);
    add(Field::kCount, 8);
    // A block without normals has an empty list, and so three reals per point instead of six. The
    // factor 8 holds for doubles only.
    add(Field::kReal, block.points.size() * (block.normals.empty() ? 3 : 6) * 8);
    // Two bytes per index, which is right only up to 65536 vertices.
    add(Field::kIndex, block.triangles.size() * 3 * 2);
    add(Field::kEndMark, 2);
  }
  return fields;
}

// The little-endian 32-bit field of `bytes` that holds `at`; the file's
// 32-bit fields all start at a multiple of four bytes from `fieldStart`.
std::uint32_t Field32(const std::string& bytes, std::size_t at, std::size_t fieldStart) {
  // Goes back to the first byte of the field: for a byte 6 past fieldStart the remainder is 2, so
  // the field starts 4 past it.
  const std::size_t start = at - (at - fieldStart) % 4;
  std::uint32_t value = 0;
  // Runs from the last byte to the first, because the last one is the highest in a little-endian
  // field.
  for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[start + k]);
  return value;
}

// Any one byte changed: read exactly when the fields the reader checks still
// hold a value it accepts, refused otherwise, and never read past the end.
TEST(KbfReader, CorruptBytesAreReadOrRefusedSafely) {
  KbfFile file = SmallFile();
  // The first block takes 92 bytes, a multiple of four, so the normals flag of this second one
  // still lies in step with precisionStart, as Field32 needs.
  file.blocks.push_back(KbfBlock{{{1, 1, 1}}, {{0, 0, 1}}, {{0, 0, 0}}, std::nullopt});
  const std::string original = file.Bytes();
  const std::vector<Field> fields = FieldsOf(file);
  ASSERT_EQ(fields.size(), original.size());
  // The precision follows the text, its NUL and the two version bytes, hence 3; the block count
  // follows four bytes later.
  const std::size_t precisionStart = file.header.size() + 3, countStart = precisionStart + 4;
  for (std::size_t at = 0; at < original.size(); ++at)
    for (const char value : {'\x00', '\x01', '\x7F', '\xFF'}) {
      // The byte already has this value, so the file would be unchanged and the expectations below
      // would not apply.
      if (original[at] == value) continue;
      std::string bytes = original;
      bytes[at] = value;
      bool read = false;
      switch (fields[at]) {
        case Field::kHeaderText: read = value != '\0'; break;                           // a NUL ends the text early
        // Any value but 1 still means doubles. With 1 the reals would take half the bytes, and the
        // end mark would be looked for in the middle of them.
        case Field::kPrecision: read = Field32(bytes, at, precisionStart) != 1; break;  // 1: floats
        // With 0 or 1 the remaining bytes are simply left over, which the reader accepts; with
        // more than 2 it runs out of data.
        case Field::kBlockCount: read = Field32(bytes, at, countStart) <= 2; break;     // fewer blocks are read
        case Field::kNormalsFlag:                                                       // only whether it is 0 counts
          // A flag that turns from zero to non-zero, or back, changes the reals per vertex from 3
          // to 6 or the reverse, so the end mark is no longer found in its place. Another non-zero
          // value changes nothing.
          read = (Field32(original, at, precisionStart) != 0) == (Field32(bytes, at, precisionStart) != 0);
          break;
        case Field::kReserved:
        case Field::kReal:
        // This includes reals that become infinite: 1.0 with 0x7F as its highest byte is infinity,
        // and the file is still read.
        case Field::kIndex: read = true; break;  // values the reader takes as they are
        case Field::kHeaderEnd:
        // A changed version can still lie in the range: 0xFF as its low byte makes 1023. It is
        // then the end mark of the first block, still 1000, that refuses the file.
        case Field::kVersion:  // every block's end mark must repeat it
        case Field::kCount:
        case Field::kEndMark: read = false; break;
      }
      mtkMeshFile model;
      EXPECT_EQ(Parse(model, bytes), read ? qvcom::S_OK : qvcom::E_FAIL)
          << "byte " << at << " := " << static_cast<int>(static_cast<unsigned char>(value));
    }
}

class KbfFileTest : public ::testing::Test {
 protected:
  // A model with a path and colour whose file has not been read yet. The colour lets a test check
  // that a refusal leaves it alone.
  mtkMeshFile Named(const std::string& path) {
    mtkMeshFile model;
    model.path = utlBstring::FromUtf8(path);
    model.colour = {1, 2, 3};
    model.state = mtkMeshFile::kNamed;
    return model;
  }
  qvtest::TempFolder folder;
};

TEST_F(KbfFileTest, ALoadedFileIsMarkedLoaded) {
  const auto path = folder.Path() / "small.kbf";
  SmallFile().Write(path);
  mtkMeshFile model = Named(path.string());
  // No root is needed, since the path does not begin with the templates prefix.
  ASSERT_EQ(LoadKbfFile(model, std::nullopt), qvcom::S_OK);
  EXPECT_EQ(model.state, mtkMeshFile::kLoaded);
  ExpectSmallBlock(model);
}

TEST_F(KbfFileTest, AMissingOrEmptyFileStaysNamedForTheNextTry) {
  // Opening and closing the stream leaves a file of zero bytes. It exists, but like the missing
  // one it fails before the parser is reached, so the state does not change.
  std::ofstream(folder.Path() / "empty.kbf").close();
  for (const char* name : {"missing.kbf", "empty.kbf"}) {
    mtkMeshFile model = Named((folder.Path() / name).string());
    EXPECT_EQ(LoadKbfFile(model, std::nullopt), qvcom::E_FAIL) << name;
    EXPECT_EQ(model.state, mtkMeshFile::kNamed) << name;
  }
}

TEST_F(KbfFileTest, ARefusedFileIsNotTriedAgainButKeepsItsName) {
  KbfFile file = SmallFile();
  file.blocks.push_back(qvtest::SmallBlock());
  // The first block is sound and already in the model when the second is refused. The checks below
  // show that it is dropped too, together with the header and the box.
  file.blocks[1].endMark = 7;
  const auto path = folder.Path() / "damaged.kbf";
  file.Write(path);
  mtkMeshFile model = Named(path.string());
  EXPECT_EQ(LoadKbfFile(model, std::nullopt), qvcom::E_FAIL);
  EXPECT_EQ(model.state, mtkMeshFile::kEmpty);
  EXPECT_TRUE(model.blocks.empty());
  EXPECT_EQ(model.bounds.empty, 1);
  EXPECT_TRUE(model.header.empty());
  EXPECT_EQ(model.path, utlBstring::FromUtf8(path.string()));
  EXPECT_EQ(model.colour, (std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST_F(KbfFileTest, TheTemplatesPrefixNamesAFileOfTheInstallation) {
  const auto templates = folder.Path() / "file/browser/mtd_templates";
  std::filesystem::create_directories(templates);
  SmallFile().Write(templates / "spindle.kbf");
  mtkMeshFile model = Named("Quorvel:spindle.kbf");
  // Without a root the prefixed name stands for no file, so the call fails before anything is read
  // and the state stays as it was.
  EXPECT_EQ(LoadKbfFile(model, std::nullopt), qvcom::E_FAIL);
  EXPECT_EQ(model.state, mtkMeshFile::kNamed);
  // The test program is not below sys/ocx: its own path names no root.
  EXPECT_EQ(LoadKbfFile(model), qvcom::E_FAIL);
  EXPECT_EQ(model.state, mtkMeshFile::kNamed);
  // The slash is needed because the templates folder is appended to the root as it stands.
  ASSERT_EQ(LoadKbfFile(model, folder.Path().string() + "/"), qvcom::S_OK);
  ExpectSmallBlock(model);
}

TEST(BoundBox, GrowsByPointsAndBoxes) {
  mtkBoundBox box;
  box.AddPoint({1, 2, 3});
  EXPECT_EQ(box.empty, 0);
  // The first point must set both ends of the box. A minimum left at 0 would take in the origin,
  // which is not one of the points.
  EXPECT_EQ(box.minX, 1);
  EXPECT_EQ(box.maxZ, 3);
  box.AddPoint({-1, 5, 0});
  EXPECT_EQ((std::array{box.minX, box.minY, box.minZ}), (std::array{-1.0, 2.0, 0.0}));
  EXPECT_EQ((std::array{box.maxX, box.maxY, box.maxZ}), (std::array{1.0, 5.0, 3.0}));

  mtkBoundBox copy = box;
  copy.Unite(mtkBoundBox());  // an empty box changes nothing
  // Adding 0.0 turns the flag into a double, so that all elements of the array have one type.
  EXPECT_EQ((std::array{copy.minX, copy.maxY, copy.empty + 0.0}), (std::array{-1.0, 5.0, 0.0}));
  mtkBoundBox empty;
  empty.Unite(box);  // an empty box takes the other
  EXPECT_EQ((std::array{empty.minX, empty.minY, empty.minZ, empty.maxX, empty.maxY, empty.maxZ}),
            (std::array{-1.0, 2.0, 0.0, 1.0, 5.0, 3.0}));
  EXPECT_EQ(empty.empty, 0);
  mtkBoundBox other;
  other.AddPoint({0, -7, 9});
  // The point (0, -7, 9) lies within the old X range, so only the minimum Y and the maximum Z
  // move.
  box.Unite(other);
  EXPECT_EQ((std::array{box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}),
            (std::array{-1.0, -7.0, 0.0, 1.0, 5.0, 9.0}));
}

}  // namespace
