#pragma once
// Fuzz helper: reads one CLDATA input with the standard record map into the
// document writer, as the document road does. A refused file raises the
// reader's integer, which is the expected way out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdInfoOutput.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterDOM.h"

// Reports go nowhere: printing every warning and error of every input
// costs a run half its speed.
class trdQuietOutput : public trdInfoOutput {
 public:
  void fire_on_error(std::int32_t, const utlBstring&) override {}
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_completed(std::uint32_t, std::uint32_t, std::uint32_t) override {}
};

template <class Reader>
void ReadCldataForFuzzing(const std::uint8_t* data, std::size_t size) {
  static trdRecordMap map;
  static const bool built = (trdBuildStandardRecordMap(map), true);
  (void)built;
  trdQuietOutput output;
  Reader reader(output);
  reader.SetRecordMap(&map);
  trdXMLWriterDOM document;
  reader.SetWriter(&document);
  try {
    reader.ReadFile(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const utlReportedError&) {
  }
}
