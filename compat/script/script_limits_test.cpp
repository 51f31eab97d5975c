// Scripts that must be stopped: interrupted from outside, out of their time
// or memory, or closed by the host while they run.
#include <atomic>
#include <chrono>
#include <thread>

#include "compat/script/script_test_support.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

// A host object whose one method runs `action`: what a host member does
// when the script calls it.
class Callback final : public DispatchObject<Callback, IDispatch> {
 public:
  static const DispatchTable<Callback>& DispatchMembers() {
    static const DispatchTable<Callback> table = [] {
      DispatchTable<Callback> t;
      t.Method(u"Run", 1, [](Callback& self, std::span<Variant>, Variant*) {
        self.action();
        return S_OK;
      });
      return t;
    }();
    return table;
  }
  std::function<void()> action;
};

// Endless scripts, caught or not, with the check that ends them.
TEST(ScriptLimits, AnEndlessScriptStopsWhenTheCheckSaysSoWhateverItCatches) {
  const char16_t* const loops[] = {
      u"while (true) {}",
      u"for (;;) { try { while (true) {} } catch (e) {} }",
      u"function f() { try { for (;;) {} } finally { for (;;) {} } }\nf();",
  };
  for (const char16_t* loop : loops) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(loop));
    ScriptFixture f;
    int checks = 0;
    f.engine->SetInterruptCheck([&] { return ++checks >= 3; });
    EXPECT_EQ(f.engine->ParseScriptText(loop), SCRIPT_E_REPORTED);
    ASSERT_EQ(f.site.errors.size(), 1u);
    EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kInterrupted);
    EXPECT_EQ(f.site.errors[0].description.ToUtf8(), "Operation aborted");
    EXPECT_TRUE(f.site.errors[0].has_position);
    // The next call runs anew once the check lets it.
    checks = -1000000;
    f.Run(u"var after = 1;");
  }
}

// Another thread asks, as a signal handler's thread or a stop request does.
TEST(ScriptLimits, AFunctionCalledByTheHostStopsWhenAnotherThreadAsks) {
  ScriptFixture f;
  std::atomic<bool> stop{false};
  f.engine->SetInterruptCheck([&] { return stop.load(); });
  f.Run(u"function advanced() { var n = 0; while (true) { try { n++; } catch (e) {} } }");
  std::thread asker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  Variant result;
  EXPECT_EQ(CallMethod(f.engine->GetScriptDispatch().Get(), u"advanced", {}, &result), SCRIPT_E_REPORTED);
  asker.join();
  ASSERT_EQ(f.site.errors.size(), 1u);
  EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kInterrupted);
}

// Scripts whose time goes into built-ins, which count no instructions: a
// stop from another thread ends them within moments, not when the built-in
// (or a quarter million of its calls) is done.
TEST(ScriptLimits, AScriptInsideBuiltInsStopsSoonAfterAnotherThreadAsks) {
  const struct {
    const char* name;
    const char16_t* script;
  } cases[] = {
      // An unassigned replace: the text never changes.
      {"replace in a loop, one match per ten characters",
       u"var t = new Array(100001).join('abcdefghi(');\nwhile (t.indexOf('(') >= 0) t.replace(/\\(/g, '[');"},
      {"replace in a loop, a match per character",
       u"var s = new Array(4000001).join('a');\nfor (;;) s.replace(/a/g, 'bb');"},
      {"replace in a loop that catches",
       u"var s = new Array(4000001).join('a');\nfor (;;) { try { s.replace(/a/g, 'bb'); } catch (e) {} }"},
      {"one replace", u"var s = new Array(8000001).join('a');\nvar u = s.replace(/a/g, 'bb');"},
      // Backtracking without end: the matcher allocates nothing.
      {"backtracking pattern", u"var t = new Array(31).join('a') + 'b';\nfor (;;) /^(a+)+$/.test(t);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFixture f;
    std::atomic<bool> stop{false};
    f.engine->SetInterruptCheck([&] { return stop.load(); });
    std::chrono::steady_clock::time_point asked;
    std::thread asker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      asked = std::chrono::steady_clock::now();
      stop = true;
    });
    EXPECT_EQ(f.engine->ParseScriptText(c.script), SCRIPT_E_REPORTED);
    const auto stopped = std::chrono::steady_clock::now();
    asker.join();
    // A generous bound, for a machine busy with other tests: before, these
    // ran for minutes after the stop.
    EXPECT_LT(stopped - asked, std::chrono::seconds(10));
    ASSERT_EQ(f.site.errors.size(), 1u);
    EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kInterrupted);
    EXPECT_EQ(f.site.errors[0].description.ToUtf8(), "Operation aborted");
    // Once the stop is withdrawn the engine runs again, and allocates.
    stop = false;
    EXPECT_EQ(f.EvalText(u"var result = new Array(1001).join('x').replace(/x/g, 'y').length;"), "1000");
  }
}

// The host, called from the script, asks for the check before the script's
// next instruction (a script that stops its own run).
TEST(ScriptLimits, CheckSoonStopsTheScriptBeforeItsNextInstruction) {
  ScriptFixture f;
  auto callback = MakeObject<Callback>();
  bool stop = false;
  f.engine->SetInterruptCheck([&] { return stop; });
  ScriptEngine::Place place;
  callback->action = [&] {
    stop = true;
    place = f.engine->CallerPlace();
    f.engine->CheckSoon();
  };
  ASSERT_EQ(f.engine->AddNamedItem(u"host", kItemIsVisible, callback.Get()), S_OK);
  EXPECT_FALSE(f.engine->CallerPlace().known) << "no script runs";
  EXPECT_EQ(f.engine->ParseScriptText(u"var after = 0;\ntry {\n  host.Run(); after = 1;\n} catch (e) { after = 2; }"),
            SCRIPT_E_REPORTED);
  ASSERT_EQ(f.site.errors.size(), 1u);
  EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kInterrupted);
  EXPECT_TRUE(place.known);
  EXPECT_EQ(place.line, 3u);
  EXPECT_EQ(place.source_line.ToUtf8(), "  host.Run(); after = 1;");
  stop = false;
  EXPECT_EQ(f.EvalText(u"var result = after;"), "0");
}

TEST(ScriptLimits, EachCallGetsTheTimeLimitAnew) {
  ScriptFixture f;
  f.engine->SetTimeLimit(std::chrono::milliseconds(50));
  f.Run(u"function endless() { for (;;) {} }\nfunction quick() { return 5; }");
  auto global = f.engine->GetScriptDispatch();
  Variant result;
  EXPECT_EQ(CallMethod(global.Get(), u"endless", {}, &result), SCRIPT_E_REPORTED);
  ASSERT_EQ(f.site.errors.size(), 1u);
  EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kInterrupted);
  EXPECT_EQ(CallMethod(global.Get(), u"quick", {}, &result), S_OK);
  EXPECT_EQ(result, Variant(std::int32_t(5)));
}

TEST(ScriptLimits, AtTheMemoryBoundTheScriptFailsAndStaysStopped) {
  const struct {
    const char* name;
    const char16_t* script;
  } cases[] = {
      {"growing text", u"var s = 'x';\nwhile (true) s = s + s;"},
      {"growing array", u"var a = [];\nwhile (true) a.push({ n: a.length, t: 'item ' + a.length });"},
      // The error can be caught, but the script goes no further.
      {"caught",
       u"var s = 'x';\ntry { while (true) s = s + s; } catch (e) { s = null; }\nwhile (true) { var t = [1, 2, 3]; }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFixture f;
    f.engine->SetMemoryLimit(std::size_t{8} << 20);
    EXPECT_EQ(f.engine->ParseScriptText(c.script), SCRIPT_E_REPORTED);
    ASSERT_EQ(f.site.errors.size(), 1u);
    EXPECT_EQ(f.site.errors[0].abort, ScriptAbort::kOutOfMemory);
    EXPECT_EQ(f.site.errors[0].description.ToUtf8(), "Out of memory");
    // What the collection freed leaves room to say where the script was.
    EXPECT_TRUE(f.site.errors[0].has_position);
    EXPECT_LE(f.engine->MemoryInUse(), std::size_t{8} << 20);
    // The heap is as full as it was: later calls stop too, and reach the site.
    EXPECT_EQ(f.engine->ParseScriptText(u"var more = 1; while (true) {}"), SCRIPT_E_REPORTED);
    ASSERT_EQ(f.site.errors.size(), 2u);
    EXPECT_EQ(f.site.errors[1].abort, ScriptAbort::kOutOfMemory);
  }
}

TEST(ScriptLimits, TheDefaultsApplyToEnginesMadeAfterThem) {
  const ScriptLimits before = DefaultLimits();
  EXPECT_EQ(before.memoryBytes, std::size_t{512} << 20);
  // One engine per limit: the time limit bounds built-ins too, and on a busy
  // machine a short one could end the doubling before the memory bound does.
  SetDefaultLimits({before.memoryBytes, std::chrono::milliseconds(300)});
  ScriptFixture timed;
  SetDefaultLimits({std::size_t{4} << 20, std::chrono::milliseconds(0)});
  ScriptFixture bounded;
  SetDefaultLimits(before);
  EXPECT_EQ(timed.engine->ParseScriptText(u"while (true) {}"), SCRIPT_E_REPORTED);
  EXPECT_EQ(bounded.engine->ParseScriptText(u"var s = 'x'; while (true) s = s + s;"), SCRIPT_E_REPORTED);
  ASSERT_EQ(timed.site.errors.size(), 1u);
  ASSERT_EQ(bounded.site.errors.size(), 1u);
  EXPECT_EQ(timed.site.errors[0].abort, ScriptAbort::kInterrupted);
  EXPECT_EQ(bounded.site.errors[0].abort, ScriptAbort::kOutOfMemory);
}

// The host closes the engine from a member the script called (an engine
// object cleaning up after a failure): the script's call ends first.
TEST(ScriptLimits, ClosedUnderTheRunningScriptTheEngineEndsWhenTheScriptReturns) {
  ScriptFixture f;
  auto callback = MakeObject<Callback>();
  bool runningInside = false;
  callback->action = [&] {
    runningInside = f.engine->IsRunning();
    f.engine->Close();
  };
  ASSERT_EQ(f.engine->AddNamedItem(u"host", kItemIsVisible, callback.Get()), S_OK);
  f.Run(u"function advanced() { host.Run(); var after = [1, 2, 3].join('-'); return after; }");
  EXPECT_FALSE(f.engine->IsRunning());
  auto global = f.engine->GetScriptDispatch();
  Variant result;
  EXPECT_EQ(CallMethod(global.Get(), u"advanced", {}, &result), S_OK);
  EXPECT_TRUE(runningInside);
  EXPECT_EQ(result, Variant(u"1-2-3"));
  // Closed now: the host's objects are released, and calls fail.
  EXPECT_EQ(CallMethod(global.Get(), u"advanced", {}, &result), E_UNEXPECTED);
  EXPECT_EQ(f.engine->ParseScriptText(u"var x = 1;"), E_UNEXPECTED);

  // Global code that closes its engine.
  ScriptFixture g;
  auto closer = MakeObject<Callback>();
  closer->action = [&] { g.engine->Close(); };
  ASSERT_EQ(g.engine->AddNamedItem(u"host", kItemIsVisible, closer.Get()), S_OK);
  EXPECT_EQ(
      g.engine->ParseScriptText(u"host.Run();\nvar list = [];\nfor (var i = 0; i < 1000; i++) list.push('x' + i);"),
      S_OK);
  EXPECT_EQ(g.engine->ParseScriptText(u"var x = 1;"), E_UNEXPECTED);
}

}  // namespace
}  // namespace qvscript::testing
