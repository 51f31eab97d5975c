/*
 * Checks the order in which utlCommandStack replays its commands and what a callback may do to the
 * stack meanwhile. RecordingStack turns each replay callback into one line of calls, so a test
 * fills a stack, runs Replay and compares the whole sequence. Every test also expects the stack to
 * be empty after Replay.
 */
#include "engine/foundation/util/utlCommandStack.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Writes every callback as one line: "cmd A", "param p1=v1", "end A".
class RecordingStack : public utlCommandStack {
 public:
  std::vector<std::u16string> calls;
  // Returned for every command: 1 lets its parameters and end follow, 0 skips both but still goes
  // on to the next command.
  int answer = 1;
  std::function<void(RecordingStack&, const utlBstring&)> onCommand;

 protected:
  int OnReplayCommand(const utlBstring& name, const utlCommandParams& params) override {
    calls.push_back(u"cmd " + name);
    // Runs before the answer goes back, so the hook changes the stack while this command's
    // parameters are still to be replayed.
    if (onCommand) onCommand(*this, name);
    return answer;
  }
  void OnReplayParam(const utlBstring& name, const utlBstring& value) override {
    calls.push_back(u"param " + name + u"=" + value);
  }
  void OnReplayCommandEnd(const utlBstring& name) override { calls.push_back(u"end " + name); }
};

void FillAB(utlCommandStack& stack) {
  stack.PushCommand(u"A");
  stack.AddParam(u"p1", u"v1");
  stack.AddParam(u"p2", u"v2");
  stack.PushCommand(u"B");
}

TEST(utlCommandStack, ReplaysInStoredOrderAndEmpties) {
  struct Case {
    const char* what;
    int answer;
    std::function<void(utlCommandStack&)> fill;
    std::vector<std::u16string> calls;
  };
  const Case cases[] = {
      {"empty stack calls nothing", 1, [](utlCommandStack&) {}, {}},
      {"parameters between command and end",
       1,
       FillAB,
       {u"cmd A", u"param p1=v1", u"param p2=v2", u"end A", u"cmd B", u"end B"}},
      {"answer 0 skips parameters and end", 0, FillAB, {u"cmd A", u"cmd B"}},
      {"same parameter name twice is kept twice",
       1,
       [](utlCommandStack& s) {
         s.PushCommand(u"TP");
         s.AddParam(u"X", u"1");
         s.AddParam(u"X", u"2");
       },
       {u"cmd TP", u"param X=1", u"param X=2", u"end TP"}},
      {"parameter without a command is dropped",
       1,
       [](utlCommandStack& s) {
         // No command is stored yet, so this parameter is lost; it must not turn up under MS,
         // pushed next.
         s.AddParam(u"lost", u"1");
         s.PushCommand(u"MS");
       },
       {u"cmd MS", u"end MS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingStack stack;
    stack.answer = c.answer;
    c.fill(stack);
    stack.Replay();
    EXPECT_EQ(stack.calls, c.calls);
    EXPECT_TRUE(stack.empty());
  }
}

TEST(utlCommandStack, DefaultCallbacksReplayQuietlyAndTheStackRefills) {
  utlCommandStack stack;
  FillAB(stack);
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0].params.size(), 2u);
  stack.Replay();
  EXPECT_TRUE(stack.empty());
  // PushCommand hands back the new command's parameter list, so a pair can be added to it
  // directly.
  stack.PushCommand(u"PS").emplace_back(u"N", u"1");
  EXPECT_EQ(stack.back().params.front().second, u"1");
  stack.Clear();
  EXPECT_TRUE(stack.empty());
}

TEST(utlCommandStack, CommandsPushedDuringReplayRunInTheSamePass) {
  RecordingStack stack;
  stack.onCommand = [](RecordingStack& s, const utlBstring& name) {
    // Only A pushes, so the pass can end. The parameter q goes to C, the newest command, while A
    // still replays its own p1 and p2.
    if (name == u"A") {
      s.PushCommand(u"C");
      s.AddParam(u"q", u"1");
    }
  };
  FillAB(stack);
  stack.Replay();
  const std::vector<std::u16string> expected = {u"cmd A", u"param p1=v1", u"param p2=v2", u"end A", u"cmd B",
                                                u"end B", u"cmd C",       u"param q=1",   u"end C"};
  EXPECT_EQ(stack.calls, expected);
  EXPECT_TRUE(stack.empty());
}

TEST(utlCommandStack, ClearingFromACallbackEndsTheReplay) {
  RecordingStack stack;
  stack.onCommand = [](RecordingStack& s, const utlBstring&) { s.Clear(); };
  FillAB(stack);
  stack.Replay();
  // The answer is 1, yet A's parameters and end are missing along with B: the hook has emptied the
  // stack before Replay gets to them.
  EXPECT_EQ(stack.calls, std::vector<std::u16string>{u"cmd A"});
  EXPECT_TRUE(stack.empty());
}

}  // namespace
