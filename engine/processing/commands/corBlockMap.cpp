/*
 * Owns the blocks of a program by command code and runs them. A command first asks its block for a
 * redirect; the resulting list is run code by code, each either as a full sequence of steps or,
 * when called from inside another block, as a single execution. The steps go on while the block's
 * pending flag asks for more, and a first move may hand the rest of its steps to another block.
 * Addresses of looked-up entries are kept in found_, so changes to the map must keep that table in
 * step.
 */
#include "engine/processing/commands/corBlockMap.h"

#include <array>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corBlockUnknown.h"
#include "engine/processing/motion/corLinearizedMotion.h"
#include "engine/processing/optfile/corOptfileMessages.h"

namespace {

// The catalogue's codes, in its order.
constexpr std::array<std::u16string_view, corCommandCatalogue::kCommands.size()> MakeStandardCodes() {
  std::array<std::u16string_view, corCommandCatalogue::kCommands.size()> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = corCommandCatalogue::kCommands[i].code;
  return codes;
}

constexpr auto kStandardCodes = MakeStandardCodes();

}  // namespace

// The initialisers build on each other: links_ takes WPTransform, and DefaultBlock is made from
// links_. Members are initialised in the order in which the class declares them, so the
// declarations must keep this order.
corBlockMap::corBlockMap(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                         utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output)
    : WPTransform(new corWPTransform(registerMap, wordFormats, shared, output)),
      links_{registerMap, wordFormats, WPTransform, shared, output},
      DefaultBlock(corBlockFactory::Make<corBlockUnknown>(links_)) {
  CreateStandardBlocks();
}

// The span refers to a constant of static duration, so callers may keep it.
std::span<const std::u16string_view> corBlockMap::StandardCodes() { return kStandardCodes; }

void corBlockMap::CreateStandardBlocks() {
  for (std::u16string_view code : kStandardCodes) CreateBlock(code);
  WPTransform->Reset();
}

// found_ holds addresses of entries in this map, so they are dropped before the entries are
// destroyed. Resetting the warnings lets the next program warn about the same codes again.
// DefaultBlock is not an entry and survives.
void corBlockMap::clear() {
  ForgetFoundCodes();
  checkDefinitions_ = false;
  warnedUndefined_.reset();
  // The base class is named because a plain clear() would call this function again.
  std::map<utlBstring, utlSmartPtr<corBlockBase>, std::less<>>::clear();
}

// An existing entry keeps its node and only gets a new block, so references to the entry stay
// valid while the old block is released.
utlSmartPtr<corBlockBase>& corBlockMap::CreateBlock(std::u16string_view code) {
  auto entry = find(code);
  if (entry == end()) entry = emplace(utlBstring(code), utlSmartPtr<corBlockBase>()).first;
  entry->second = corBlockFactory::Create(code, links_);
  entry->second->Id = entry->first;
  // The entry's node stays where it is until it is erased.
  if (const std::size_t slot = FoundSlot(code); slot != kNoSlot) found_[slot] = &entry->second;
  return entry->second;
}

utlSmartPtr<corBlockBase>& corBlockMap::FindInMap(std::u16string_view code, std::size_t slot) {
  const auto entry = find(code);
  utlSmartPtr<corBlockBase>& block = entry != end() ? entry->second : DefaultBlock;
  // A code that is not in the map is remembered as DefaultBlock, which is why CreateBlock has to
  // overwrite the slot when the code gets a block later.
  if (slot != kNoSlot) found_[slot] = &block;
  return block;
}

// Searches the map itself and not the remembered slots, since a slot may hold DefaultBlock for a
// code that still needs a block of its own.
utlSmartPtr<corBlockBase>& corBlockMap::GetOrCreateBlock(std::u16string_view code) {
  const auto entry = find(code);
  return entry != end() ? entry->second : CreateBlock(code);
}

void corBlockMap::RunFoundBlock(corBlockBase& block, std::u16string_view code, utlBstring& out, int wrapHtml,
                                int allowAdvanced) {
  if (block.HasRedirect() == 0) {
    RunOne(block, code, out, wrapHtml, allowAdvanced);
    return;
  }
  // Asked once per run and then passed on, because answering can change shared state:
  // corBlockFinishCycle clears its open flag, so a second question would return EY alone and lose
  // the closing codes.
  const utlBstring codes = block.GetRedirect(utlBstring(code));
  // Most moves keep their own code: the list is the code alone, whose block
  // is this one.
  if (utlSameText(codes, code)) {
    RunOne(block, code, out, wrapHtml, allowAdvanced);
    return;
  }
  RunRedirected(block, code, codes, out, wrapHtml, allowAdvanced);
}

void corBlockMap::RunCommandOtherwise(corBlockBase& block, const utlBstring& code, utlBstring& out, int allowAdvanced) {
  // Inside a block's execution, the general road.
  if (links_.output->NestingDepth() != 0) {
    const utlBstring own = code;
    RunFoundBlock(block, own, out, 0, allowAdvanced);
    return;
  }
  // A copy: the redirect's codes are compared with the command's after
  // blocks ran.
  const utlBstring own = code;
  const utlBstring codes = block.GetRedirect(own);
  if (utlSameText(codes, own)) {
    // The nesting depth is known to be 0 here, so the steps are run without the test in RunOne.
    RunSteps(&block, own, out, 0, allowAdvanced);
    return;
  }
  RunRedirected(block, own, codes, out, 0, allowAdvanced);
}

void corBlockMap::RunRedirected(corBlockBase& block, std::u16string_view code, const utlBstring& codes, utlBstring& out,
                                int wrapHtml, int allowAdvanced) {
  if (links_.shared->ProcessingMode == corProcessingMode::kPreview && codes != code) {
    if (!RedirectNotes.empty()) RedirectNotes += u"\n\n";
    RedirectNotes += block.RedirectNote;
  }
  // Only a view: codes must outlive the loop, and the pieces cut from it are views of the same
  // text.
  const std::u16string_view list = codes;
  std::size_t at = 0;
  // For "WF_OW_MN_EY" the separators stand at 2, 5 and 8, so at goes 0, 3, 6, 9 and the pieces are
  // WF, OW, MN and EY. After the last piece no separator is found, at becomes the length 11 and
  // the loop ends.
  while (at < list.size()) {
    const std::size_t separator = list.find(corCommandCatalogue::kRedirectSeparator, at);
    const std::u16string_view next =
        list.substr(at, separator == std::u16string_view::npos ? separator : separator - at);
    at = separator == std::u16string_view::npos ? list.size() : separator + 1;
    corBlockBase& target = *Find(next);
    // The processor gave the per-command hook only to the command's own block.
    if (next != code) target.OnCommand();
    RunOne(target, next, out, wrapHtml, allowAdvanced);
  }
}

void corBlockMap::RunOne(corBlockBase& block, std::u16string_view code, utlBstring& out, int wrapHtml,
                         int allowAdvanced) {
  if (links_.output->NestingDepth() == 0) {
    RunSteps(&block, code, out, wrapHtml, allowAdvanced);
    return;
  }
  // A block runs a command from inside its own execution.
  utlBstring text;
  // A nested command is executed once, without BeginOutput and without the loop over pending
  // steps.
  block.Execute(allowAdvanced, text);
  // A code that is already being executed is not wrapped again, so its text joins the wrapper of
  // the outer run.
  if ((wrapHtml != 0) && !text.empty() && !IsExecuting(code)) AppendWrapped(out, code, text);
  else
    out += text;
}

void corBlockMap::RunSteps(corBlockBase* block, std::u16string_view code, utlBstring& out, int wrapHtml,
                           int allowAdvanced) {
  if (wrapHtml == 0) return RunUnwrappedSteps(block, out, allowAdvanced);
  CheckDefined(*block);
  // Comes before the loop because BeginOutput may withdraw the step: corBlockFrom sets StepPending
  // to 0 there when it has nothing to write.
  if (const utlBstring begin = block->BeginOutput(); !begin.empty()) out += begin;
  std::int32_t* pending = block->GetStepPending();
  // The flag is cleared before Execute, and only a block that sets it to 1 again gets another
  // step; cleared afterwards, that request would be lost.
  while (*pending == 1) {
    *pending = 0;
    stepText_.clear();
    block->Execute(allowAdvanced, stepText_);
    if (!stepText_.empty()) AppendWrapped(out, code, stepText_);
    if (*pending == 1 && utlSameText(block->Id, corCode::kFirstMove)) {
      block = HandOverToLinearMove(*block);
      pending = block->GetStepPending();
      code = corCode::kLinearMove;
    }
  }
}

// The same sequence as in RunSteps, without wrappers, which allows the first step to write
// straight into out.
void corBlockMap::RunUnwrappedSteps(corBlockBase* block, utlBstring& out, int allowAdvanced) {
  CheckDefined(*block);
  if (const utlBstring begin = block->BeginOutput(); !begin.empty()) out += begin;
  std::int32_t* pending = block->GetStepPending();
  while (*pending == 1) {
    *pending = 0;
    // The step's text is the whole text so far: made in place, not copied.
    if (out.empty()) block->Execute(allowAdvanced, out);
    else
      AppendStep(*block, out, allowAdvanced);
    if (*pending == 1 && utlSameText(block->Id, corCode::kFirstMove)) {
      block = HandOverToLinearMove(*block);
      // The flag belongs to the block, so after the change the loop must watch the new block's
      // flag and not the old one's.
      pending = block->GetStepPending();
    }
  }
}

void corBlockMap::AppendStep(corBlockBase& block, utlBstring& out, int allowAdvanced) {
  // The buffer is a member so that its memory can be reused from step to step; it must be emptied
  // or the previous step's text would be written twice.
  stepText_.clear();
  block.Execute(allowAdvanced, stepText_);
  out += stepText_;
}

corBlockBase* corBlockMap::HandOverToLinearMove(corBlockBase& rapid) {
  // A first move that is a rapid goes on as a rapid: the linear move's
  // block would put its feed word on G0 blocks.
  const bool rapidMotion = links_.registers->GetRegister(u"MM")->GetString(0) == u"RAP";
  corBlockBase* linear = Find(rapidMotion ? corCode::kRapidMove : corCode::kLinearMove).get();
  // The state can pass only between two corLinearizedMotion blocks. If either cast gives null, the
  // rest of the move cannot be continued, so the run stops with an error and does not drop the
  // remaining steps.
  auto* from = dynamic_cast<corLinearizedMotion*>(&rapid);
  auto* to = dynamic_cast<corLinearizedMotion*>(linear);
  if (!from || !to) {
    links_.output->Error(0, 1, u"Internal error: %1",
                         u"the block of %br(LM)% cannot continue the linearised move of %br(BR)%");
    throw utlReportedError();
  }
  to->TakeLinearizedState(*from);
  return linear;
}

// The catalogue row decides the outcome: silent, an error that stops the run, or a warning after
// which the run goes on. The text names the command record when there is one, and a record of 0 or
// less selects the wording without it.
void corBlockMap::ReportUndefined(const corBlockBase& block) {
  const corCommandInfo* info = corCommandCatalogue::Find(block.Id);
  // A code of no catalogue row (the default block's) is no command of a toolpath.
  if (info == nullptr || info->undefined == corUndefinedRule::kSilent) return;
  // The format preview runs what the user asks for, one block at a time.
  if (links_.shared->ProcessingMode == corProcessingMode::kPreview) return;
  corInfoOutput& output = *links_.output;
  const std::int32_t record = output.CommandRecord();
  const utlBstring recordText = utlBstring::FromInt(record);
  const utlBstring description(info->description);
  namespace msg = corOptfileMessage;
  if (info->undefined == corUndefinedRule::kRefuse) {
    if (record > 0)
      output.Error(0, msg::kUndefinedCommand, msg::kUndefinedCommandText, block.Id.c_str(), description.c_str(),
                   recordText.c_str());
    else
      output.Error(0, msg::kUndefinedCommand, msg::kUndefinedCommandInModelText, block.Id.c_str(), description.c_str());
    throw utlReportedError();
  }
  // The row number is the distance from the start of kCommands, which holds because Find returns a
  // pointer into that table. It serves as the bit in warnedUndefined_, so each code warns once
  // until clear().
  const auto row = static_cast<std::size_t>(info - corCommandCatalogue::kCommands.data());
  if (warnedUndefined_.test(row)) return;
  warnedUndefined_.set(row);
  if (record > 0)
    output.Message(utlInfoOutput::kWarningKind, msg::kUndefinedCommandWarning, msg::kUndefinedCommandWarningText,
                   block.Id.c_str(), description.c_str(), recordText.c_str());
  else
    output.Message(utlInfoOutput::kWarningKind, msg::kUndefinedCommandWarning, msg::kUndefinedCommandWarningInModelText,
                   block.Id.c_str(), description.c_str());
}

// Looks through all levels of nesting and not just the innermost, so a block that reaches itself
// through others is found too. At depth 0 the answer is false.
bool corBlockMap::IsExecuting(std::u16string_view code) const {
  const corInfoOutput& output = *links_.output;
  for (unsigned i = 0; i < output.NestingDepth(); ++i)
    if (output.NestingEntry(i).code == code) return true;
  return false;
}

void corBlockMap::AppendWrapped(utlBstring& out, std::u16string_view code, const utlBstring& text) {
  out += u"<div blockCode=\"";
  out += code;
  out += u"\"><pre>";
  out += text;
  out += u"</pre></div>";
}
