// Streaming moves into the engine must not touch the heap: a toolpath twice
// as long costs no more allocations than a short one.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/StreamToolpath.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterSAXBase.h"

namespace {

// The allocations of one streamed run of the file.
template <class Reader>
int AllocationsOfRun(const std::string& file) {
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
  const int before = qvtest::AllocationCount();
  reader.ReadFile(file);
  return qvtest::AllocationCount() - before;
}

TEST(StreamAllocation, MovesAllocateNothing) {
  const auto shorter = trdtest::MovesToolpath(200);
  const auto longer = trdtest::MovesToolpath(2000);
  EXPECT_EQ(AllocationsOfRun<trdCLDATAReaderBin>(longer.Binary()), AllocationsOfRun<trdCLDATAReaderBin>(shorter.Binary()));
  EXPECT_EQ(AllocationsOfRun<trdCLDATAReaderAscii>(longer.Ascii()), AllocationsOfRun<trdCLDATAReaderAscii>(shorter.Ascii()));
}

}  // namespace
