// Streaming moves into the engine must not touch the heap: a toolpath twice
// as long costs no more allocations than a short one.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/StreamToolpath.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterSAXBase.h"

namespace {

long allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The allocations of one streamed run of the file.
template <class Reader>
long AllocationsOfRun(const std::string& file) {
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  Reader reader(output);
  reader.SetRecordMap(&map);
  const auto engine = qvcom::MakeObject<trdtest::NullEngine>();
  trdXMLWriterSAXBase writer;
  writer.SetEngine(engine.Get());
  reader.SetWriter(&writer);
  writer.Reset();
  const long before = allocations;
  reader.ReadFile(file);
  return allocations - before;
}

TEST(StreamAllocation, MovesAllocateNothing) {
  const auto shorter = trdtest::MovesToolpath(200);
  const auto longer = trdtest::MovesToolpath(2000);
  EXPECT_EQ(AllocationsOfRun<trdCLDATAReaderBin>(longer.Binary()), AllocationsOfRun<trdCLDATAReaderBin>(shorter.Binary()));
  EXPECT_EQ(AllocationsOfRun<trdCLDATAReaderAscii>(longer.Ascii()), AllocationsOfRun<trdCLDATAReaderAscii>(shorter.Ascii()));
}

}  // namespace
