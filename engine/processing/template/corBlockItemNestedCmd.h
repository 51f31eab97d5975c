#pragma once
// The text of another command's block, executed each time the item is
// written (with the nesting check of the message output).
#include <cstdint>

#include "engine/processing/template/corBlockItemBase.h"

class corBlockBase;

class corBlockItemNestedCmd : public corBlockItemBase {
 public:
  // allowAdvanced 1: the nested block may answer through its advanced function.
  corBlockItemNestedCmd(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                        utlSafePointer<corBlockBase> block, std::int32_t allowAdvanced)
      : corBlockItemBase(output, shared), Block(block), AllowAdvanced(allowAdvanced) {}

  void Reset() override;
  int GetKind() override { return kNestedCmd; }
  int IsTrigger() override { return 1; }
  int EvaluateLinks(int&) override { return State = kWritten; }
  utlBstring& GetOutput() override;

  const utlSafePointer<corBlockBase>& GetBlock() const { return Block; }
  std::int32_t GetAllowAdvanced() const { return AllowAdvanced; }

 protected:
  utlSafePointer<corBlockBase> Block;
  std::int32_t AllowAdvanced = 0;
};
