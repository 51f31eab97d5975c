#include "engine/processing/blocks/corBlockPermComment.h"

corBlockPermComment::corBlockPermComment(utlSafePointer<corRegisterMap> registerMap,
                                         utlSafePointer<corWordFormatMap> wordFormats,
                                         utlSafePointer<corWPTransform> transform,
                                         utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output), Comment(registerMap->GetRegister(u"PC")) {}

utlBstring& corBlockPermComment::EvaluateItems() {
  utlBstring& line = corBlockBase::EvaluateItems();
  line += Comment->GetString(0);
  return line;
}
