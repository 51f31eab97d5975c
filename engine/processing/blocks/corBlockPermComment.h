#pragma once
// The permanent comment (PC): the block's own line followed by the text of
// register PC.
#include "engine/processing/blocks/corBlockBase.h"

class corBlockPermComment : public corBlockBase {
 public:
  corBlockPermComment(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                      utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                      utlSafePointer<corInfoOutput> output);

  utlBstring& EvaluateItems() override;

 private:
  utlSafePointer<corRegBase> Comment;  // PC
};
