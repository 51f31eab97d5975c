/*
 * Runs both stream kinds through their ordinary use and their ends: chunked reads, a round trip
 * through a temporary file, a failed open and a full device.
 */
#include "compat/object/stream.h"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace qvcom;

TEST(Streams, MemoryStreamReadsInChunksAndSignalsTheEnd) {
  auto s = MakeObject<MemoryStream>(std::string("abcdef"));
  char buf[4];
  std::uint32_t n = 0;
  EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "abcd");
  // Only two bytes remain, so this read delivers data and signals the end at once; the next one
  // delivers nothing.
  EXPECT_EQ(s->Read(buf, 4, &n), S_FALSE);
  EXPECT_EQ(std::string(buf, n), "ef");
  EXPECT_EQ(s->Read(buf, 4, &n), S_FALSE);
  EXPECT_EQ(n, 0u);
}

TEST(Streams, FileStreamWritesThenReads) {
  const auto path = (std::filesystem::temp_directory_path() / "qv_stream_test.bin").string();
  {
    auto out = FileStream::Open(path, "wb");
    ASSERT_TRUE(out);
    std::uint32_t n = 0;
    EXPECT_EQ(out->Write("N10 G1\r\n", 8, &n), S_OK);
    EXPECT_EQ(n, 8u);
    // Closing pushes out the buffered bytes, which must reach the file before it is opened for
    // reading below.
    EXPECT_EQ(out->Close(), S_OK);
  }
  auto in = FileStream::Open(path, "rb");
  ASSERT_TRUE(in);
  char buf[16];
  std::uint32_t n = 0;
  in->Read(buf, sizeof buf, &n);
  EXPECT_EQ(std::string(buf, n), "N10 G1\r\n");
  std::filesystem::remove(path);
  // Fails because the parent directory in this path does not exist.
  EXPECT_FALSE(FileStream::Open(path + ".missing/x", "rb"));
}

TEST(Streams, WriteFailureIsReported) {
  // A Linux device on which writes fail as if the disk were full; systems without it skip the
  // test.
  auto full = FileStream::Open("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "/dev/full not available";
  std::string big(1 << 16, 'x');
  std::uint32_t n = 0;
  HRESULT write = full->Write(big.data(), static_cast<std::uint32_t>(big.size()), &n);
  HRESULT close = full->Close();
  // Buffering decides whether the error shows up in the write or only at the close, so either one
  // is accepted.
  EXPECT_TRUE(Failed(write) || Failed(close));
}

}  // namespace
