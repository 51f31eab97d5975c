#pragma once
// The block number: the parameter item of register N. A block number of a
// long block breaks the line where it stands without opening a line of its
// own, so that a long block is written or left out as a whole.
#include <cstdint>

#include "engine/processing/template/corBlockItemParam.h"

class corBlockItemBlockNum : public corBlockItemParam {
 public:
  corBlockItemBlockNum(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                       const corBlockItemLinksCollection& links, const corBlockItemFlags& flags,
                       utlSafePointer<corRegBase> reg, utlSafePointer<corWordFormat> format,
                       const corBlockItemNewVal& newValue, std::int32_t longBlock)
      : corBlockItemParam(output, shared, links, flags, reg, format, newValue), LongBlock(longBlock) {}

  void Reset() override {
    corBlockItemParam::Reset();
    LongBlock = 0;
  }
  int GetKind() override { return LongBlock != 0 ? kLongBlockNum : kBlockNum; }

  std::int32_t GetLongBlock() const { return LongBlock; }

 protected:
  std::int32_t LongBlock = 0;
};
