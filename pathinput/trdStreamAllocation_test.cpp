// Streaming moves into the engine must not touch the heap: a toolpath twice
// as long costs no more allocations than a short one.
#include <gtest/gtest.h>

#include "compat/testing/allocation_count.h"
#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/StreamToolpath.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdStreamWriter.h"

namespace {

// The allocations of one streamed run of the file, into an engine that
// takes texts only or also parameters under bindings.
template <class Reader, class Engine>
int AllocationsOfRun(const std::string& file) {
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  Reader reader(output);
  reader.SetRecordMap(&map);
  const auto engine = qvcom::MakeObject<Engine>();
  trdStreamWriter writer;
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
  using trdtest::NullEngine;
  using trdtest::NullNumbersEngine;
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderBin, NullEngine>(longer.Binary())),
            (AllocationsOfRun<trdCLDATAReaderBin, NullEngine>(shorter.Binary())));
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderAscii, NullEngine>(longer.Ascii())),
            (AllocationsOfRun<trdCLDATAReaderAscii, NullEngine>(shorter.Ascii())));
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderBin, NullNumbersEngine>(longer.Binary())),
            (AllocationsOfRun<trdCLDATAReaderBin, NullNumbersEngine>(shorter.Binary())));
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderAscii, NullNumbersEngine>(longer.Ascii())),
            (AllocationsOfRun<trdCLDATAReaderAscii, NullNumbersEngine>(shorter.Ascii())));
}

// Drilling cycles are buffered and replayed with their parameters, reals as
// numbers beside the texts: the buffer's storage is kept between cycles.
TEST(StreamAllocation, BufferedCyclesAllocateNothing) {
  const auto shorter = trdtest::CyclesToolpath(50);
  const auto longer = trdtest::CyclesToolpath(500);
  using trdtest::NullEngine;
  using trdtest::NullNumbersEngine;
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderAscii, NullEngine>(longer.Ascii())),
            (AllocationsOfRun<trdCLDATAReaderAscii, NullEngine>(shorter.Ascii())));
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderBin, NullNumbersEngine>(longer.Binary())),
            (AllocationsOfRun<trdCLDATAReaderBin, NullNumbersEngine>(shorter.Binary())));
  EXPECT_EQ((AllocationsOfRun<trdCLDATAReaderAscii, NullNumbersEngine>(longer.Ascii())),
            (AllocationsOfRun<trdCLDATAReaderAscii, NullNumbersEngine>(shorter.Ascii())));
}

}  // namespace
