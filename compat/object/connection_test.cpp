/*
 * Exercises SinkList through a small source object and sinks that record what they receive.
 * ConnectSink and DisconnectSink take the client's route through FindConnectionPoint, while events
 * are fired straight at the source's list. The cases cover delivery on another thread, a sink that
 * fails or leaves while it handles an event, and connecting while a second thread keeps firing.
 */
#include "compat/object/connection.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace qvcom;

constexpr IID kEvents = MakeGuid("{DC68AAC6-FD27-43AD-8F9F-B194AFC282B6}");

// Records every event it receives; can be told to fail or to disconnect itself.
class RecordingSink final : public ComObject<IDispatch> {
 public:
  HRESULT GetIDOfName(std::u16string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant*, ExcepInfo*) override {
    ids.push_back(id);
    threads.push_back(std::this_thread::get_id());
    if (!args.empty()) firstArgs.push_back(args[0].ToInt32());
    // Runs after the event is recorded, so the event shows up in ids even when the callback
    // disconnects this sink.
    if (onEvent) onEvent();
    return fail ? E_FAIL : S_OK;
  }
  std::vector<DISPID> ids;
  std::vector<std::thread::id> threads;
  std::vector<std::int32_t> firstArgs;
  std::function<void()> onEvent;
  bool fail = false;
};

// A source object with one event interface.
class Source final : public ComObject<IConnectionPointContainer> {
 public:
  HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) override {
    SinkList* lists[] = {&events};
    return FindConnectionPointIn(static_cast<IConnectionPointContainer*>(this), lists, id, out);
  }
  SinkList events{kEvents};
};

TEST(ConnectionPoints, WorkerThreadFiresToSinksConnectedOnTheClientThread) {
  auto source = MakeObject<Source>();
  auto a = MakeObject<RecordingSink>();
  auto b = MakeObject<RecordingSink>();
  std::uint32_t ca = 0, cb = 0;
  ASSERT_EQ(ConnectSink(source.Get(), kEvents, a.Get(), &ca), S_OK);
  ASSERT_EQ(ConnectSink(source.Get(), kEvents, b.Get(), &cb), S_OK);
  EXPECT_NE(ca, cb);
  std::thread::id worker;
  // Joining at once makes the worker's writes to the sinks and to the thread id visible before the
  // checks below read them.
  std::thread([&] {
    worker = std::this_thread::get_id();
    source->events.Fire(3, {Variant(std::int32_t(-55))});
  }).join();
  ASSERT_EQ(a->ids, std::vector<DISPID>{3});
  EXPECT_EQ(a->threads[0], worker);
  EXPECT_EQ(b->firstArgs, std::vector<std::int32_t>{-55});
}

TEST(ConnectionPoints, FailingSinkIsIgnoredAndSinkMayDisconnectItself) {
  auto source = MakeObject<Source>();
  auto failing = MakeObject<RecordingSink>();
  failing->fail = true;
  auto leaving = MakeObject<RecordingSink>();
  auto staying = MakeObject<RecordingSink>();
  std::uint32_t c1, c2, c3;
  ConnectSink(source.Get(), kEvents, failing.Get(), &c1);
  ConnectSink(source.Get(), kEvents, leaving.Get(), &c2);
  ConnectSink(source.Get(), kEvents, staying.Get(), &c3);
  // Unadvise locks the list's mutex on the thread that is already inside Fire, so this would
  // deadlock if Fire held the lock during its calls.
  leaving->onEvent = [&] { EXPECT_EQ(DisconnectSink(source.Get(), kEvents, c2), S_OK); };
  // All three sinks count, the failing one included; the one that left is gone from the second
  // event, which gives 2.
  EXPECT_EQ(source->events.Fire(1, {}), 3u);
  EXPECT_EQ(source->events.Fire(2, {}), 2u);
  EXPECT_EQ(leaving->ids, std::vector<DISPID>{1});
  EXPECT_EQ(staying->ids, (std::vector<DISPID>{1, 2}));
  // The first event already erased this cookie, so a second disconnect finds nothing.
  EXPECT_EQ(DisconnectSink(source.Get(), kEvents, c2), CONNECT_E_NOCONNECTION);
}

TEST(ConnectionPoints, UnknownEventInterfaceAndConcurrentAdvise) {
  auto source = MakeObject<Source>();
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(source->FindConnectionPoint(IDispatch::iid, point.Put()), CONNECT_E_NOCONNECTION);
  std::atomic<bool> stop{false};
  std::thread firing([&] {
    while (!stop) source->events.Fire(7, {});
  });
  std::vector<ComPtr<RecordingSink>> sinks;
  for (int i = 0; i < 50; ++i) {
    sinks.push_back(MakeObject<RecordingSink>());
    std::uint32_t cookie;
    ASSERT_EQ(ConnectSink(source.Get(), kEvents, sinks.back().Get(), &cookie), S_OK);
    // Sinks with an odd i leave again at once, so 25 of the 50 stay connected.
    if (i % 2) DisconnectSink(source.Get(), kEvents, cookie);
  }
  // The firing thread loops until it sees the flag, so this must come before the join.
  stop = true;
  firing.join();
  EXPECT_EQ(source->events.Count(), 25u);
}

}  // namespace
