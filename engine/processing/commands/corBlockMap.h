#pragma once
// The blocks of the engine by command code: one block for every code that
// the engine knows or the option file defines, each of the class that gives
// its code its command-specific logic, and a default block for codes it does
// not hold. RunBlock dispatches a command: the block may redirect it to
// other codes, each block writes its text in one or more steps, and for the
// debug listing each text is wrapped in a division named by its code.
//
// It owns the workplane transform that all its blocks share. Codes compare
// exactly, code unit by code unit.
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <span>
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSmartPtr.h"
#include "engine/processing/commands/corBlockFactory.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockMap : public std::map<utlBstring, utlSmartPtr<corBlockBase>, std::less<>> {
 public:
  corBlockMap(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
              utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output);
  corBlockMap(const corBlockMap&) = delete;
  corBlockMap& operator=(const corBlockMap&) = delete;

  // Every entry goes, with the codes found through them.
  void clear();
  template <class Key>
  size_type erase(const Key& code) {
    ForgetFoundCodes();
    return std::map<utlBstring, utlSmartPtr<corBlockBase>, std::less<>>::erase(code);
  }

  // The 75 codes that always have a block, in the order they are made.
  static std::span<const std::u16string_view> StandardCodes();

  // A block for each standard code, then the workplane transform's reset.
  void CreateStandardBlocks();
  // A new block of the code's class in the code's entry (one that was there
  // is released).
  utlSmartPtr<corBlockBase>& CreateBlock(std::u16string_view code);
  // The code's block, or the default block; never makes an entry. Every
  // command asks, so a code found before is answered here, inline.
  utlSmartPtr<corBlockBase>& Find(std::u16string_view code) {
    const std::size_t slot = FoundSlot(code);
    if (slot != kNoSlot && found_[slot]) return *found_[slot];
    return FindInMap(code, slot);
  }
  utlSmartPtr<corBlockBase>& GetOrCreateBlock(std::u16string_view code);

  // Appends the command's NC text to `out`. wrapHtml 1: each block's text
  // in a division of the debug listing. allowAdvanced 0: blocks answer with
  // their items, never through their advanced functions.
  void RunBlock(std::u16string_view code, utlBstring& out, int wrapHtml, int allowAdvanced) {
    RunFoundBlock(*Find(code), code, out, wrapHtml, allowAdvanced);
  }
  // RunBlock of the block that Find gave for the code.
  void RunFoundBlock(corBlockBase& block, std::u16string_view code, utlBstring& out, int wrapHtml, int allowAdvanced);
  // RunFoundBlock without listing divisions, for a code that may change
  // while the blocks run (the processor's current command): every command
  // of the program comes this way. Steps without divisions read the code
  // only before the block runs, so the common case, a top-level command
  // that keeps its own code, runs its steps at once.
  void RunCommand(corBlockBase& block, const utlBstring& code, utlBstring& out, int allowAdvanced) {
    if (links_.output->NestingDepth() == 0 && (block.HasRedirect() == 0)) {
      RunUnwrappedSteps(&block, out, allowAdvanced);
      return;
    }
    RunCommandOtherwise(block, code, out, allowAdvanced);
  }

  // Called by the option-file reader once the file's commands are read:
  // from then on a command of the catalogue that the file does not define
  // is refused or warned of where it runs, as its row says (until clear).
  void CheckDefinitions() { checkDefinitions_ = true; }

  const utlSmartPtr<corWPTransform>& GetWPTransform() const { return WPTransform; }
  const utlSmartPtr<corBlockBase>& GetDefaultBlock() const { return DefaultBlock; }

  // In preview mode, the notes of the redirects made so far, an empty line
  // between two.
  utlBstring RedirectNotes;

 private:
  // RunCommand inside a block's execution or for a block that may redirect.
  void RunCommandOtherwise(corBlockBase& block, const utlBstring& code, utlBstring& out, int allowAdvanced);
  // The blocks of a redirect's codes (not the command's code alone), in turn.
  void RunRedirected(corBlockBase& block, std::u16string_view code, const utlBstring& codes, utlBstring& out,
                     int wrapHtml, int allowAdvanced);
  // Runs the block of one code: its steps when the command is run for the NC
  // program itself, else once.
  void RunOne(corBlockBase& block, std::u16string_view code, utlBstring& out, int wrapHtml, int allowAdvanced);
  // The steps of one top-level command: BeginOutput, then an execution per
  // pending step; a rapid move's later steps go to the linear-move block.
  void RunSteps(corBlockBase* block, std::u16string_view code, utlBstring& out, int wrapHtml, int allowAdvanced);
  // A top-level block the option file does not define: the catalogue's rule.
  void CheckDefined(const corBlockBase& block) {
    if (checkDefinitions_ && !block.DefinedByOptionFile) [[unlikely]]
      ReportUndefined(block);
  }
  void ReportUndefined(const corBlockBase& block);
  // RunSteps without listing divisions: the code is not needed.
  void RunUnwrappedSteps(corBlockBase* block, utlBstring& out, int allowAdvanced);
  // A step whose text follows what `out` holds already.
  void AppendStep(corBlockBase& block, utlBstring& out, int allowAdvanced);
  // The linear-move block, once it has taken over the rapid block's steps.
  corBlockBase* HandOverToLinearMove(corBlockBase& rapid);
  // Whether a command of that code is executing.
  bool IsExecuting(std::u16string_view code) const;
  static void AppendWrapped(utlBstring& out, std::u16string_view code, const utlBstring& text);
  // Every command looks its block up, some several times: a code of two
  // letters or digits finds its entry in a table instead of the map.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  static constexpr int CodeDigit(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'0' && c <= u'9') return 26 + (c - u'0');
    return -1;
  }
  static constexpr std::size_t FoundSlot(std::u16string_view code) {
    if (code.size() != 2) return kNoSlot;
    const int first = CodeDigit(code[0]);
    const int second = CodeDigit(code[1]);
    if (first < 0 || second < 0) return kNoSlot;
    return static_cast<std::size_t>(first * 36 + second);
  }
  // Find for a code not found before: from the map, kept in its slot.
  utlSmartPtr<corBlockBase>& FindInMap(std::u16string_view code, std::size_t slot);
  void ForgetFoundCodes() { found_.fill(nullptr); }

  utlSmartPtr<corWPTransform> WPTransform;
  corBlockLinks links_;
  utlSmartPtr<corBlockBase> DefaultBlock;
  utlBstring stepText_;  // the text of a top-level step, kept for its capacity
  // By FoundSlot: the code's entry (or the default block), null until found.
  std::array<utlSmartPtr<corBlockBase>*, 36 * 36> found_{};
  bool checkDefinitions_ = false;
  // The catalogue's rows whose missing definition was warned of.
  std::bitset<corCommandCatalogue::kCommands.size()> warnedUndefined_;
};
