#pragma once
// The block map as the output writer asks for block texts: the writer wants
// the text alone, the block map appends to what it is given.
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/output/corBlockRunner.h"

class corBlockMapRunner final : public corBlockRunner {
 public:
  explicit corBlockMapRunner(utlSafePointer<corBlockMap> blocks = {}) : blocks_(blocks) {}
  void SetBlockMap(utlSafePointer<corBlockMap> blocks) { blocks_ = blocks; }

  void RunBlock(const utlBstring& id, utlBstring& text, int wrap, int advanced) override {
    text.clear();
    blocks_->RunBlock(id, text, wrap, advanced);
  }
  void RunFoundBlock(corBlockBase& block, const utlBstring& id, utlBstring& text, int wrap, int advanced) override {
    text.clear();
    blocks_->RunFoundBlock(block, id, text, wrap, advanced);
  }
  void RunCommandBlock(corBlockBase& block, const utlBstring& id, utlBstring& text, int advanced) override {
    text.clear();
    blocks_->RunCommand(block, id, text, advanced);
  }

 private:
  utlSafePointer<corBlockMap> blocks_;
};
