#include "engine/processing/commands/corBlockPermComment.h"

#include <string_view>

#include "engine/foundation/formats/UnescapeText.h"
#include "engine/processing/template/XmlEscape.h"

corBlockPermComment::corBlockPermComment(utlSafePointer<corRegisterMap> registerMap,
                                         utlSafePointer<corWordFormatMap> wordFormats,
                                         utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                         utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output), Comment(registerMap->GetRegister(u"PC")) {}

utlBstring& corBlockPermComment::EvaluateItems() {
  utlBstring& line = corBlockBase::EvaluateItems();
  utlBstring comment = Comment->GetString(0);
  if (comment.empty()) return line;
  // The CAM's text comes out as written: its backslashes are no escapes of
  // the option file's, and in the debug listing its < and & are no markup.
  if (SharedData->ProcessingMode == corProcessingMode::kDebug) XmlEscape(comment);
  corProtectBackslashes(comment);
  // The text is a word of the block: apart from the block number and the
  // other words, and before the line's end text.
  std::size_t at = line.size();
  const utlBstring& lineEnd = SharedData->LineEnd;
  if (!lineEnd.empty() && std::u16string_view(line).ends_with(lineEnd)) at -= lineEnd.size();
  const std::size_t lineBreak = line.rfind(u'\n', at == 0 ? 0 : at - 1);
  const std::size_t lineStart = lineBreak == utlBstring::npos ? 0 : lineBreak + 1;
  // A control reads % as the tape's end even behind a block number.
  const std::size_t first = comment.find_first_not_of(u" \t");
  if (first != utlBstring::npos && comment[first] == u'%') WarnOfTapeMark();
  line.insert(at, at > lineStart ? utlBstring(SharedData->WordSeparator + comment) : comment);
  return line;
}

void corBlockPermComment::WarnOfTapeMark() {
  if (tapeMarkWarned_) return;
  tapeMarkWarned_ = true;
  const std::int32_t record = InfoOutput->CommandRecord();
  if (record > 0)
    InfoOutput->Message(utlInfoOutput::kWarningKind, kTapeMarkWarning,
                        u"The INSERT of CLDATA record %1 writes a line with '%': a control takes it for the end of "
                        u"the program and may run none of the blocks after it",
                        utlBstring::FromInt(record).c_str());
  else
    InfoOutput->Message(utlInfoOutput::kWarningKind, kTapeMarkWarning,
                        u"An INSERT writes a line with '%': a control takes it for the end of the program and may "
                        u"run none of the blocks after it");
}
