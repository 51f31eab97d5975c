#pragma once
// The record map: for each (class, code) pair of CLDATA that the readers
// understand, the command it starts and how its words become parameters
// (table-driven records), or only the mark that the reader translates it by
// hand. Built once, read for every record of every run.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/util/utlBstring.h"
#include "pathinput/trdWordList.h"

class trdRecordDescriptor {
 public:
  trdRecordDescriptor(std::int32_t classValue, std::int32_t codeValue, std::int32_t flagValue)
      : code(codeValue), recordClass(classValue), flag(flagValue) {}

  static constexpr std::int32_t kHandCoded = 0;
  static constexpr std::int32_t kTableDriven = 1;

  std::int32_t code;
  std::int32_t recordClass;
  utlBstring element;  // the command the record starts, or empty
  std::int32_t flag;
  trdWordList words;
};

class trdRecordMap {
 public:
  trdRecordMap() = default;
  trdRecordMap(const trdRecordMap&) = delete;
  trdRecordMap& operator=(const trdRecordMap&) = delete;

  // A descriptor with no element and no words under the pair; a pair that is
  // already there keeps its descriptor, which is returned.
  trdRecordDescriptor* AddRecord(std::int32_t recordClass, std::int32_t code, std::int32_t flag);
  // The descriptor of the pair, or null. Indexed: no search for the usual pairs.
  const trdRecordDescriptor* Find(std::int32_t recordClass, std::int32_t code) const;
  std::size_t Size() const { return records_.size(); }
  // In (class, code) order.
  const std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<trdRecordDescriptor>>& Records() const {
    return records_;
  }

 private:
  // Classes are multiples of 1000 and codes stay small: such pairs are found
  // by two array indexes; any other pair through the ordered map.
  static constexpr std::int32_t kClassStep = 1000;
  static constexpr std::size_t kIndexedClasses = 64;
  static constexpr std::int32_t kIndexedCodes = 4096;
  static bool Indexable(std::int32_t recordClass, std::int32_t code) {
    return recordClass >= 0 && recordClass % kClassStep == 0 &&
           static_cast<std::size_t>(recordClass / kClassStep) < kIndexedClasses && code >= 0 && code < kIndexedCodes;
  }

  std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<trdRecordDescriptor>> records_;
  std::array<std::vector<const trdRecordDescriptor*>, kIndexedClasses> byClass_;
};
