// The standard evaluation of a block's items into NC text.
//
// The items form sections: one begins with the first item and with every
// block number that is not that of a long block. A section is written as one
// NC line when at least one of its items triggers it; the items of a section
// that is not written wait in the pending list and are settled with the
// next section that is. A line that begins with a block number is preceded
// by a line break; every line is ended by the option file's line end.
#include <utility>

#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/template/corBlockBase.h"
#include "engine/processing/template/corBlockItemParam.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

bool IsBlockNumber(int kind) { return kind == corBlockItemBase::kBlockNum || kind == corBlockItemBase::kLongBlockNum; }

// Whether the line's first line break ends it (nothing written after it yet).
bool EndsWithItsFirstBreak(std::u16string_view line) {
  const std::size_t at = line.find(kLineBreak);
  return at != std::u16string_view::npos && at + kLineBreak.size() == line.size();
}

}  // namespace

utlBstring& corBlockBase::EvaluateItems() {
  InfoOutput->SetMessageCategory(utlInfoOutput::kCommandProcessingError);
  OutputText.clear();
  // An ordinary block is then built without reallocation; blocks that a run
  // never writes take no room.
  constexpr std::size_t kUsualBlockText = 256;
  if (OutputText.capacity() < kUsualBlockText) OutputText.reserve(kUsualBlockText);
  pending_.clear();
  BeforeEvaluate();
  // The conversion answers the same while nothing has changed since the last
  // one: the action's, or the evaluation's own before the first section when
  // asking its items assigned no register.
  bool pointsConverted = std::exchange(pointsConvertedByAction_, false);
  if (!pointsConverted) WPTransform->TransformAll(0);
  pointsConverted = true;
  if (sections_.empty() && !Items.empty()) FindSections();
  std::size_t begin = 0;
  for (const Section& section : sections_) {
    const std::size_t end = section.end;
    int triggered = 0;
    // Every item is asked: asking sets its state and applies its new value.
    for (std::size_t i = begin; i < end; ++i) {
      if (corBlockItemParam* param = params_[i]) {
        if (param->AskTrigger() != 0) triggered = 1;
      } else if (Items[i]->IsTrigger() != 0) {
        triggered = 1;
      }
    }
    if (section.mayAssign) pointsConverted = false;
    // Every item a parameter without links: each settles on the first pass.
    const bool unlinked = section.unlinked;
    if (triggered == 0) {
      for (std::size_t i = begin; i < end; ++i) {
        pending_.push_back(Items[i].get());
        Items[i]->SkipOutput();
      }
    } else {
      if (!pointsConverted) WPTransform->TransformAll(0);
      if (unlinked && pending_.empty()) {
        // What ResolveLinks would do: one pass that settles every item.
        for (std::size_t i = begin; i < end; ++i) params_[i]->SettleUnlinked();
      } else {
        for (std::size_t i = begin; i < end; ++i) pending_.push_back(Items[i].get());
        ResolveLinks();
      }
      // The line is made at the end of the block's text, where it stays.
      const std::size_t lineStart = OutputText.size();
      WriteSection(begin, end, lineStart);
      if (SharedData->TrimSpaces) TrimLineStarts(OutputText, lineStart);
      OutputText += SharedData->LineEnd;
      ++SharedData->LineCounter;
    }
    // A written or skipped line reads and marks its registers.
    pointsConverted = false;
    begin = end;
  }
  ForgetUnwrittenParameters();
  MarkBlockNumberUsed();
  AfterEvaluate();
  return OutputText;
}

void corBlockBase::WriteSection(std::size_t begin, std::size_t end, std::size_t lineStart) {
  utlBstring& text = OutputText;
  const auto line = [&] { return std::u16string_view(text).substr(lineStart); };
  for (std::size_t i = begin; i < end; ++i) {
    if (IsBlockNumber(kinds_[i]) && !EndsWithItsFirstBreak(line())) {
      if (text.size() != lineStart) text += SharedData->LineEnd;
      text += kLineBreak;
    }
    corBlockItemParam* param = params_[i];
    // A word left out needs no separator put in and taken out again.
    if (param && param->LeavesLineAlone()) {
      param->PassOverUnwritten();
      continue;
    }
    const auto append = [&] {
      if (param) param->AppendOutput(text);
      else
        Items[i]->AppendOutput(text);
    };
    if (i == begin) {
      append();
      continue;
    }
    // The separator goes in first and out again when the item writes nothing.
    const std::size_t before = text.size();
    if (before != lineStart && line() != kLineBreak) {
      const utlBstring& separator = SharedData->WordSeparator;
      if (separator.size() == 1) text.push_back(separator[0]);  // the usual blank, without an append call
      else
        text += separator;
    }
    const std::size_t start = text.size();
    append();
    if (text.size() == start) text.resize(before);
  }
}

void corBlockBase::FindSections() {
  // A section ends before every block number that is not that of a long block.
  std::size_t begin = 0;
  while (begin < Items.size()) {
    Section section{begin + 1, true, false};
    while (section.end < Items.size() && kinds_[section.end] != corBlockItemBase::kBlockNum) ++section.end;
    for (std::size_t i = begin; i < section.end; ++i) {
      if (const corBlockItemParam* param = params_[i]) {
        if (param->AssignsWhenAsked()) section.mayAssign = true;
        if (param->IsLinked()) section.unlinked = false;
      } else {
        // A text assigns nothing; other kinds may.
        if (kinds_[i] != corBlockItemBase::kText) section.mayAssign = true;
        section.unlinked = false;
      }
    }
    sections_.push_back(section);
    begin = section.end;
  }
}

void corBlockBase::ResolveLinks() {
  int firstPass = 1;
  while (!pending_.empty()) {
    const std::size_t before = pending_.size();
    std::size_t kept = 0;
    for (corBlockItemBase* item : pending_)
      if (item->EvaluateLinks(firstPass) == 0) pending_[kept++] = item;
    pending_.resize(kept);
    if (kept == before) {
      InfoOutput->Error(0, 39, u"Cyclical links in block");
      throw utlReportedError();
    }
    firstPass = 0;
  }
}

void corBlockBase::ForgetUnwrittenParameters() {
  for (corBlockItemBase* item : pending_) {
    const int kind = item->GetKind();
    if (kind == corBlockItemBase::kParam || IsBlockNumber(kind))
      static_cast<corBlockItemParam*>(item)->GetRegister()->CheckSerial = -1;
  }
  pending_.clear();
}

void corBlockBase::MarkBlockNumberUsed() {
  if (corRegFrameNum* number = BlockNumberRegister()) number->MarkNumberUsed();
}

corRegFrameNum* corBlockBase::BlockNumberRegister() {
  const std::uint64_t generation = RegisterMap->Generation();
  if (!blockNumberBound_ || blockNumberGeneration_ != generation) {
    // N is a built-in: finding it creates nothing that a run would not have.
    blockNumber_ = dynamic_cast<corRegFrameNum*>(RegisterMap->FindRegister(u"N"));
    blockNumberGeneration_ = generation;
    blockNumberBound_ = true;
  }
  return blockNumber_;
}
