#include "engine/processing/blocks/corBlockPermComment.h"

corBlockPermComment::corBlockPermComment(utlSafePointer<corRegisterMap> registerMap,
                                         utlSafePointer<corWordFormatMap> wordFormats,
                                         utlSafePointer<corWPTransform> transform,
                                         utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output), Comment(registerMap->GetRegister(u"PC")) {}

utlBstring& corBlockPermComment::EvaluateItems() {
  utlBstring& line = corBlockBase::EvaluateItems();
  const utlBstring& comment = Comment->GetString(0);
  // The text is a word of the line: set apart from the block number as any
  // other word, not glued to it.
  const std::size_t lineStart = line.rfind(u'\n');
  const bool lineHasWords = line.size() > (lineStart == utlBstring::npos ? 0 : lineStart + 1);
  if (!comment.empty() && lineHasWords) line += SharedData->WordSeparator;
  line += comment;
  return line;
}
