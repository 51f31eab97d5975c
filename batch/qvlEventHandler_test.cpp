// The console's event sink: what each event of the engine and of the
// translator shows on the console, its connections, and its ticker.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/qvlEventHandler.h"
#include "compat/object/connection.h"

namespace {

using qvcom::ComPtr;
using qvcom::Variant;
using Handler = qvlEventHandler;

// Keeps each console text apart, so that the ticker's dots can be told from
// the rest.
class CapturedConsole {
 public:
  // The callback keeps each text as an element of its own and wakes WaitForDot. It locks because
  // the ticker can print while the test thread reads.
  CapturedConsole()
      : console_([this](std::string_view text) {
          std::lock_guard lock(mutex_);
          texts_.emplace_back(text);
          changed_.notify_all();
        }) {}
  qvlConsole& Console() { return console_; }
  std::string Text() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& text : texts_) all += text;
    return all;
  }
  std::string TextWithoutDots() {
    std::lock_guard lock(mutex_);
    std::string all;
    // Drops just the texts that are exactly "."; the full stop that ends "(25 percent complete)."
    // belongs to a longer text and stays.
    for (const auto& text : texts_)
      if (text != ".") all += text;
    return all;
  }
  // Waits (generously) until a dot has come.
  bool WaitForDot() {
    std::unique_lock lock(mutex_);
    // The predicate is checked before the first wait, so a dot that has already come returns at
    // once; after ten seconds without one the result is false.
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] {
      for (const auto& text : texts_)
        if (text == ".") return true;
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
  // Declared last: the callback uses the mutex, the condition and the texts, so they must exist
  // before the console and be destroyed after it.
  qvlConsole console_;
};

// A component with one connection point, standing in for the engine or the
// translator.
class FakeSource final : public qvcom::ComObject<qvcom::IConnectionPointContainer> {
 public:
  explicit FakeSource(const qvcom::IID& events) : sinks(events) {}
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override {
    qvcom::SinkList* lists[] = {&sinks};
    return qvcom::FindConnectionPointIn(this, lists, eventInterface, out);
  }
  void Progress(int step, int total) { sinks.Fire(Handler::kOnProgress, {Variant(step), Variant(total)}); }
  void Completed(int step, int total, int code) {
    sinks.Fire(Handler::kOnCompleted, {Variant(step), Variant(total), Variant(code), Variant(u"/out/p.tap")});
  }
  void Error(int code, const char16_t* text) { sinks.Fire(Handler::kOnError, {Variant(code), Variant(text)}); }
  void Message(int code, const char16_t* text) { sinks.Fire(Handler::kOnMessage, {Variant(code), Variant(text)}); }
  qvcom::SinkList sinks;
};

class EventHandlerTest : public ::testing::Test {
 protected:
  // Declared first: the console outlives the handler and its ticker.
  CapturedConsole captured_;
  // Created without a connection, so no ticker runs and every dot is an event's.
  ComPtr<Handler> handler_ = qvcom::MakeObject<Handler>(captured_.Console());
  ComPtr<FakeSource> engine_ = qvcom::MakeObject<FakeSource>(Handler::kEngineEventsIid);
  ComPtr<FakeSource> translator_ = qvcom::MakeObject<FakeSource>(Handler::kTranslatorEventsIid);

  // From here on the ticker runs, and its dots may fall between any two texts; tests that connect
  // therefore compare the text without dots or look at its end.
  void Connect() {
    ASSERT_EQ(handler_->EventAdvise(engine_.Get(), kEngineEvents), qvcom::S_OK);
    ASSERT_EQ(handler_->EventAdvise(translator_.Get(), kTranslatorEvents), qvcom::S_OK);
  }
  std::int32_t CommandsRead() {
    // Starts at -1 so that a getter that leaves its argument untouched cannot pass for a count of
    // 0.
    std::int32_t count = -1;
    EXPECT_EQ(handler_->get_CommandsRead(&count), qvcom::S_OK);
    return count;
  }
};

// Percentages are cut, not rounded: 2 of 3 is 66.67 and prints as 66. A total of 0 gives no
// percentage, so that event prints nothing.
TEST_F(EventHandlerTest, StreamedRunPrintsProgressLinesOfBothSources) {
  // Without this the translator's 250 of 1000 would print as a dot and leave the count at 0.
  handler_->put_OutputDrvAsCore(1);
  handler_->OnProgress(kTranslatorEvents, 250, 1000);
  EXPECT_EQ(CommandsRead(), 250);
  handler_->OnProgress(kEngineEvents, 2, 3);
  handler_->OnProgress(kEngineEvents, 7, 0);  // no total: nothing
  handler_->OnCompleted(kTranslatorEvents, 1000, 1000, 0, u"");
  EXPECT_EQ(captured_.Text(),
            "\n250 Records Processed (25 percent complete)."
            "\n2 Records Processed (66 percent complete)."
            "\n1000 Records Processed (100 percent complete).");
  EXPECT_EQ(CommandsRead(), 1000);
}

// With the streaming flag at its default of 0, each translator event gives one dot and no count:
// two steps and the completion make three dots. The engine's events print full lines with either
// setting.
TEST_F(EventHandlerTest, ModelBuildingPrintsDotsThenTheEnginesProgress) {
  handler_->OnProgress(kTranslatorEvents, 1, 10);
  handler_->OnProgress(kTranslatorEvents, 2, 10);
  handler_->OnCompleted(kTranslatorEvents, 10, 10, 0, u"");
  EXPECT_EQ(CommandsRead(), 0);
  handler_->OnProgress(kEngineEvents, 5, 10);
  handler_->OnCompleted(kEngineEvents, 10, 10, 0, u"/out/p.tap");
  EXPECT_EQ(captured_.Text(),
            "..."
            "\n5 Records Processed (50 percent complete)."
            "\n10 Records Processed (100 percent complete).");
  EXPECT_FALSE(Handler::Ticking());
}

// An error suppresses the progress line of the completions that follow it, from either source, but
// not a later error. Without the first error, the translator's 5 of 10 would print as 50 percent.
TEST_F(EventHandlerTest, AfterAnErrorCompletionsAddNothing) {
  handler_->put_OutputDrvAsCore(1);
  handler_->OnError(kEngineEvents, -17, u"Command processing error!\nBad block");
  EXPECT_FALSE(Handler::Ticking());
  handler_->OnCompleted(kTranslatorEvents, 5, 10, 0, u"");
  handler_->OnCompleted(kEngineEvents, 5, 10, -17, u"/out/p.tap");
  handler_->OnError(kTranslatorEvents, -75, u"Processing has terminated");
  EXPECT_EQ(captured_.Text(), "\nCommand processing error!\nBad block\n\nProcessing has terminated\n");
}

TEST_F(EventHandlerTest, WarningsAreShownInformationIsNot) {
  handler_->OnMessage(kEngineEvents, 0x4806, u"Information!\nSomething");
  handler_->OnMessage(kTranslatorEvents, 0x4190,
                      u"Warning!\nUnknown record in CLDATA file (class: 2000; code: 1040)"
                      u"\nCLDATA record: 7");
  handler_->OnMessage(kEngineEvents, 0x5801, u"User warning!\nCheck the clamps");
  EXPECT_EQ(captured_.Text(),
            "\nWarning!\nUnknown record in CLDATA file (class: 2000; code: 1040)\nCLDATA record: 7\n"
            "\nUser warning!\nCheck the clamps\n");
}

TEST_F(EventHandlerTest, ARunShowsItsFirstHundredWarningsAndSaysThatMoreCame) {
  // This sends 105 warnings. The mark # occurs in no other output, so counting it counts the
  // warnings shown; the five beyond the limit add no mark, and the notice must be the last text.
  for (int i = 0; i < qvlEventHandler::kShownWarnings + 5; ++i) handler_->OnMessage(kEngineEvents, 0x4002, u"#");
  const std::string text = captured_.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '#'), qvlEventHandler::kShownWarnings);
  EXPECT_TRUE(text.ends_with("\nFurther warnings of this run are not shown\n")) << text;
  // The next run counts afresh.
  Connect();
  handler_->OnMessage(kEngineEvents, 0x4002, u"again");
  EXPECT_TRUE(captured_.TextWithoutDots().ends_with("\nagain\n"));
}

// A mark is replaced by what its brackets hold, so %br(PS)% prints as PS, in errors and in
// warnings alike.
TEST_F(EventHandlerTest, CommandAndParameterMarksShowAsTheirCodes) {
  handler_->OnError(kEngineEvents, -17, u"User error!\nNo G code\nCommands: %br(PS)% --> %br(CD)%");
  handler_->OnMessage(kEngineEvents, 0x4005, u"Warning!\nParameter %pr(X)% isn't initialised");
  EXPECT_EQ(captured_.Text(),
            "\nUser error!\nNo G code\nCommands: PS --> CD\n"
            "\nWarning!\nParameter X isn't initialised\n");
}

// Runs the whole path: the source's list fires, the sink part unpacks the arguments and the
// handler prints. The engine's completion adds no line here, because an error came before it.
TEST_F(EventHandlerTest, EventsArriveThroughTheSourcesConnectionPoints) {
  Connect();
  handler_->put_OutputDrvAsCore(1);
  translator_->Progress(250, 1000);
  translator_->Message(0x4001, u"Warning!\nshown too");
  translator_->Message(0x4801, u"Information!\nhidden");
  engine_->Progress(2, 3);
  engine_->Error(-5, u"Error!\nshown");
  engine_->Completed(2, 3, -5);
  EXPECT_EQ(captured_.TextWithoutDots(),
            "\n250 Records Processed (25 percent complete)."
            "\nWarning!\nshown too\n"
            "\n2 Records Processed (66 percent complete)."
            "\nError!\nshown\n");

  // Disconnecting must leave no sink in either source and return only once the ticker has ended,
  // so TickerRunning is checked without waiting.
  ASSERT_EQ(handler_->EventUnadvise(), qvcom::S_OK);
  EXPECT_EQ(engine_->sinks.Count(), 0u);
  EXPECT_EQ(translator_->sinks.Count(), 0u);
  EXPECT_FALSE(handler_->TickerRunning());
}

// A second connection to the same source fails and must leave the first in place, so the count
// stays at 1 rather than going to 0 or 2.
TEST_F(EventHandlerTest, EachSourceConnectsOnce) {
  Connect();
  EXPECT_EQ(handler_->EventAdvise(engine_.Get(), kEngineEvents), qvcom::E_FAIL);
  EXPECT_EQ(handler_->EventAdvise(translator_.Get(), kTranslatorEvents), qvcom::E_FAIL);
  EXPECT_EQ(engine_->sinks.Count(), 1u);
  // Any other kind connects nothing and succeeds.
  EXPECT_EQ(handler_->EventAdvise(engine_.Get(), 7), qvcom::S_OK);
  EXPECT_EQ(engine_->sinks.Count(), 1u);
  handler_->EventUnadvise();
  // A new run connects again.
  Connect();
  EXPECT_EQ(engine_->sinks.Count(), 1u);
  handler_->EventUnadvise();
}

TEST_F(EventHandlerTest, SourceWithoutTheEventsFailsToConnect) {
  auto other = qvcom::MakeObject<FakeSource>(Handler::kTranslatorEventsIid);
  EXPECT_TRUE(qvcom::Failed(handler_->EventAdvise(other.Get(), kEngineEvents)));
  // A null source has to fail too, and neither failure may take up the engine's place.
  EXPECT_TRUE(qvcom::Failed(handler_->EventAdvise(nullptr, kEngineEvents)));
  // Not connected: the engine can still be connected afterwards.
  EXPECT_EQ(handler_->EventAdvise(engine_.Get(), kEngineEvents), qvcom::S_OK);
  handler_->EventUnadvise();
}

TEST_F(EventHandlerTest, ReleasedWhileConnectedItDisconnects) {
  Connect();
  // This drops the only reference: the sink parts point at the handler without owning it, so its
  // destructor runs here and must disconnect, since the sources live on and fire again.
  handler_ = nullptr;
  EXPECT_EQ(engine_->sinks.Count(), 0u);
  EXPECT_EQ(translator_->sinks.Count(), 0u);
  engine_->Progress(1, 2);
  EXPECT_EQ(captured_.TextWithoutDots(), "");
}

TEST_F(EventHandlerTest, TickerWritesDotsUntilDisconnected) {
  Connect();
  EXPECT_TRUE(captured_.WaitForDot());
  EXPECT_TRUE(handler_->TickerRunning());
  ASSERT_EQ(handler_->EventUnadvise(), qvcom::S_OK);
  EXPECT_FALSE(handler_->TickerRunning());
  EXPECT_FALSE(Handler::Ticking());
  // Nothing writes after it: the next text comes out last and whole.
  captured_.Console().Print(u"\n%s\n", u"after");
  const std::string text = captured_.Text();
  // The expected text is 7 characters long, 1 + 5 + 1, so a dot written after the disconnection
  // would shift it and fail the comparison.
  EXPECT_EQ(text.substr(text.size() - 7), "\nafter\n");
}

TEST_F(EventHandlerTest, EnginesCompletionStopsTheTicker) {
  Connect();
  EXPECT_TRUE(Handler::Ticking());
  engine_->Completed(10, 10, 0);
  // The shared flag is down as soon as the completion returns, while the ticker ends a little
  // later; that is why its running state is polled and the flag is not.
  EXPECT_FALSE(Handler::Ticking());
  // The ticker ends by itself; wait for it without a time limit of our own.
  for (int i = 0; i < 1000 && handler_->TickerRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(handler_->TickerRunning());
  handler_->EventUnadvise();
}

TEST_F(EventHandlerTest, MembersAnswerByName) {
  std::vector<Variant> args{Variant(static_cast<qvcom::IUnknown*>(engine_.Get())),
                            Variant(std::int32_t{kEngineEvents})};
  ASSERT_EQ(qvcom::CallMethod(handler_.Get(), u"EventAdvise", args), qvcom::S_OK);
  EXPECT_EQ(engine_->sinks.Count(), 1u);
  // Must be set before the progress event: with 0 the translator's 40 of 80 would be a dot and the
  // count would stay 0.
  ASSERT_EQ(qvcom::PutProperty(handler_.Get(), u"OutputDrvAsCore", Variant(std::int32_t{1})), qvcom::S_OK);
  handler_->OnProgress(kTranslatorEvents, 40, 80);
  Variant count;
  ASSERT_EQ(qvcom::GetProperty(handler_.Get(), u"CommandsRead", &count), qvcom::S_OK);
  EXPECT_EQ(count.ToInt32(), 40);
  ASSERT_EQ(qvcom::CallMethod(handler_.Get(), u"EventUnadvise", {}), qvcom::S_OK);
  EXPECT_EQ(engine_->sinks.Count(), 0u);
}

}  // namespace
