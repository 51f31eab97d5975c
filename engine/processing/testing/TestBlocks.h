#pragma once
// Block classes of the tests, standing in for the command-specific blocks:
// one that counts its hooks, one that redirects, and a move that takes
// several steps and can hand them over.
#include <string>
#include <vector>

#include "engine/processing/motion/corLinearizedMotion.h"
#include "engine/processing/template/corBlockBase.h"

namespace qvtest {

// Records its hooks in a log shared by the blocks of a test ("XA.OnCommand").
class CountingBlock : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;
  void OnCommand() override { Log("OnCommand"); }
  void DoAction() override { Log("DoAction"); }

  std::vector<std::string>* log = nullptr;

 private:
  void Log(const char* hook) {
    if (log) log->push_back(utlBstring(Id).ToUtf8() + "." + hook);
  }
};

// Runs `codes` in place of its own code, with a note in preview mode.
class RedirectingBlock : public CountingBlock {
 public:
  using CountingBlock::CountingBlock;
  int HasRedirect() override { return 1; }
  utlBstring GetRedirect(const utlBstring& code) override {
    RedirectNote = ReportRedirect(u"Arc is linearised", code, target, more);
    return codes;
  }

  utlBstring codes, target, more;
};

// A move of `steps` NC blocks; its later steps can be handed to another move.
class SteppingMove : public corBlockBase, public corLinearizedMotion {
 public:
  using corBlockBase::corBlockBase;
  utlBstring BeginOutput() override {
    remaining = steps;
    return corBlockBase::BeginOutput();
  }
  void AfterEvaluate() override {
    if (--remaining > 0) StepPending = 1;
  }
  void TakeLinearizedState(corLinearizedMotion& source) override {
    auto& move = dynamic_cast<SteppingMove&>(source);
    remaining = move.remaining;
    StepPending = move.StepPending;
  }

  int steps = 1;
  int remaining = 0;
};

}  // namespace qvtest
