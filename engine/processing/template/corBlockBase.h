#pragma once
// A block: the NC output template of one command code, an ordered list of
// items that the option file gives it, with an optional advanced script
// function and a disallowed state. The block map owns one block per code
// and runs it for each command. The classes of the command-specific logic
// derive from it and replace the virtual operations they need; the
// standard evaluation of the items is EvaluateItems.
//
// Errors are filed through the engine's message output with the command
// context and raised as utlReportedError; a failed script call raises
// utlReportedError(kByCallee), since the script's host has reported it.
#include <cstdint>
#include <vector>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/template/corBlockItemBase.h"

class corBlockItemParam;
class corRegFrameNum;

class corBlockBase {
 public:
  corBlockBase(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
               utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
               utlSafePointer<corInfoOutput> output);
  virtual ~corBlockBase() = default;
  corBlockBase(const corBlockBase&) = delete;
  corBlockBase& operator=(const corBlockBase&) = delete;

  // --- The operations that command classes replace.
  // Releases the items; the block's settings and its redirect note stay.
  virtual void Reset();
  // Called for every command of this code once its parameters are stored,
  // before its output is made; also for a block that a redirect adds.
  virtual void OnCommand() {}
  // 1 when the class may run other codes in place of its own.
  virtual int HasRedirect() { return 0; }
  // The codes to run in place of `code`, separated by "_".
  virtual utlBstring GetRedirect(const utlBstring& code) { return code; }
  // Before a top-level command executes; the block executes while
  // StepPending is 1. Its text goes before the block's own.
  virtual utlBstring BeginOutput();
  // The command's action, before its text is made.
  virtual void DoAction() {}
  virtual void BeforeEvaluate() {}
  virtual void AfterEvaluate() {}
  // The standard response: the items' NC text. Valid until the block is
  // evaluated again.
  virtual utlBstring& EvaluateItems();
  virtual int* GetStepPending() { return &StepPending; }

  // Runs the block once and puts its text into `out`: the nesting check, the
  // action, the disallowed check, then the advanced function or the items.
  void Execute(int allowAdvanced, utlBstring& out);
  // Files "Command disallowed" with the block's message and raises utlReportedError.
  [[noreturn]] void CheckDisallowed();
  // Calls the advanced function; a failure code when the script raised.
  qvcom::HRESULT CallAdvancedFunction(utlBstring& out);
  // The preview mode's note on a redirect (reason is a translation key);
  // empty in any other mode.
  utlBstring ReportRedirect(const utlBstring& reason, const utlBstring& from, const utlBstring& to,
                            const utlBstring& more1 = {}, const utlBstring& more2 = {}, const utlBstring& more3 = {},
                            const utlBstring& more4 = {});
  // Removes the blanks at the start of the text and of each of its lines;
  // with `from`, only in the text from there on, where a line starts.
  static void TrimLineStarts(utlBstring& text, std::size_t from = 0);

  void AddItem(utlSmartPtr<corBlockItemBase> item);
  const std::vector<utlSmartPtr<corBlockItemBase>>& GetItems() const { return Items; }
  void SetDisallowedMessage(const utlBstring& message) { DisallowedMessage = message; }
  const utlBstring& GetDisallowedMessage() const { return DisallowedMessage; }

  utlBstring Id;                // the command code, set by the block factory
  utlBstring AdvancedFunction;  // the script function that answers the command; empty: none
  std::int32_t Disallowed = 0;
  std::int32_t StepPending = 0;     // 1: the block map executes the block (once more)
  std::int32_t InAdvancedCall = 0;  // 1 while the advanced function runs
  utlBstring RedirectNote;          // the last redirect's note (preview mode)
  // The option file has a command element for the code (an inactive one
  // too): the block writes what the file says, nothing included.
  bool DefinedByOptionFile = false;

 protected:
  std::vector<utlSmartPtr<corBlockItemBase>> Items;
  utlSafePointer<corRegisterMap> RegisterMap;
  utlSafePointer<corWordFormatMap> WordFormats;
  utlSafePointer<corWPTransform> WPTransform;
  utlSafePointer<corSharedData> SharedData;
  utlSafePointer<corInfoOutput> InfoOutput;
  utlBstring OutputText;  // the text of the whole block
  utlBstring DisallowedMessage;
  std::int32_t AdvancedDispId = -1;  // the advanced function's id; -1: not looked up

  // The points converted for the output as the action's last step: when the
  // standard evaluation follows at once, it does not convert them again. Only
  // for a block whose BeforeEvaluate changes nothing.
  void ConvertPointsEndingAction();

 private:
  // Writes the items [begin, end) of a section that is output: its line,
  // which starts at `lineStart` of OutputText.
  void WriteSection(std::size_t begin, std::size_t end, std::size_t lineStart);
  // The sections of the items.
  void FindSections();
  // Settles the pending items' states in passes until none waits; error 39
  // when a pass settles nothing.
  void ResolveLinks();
  // The parameters of trailing sections that were not written took part in
  // no line: the next block's line, which has the same line counter, must
  // not take them for its own (its links would wait for them for ever).
  void ForgetUnwrittenParameters();
  // The block number's current value counts as used.
  void MarkBlockNumberUsed();
  // The block number register N, bound once per generation of the register
  // map (a reset builds every register anew); null when there is none.
  corRegFrameNum* BlockNumberRegister();
  [[noreturn]] void ReportUnknownAdvancedFunction();

  // Set by ConvertPointsEndingAction, cleared by anything that runs between
  // the action and the evaluation.
  bool pointsConvertedByAction_ = false;
  std::vector<corBlockItemBase*> pending_;  // the items whose state is not settled yet
  // The items' kinds, in item order: an item keeps its kind, and the sections
  // and line breaks of every evaluation follow them.
  std::vector<int> kinds_;
  // The parameter items (block numbers too), in item order; null for the
  // other kinds. The evaluation asks them without a virtual call.
  std::vector<corBlockItemParam*> params_;
  // The sections in item order, found from the items, which keep their
  // kind, links and new value: where each ends, whether its items are all
  // parameters without links, and whether asking them may assign a register.
  // Empty until the items are evaluated after a change of them.
  struct Section {
    std::size_t end;
    bool unlinked;
    bool mayAssign;
  };
  std::vector<Section> sections_;
  std::uint64_t scriptSerial_ = 0;  // the script instance that AdvancedDispId belongs to
  corRegFrameNum* blockNumber_ = nullptr;
  std::uint64_t blockNumberGeneration_ = 0;
  bool blockNumberBound_ = false;
};
