#pragma once
// The console's event sink. During a console run it receives the events of
// the engine and of the CLDATA translator and turns them into console
// output: progress lines with the record count and percentage, a dot per
// step while a model is being built, every error text and the warnings (a
// skipped record must not pass unseen; a run's first hundred are shown).
// Information is not shown. A ticker adds a dot every 500 ms while a run is
// active.
//
// The processing driver connects it to the engine, then to the translator,
// before each run, and disconnects it after the run, all from its own
// thread; the events may come on any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "batch/qvlConsole.h"
#include "batch/qvlEventSinkPart.h"
#include "batch/qvlTicker.h"
#include "compat/object/dispatch.h"

struct IqvlEventHandler : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{B4FCC461-66B6-42A8-9762-9EC5A4500B7F}");
  using Base = qvcom::IDispatch;

  // Connects to the events of `source`, the translator or the engine as
  // `sourceKind` says. E_FAIL when that source is connected already; another
  // kind connects nothing and succeeds.
  virtual qvcom::HRESULT EventAdvise(qvcom::IUnknown* source, std::int32_t sourceKind) = 0;
  // Ends both connections and stops the ticker.
  virtual qvcom::HRESULT EventUnadvise() = 0;
  // The record count of the last progress line.
  virtual qvcom::HRESULT get_CommandsRead(std::int32_t* count) = 0;
  // Nonzero: the translator streams into the engine, and its progress counts
  // records instead of model steps.
  virtual qvcom::HRESULT put_OutputDrvAsCore(std::int32_t value) = 0;
};

class qvlEventHandler final : public qvcom::DispatchObject<qvlEventHandler, IqvlEventHandler>, public qvlEventReceiver {
 public:
  static constexpr qvcom::CLSID kClsid = qvcom::MakeGuid("{6D9A520C-661C-41A2-A5FB-793DB32083B1}");

  explicit qvlEventHandler(qvlConsole& console = qvlConsole::Process());
  ~qvlEventHandler() override;

  // IqvlEventHandler
  qvcom::HRESULT EventAdvise(qvcom::IUnknown* source, std::int32_t sourceKind) override;
  qvcom::HRESULT EventUnadvise() override;
  qvcom::HRESULT get_CommandsRead(std::int32_t* count) override;
  qvcom::HRESULT put_OutputDrvAsCore(std::int32_t value) override;

  static const qvcom::DispatchTable<qvlEventHandler>& DispatchMembers();

  // The events, as either source fires them (on any thread).
  void OnProgress(qvlEventSource source, std::int32_t step, std::int32_t total) override;
  void OnCompleted(qvlEventSource source, std::int32_t step, std::int32_t total, std::int32_t code,
                   std::u16string_view file) override;
  void OnError(qvlEventSource source, std::int32_t code, std::u16string_view text) override;
  void OnMessage(qvlEventSource source, std::int32_t code, std::u16string_view text) override;

  // The warnings a run shows; the rest are counted in one line.
  static constexpr int kShownWarnings = 100;

  // Shared by every handler of the process: set while a run is active.
  static bool Ticking() { return ticking_; }
  bool TickerRunning() const { return ticker_.Running(); }

 private:
  struct Connection {
    qvcom::IID eventInterface;
    qvcom::ComPtr<qvlEventSinkPart> sink;
    qvcom::ComPtr<qvcom::IUnknown> source;  // held while connected
    std::uint32_t cookie = kNotConnected;
  };
  static constexpr std::uint32_t kNotConnected = 0xFEFEFEFE;

  void PrintProgress(std::int32_t step, std::int32_t total);
  void StopTicking();

  static inline std::atomic<bool> ticking_{false};

  qvlConsole& console_;
  std::array<Connection, 2> connections_;  // by qvlEventSource
  std::atomic<std::int32_t> commandsRead_{0};
  std::atomic<std::int32_t> outputDrivesEngine_{0};
  std::atomic<bool> errorSeen_{false};
  std::atomic<std::int32_t> warningsSeen_{0};
  qvlTicker ticker_;
};
