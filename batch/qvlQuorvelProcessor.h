#pragma once
// The batch program's automation object (class qvlCQuorvelProcessor). It
// holds one processor base for its whole life and sinks the engine's and the
// translator's events itself: progress, completion and errors reach the
// client as events of _IQuorvelProcessorEvents and as calls on the callback
// given to Process. Completion and error each reach the client at most once
// per run, whichever thread reports first, and an error of either component
// breaks the other so that both stop. A run stopped by Terminate reports
// the stop ("The run was stopped", E_ABORT), not what its components made of
// being stopped midway.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "batch/IQuorvelProcessor.h"
#include "batch/qvlEventSinkPart.h"
#include "batch/qvlQuorvelProcessorBase.h"
#include "compat/object/connection.h"
#include "compat/object/errorinfo.h"

class qvlQuorvelProcessor final
    : public qvcom::DispatchObject<qvlQuorvelProcessor, IQuorvelProcessor, qvcom::IConnectionPointContainer,
                                   qvcom::ISupportErrorInfo>,
      public qvlEventReceiver {
 public:
  static constexpr qvcom::CLSID kClsid = qvcom::MakeGuid("{C104FDA5-C946-4A43-AB9C-8BAD7FD30847}");
  static constexpr qvcom::IID kEventsIid = qvcom::MakeGuid("{1C4562CD-BC5B-4BE0-B60C-DC8C1E2B4B2C}");
  // Dispatch ids of _IQuorvelProcessorEvents.
  static constexpr qvcom::DISPID kFireProgress = 1;
  static constexpr qvcom::DISPID kFireCompleted = 2;
  static constexpr qvcom::DISPID kFireError = 3;
  // Dispatch ids of the two methods that a server treats apart.
  static constexpr qvcom::DISPID kProcessId = 5;
  static constexpr qvcom::DISPID kTerminateId = 8;
  static constexpr std::int32_t kDefaultTerminateTimeoutMs = 1000;

  // `programPath`: as for qvlQuorvelProcessorBase.
  explicit qvlQuorvelProcessor(std::string programPath = {});
  ~qvlQuorvelProcessor() override;

  // IQuorvelProcessor
  qvcom::HRESULT Hello() override;
  qvcom::HRESULT get_OptionFile(qvcom::Bstr* path) override;
  qvcom::HRESULT put_OptionFile(qvcom::Bstr path) override;
  qvcom::HRESULT get_SourceFile(qvcom::Bstr* path) override;
  qvcom::HRESULT put_SourceFile(qvcom::Bstr path) override;
  qvcom::HRESULT get_OutputFile(qvcom::Bstr* path) override;
  qvcom::HRESULT put_OutputFile(qvcom::Bstr path) override;
  qvcom::HRESULT Process(qvcom::IUnknown* callback, std::int32_t* result) override;
  qvcom::HRESULT put_SourceFileDocument(qvcom::IDispatch* document) override;
  qvcom::HRESULT get_Async(std::int32_t* async) override;
  qvcom::HRESULT put_Async(std::int32_t async) override;
  qvcom::HRESULT Terminate(std::int32_t timeoutMs) override;
  qvcom::HRESULT put_DeltaWPFile(qvcom::Bstr path) override;
  qvcom::HRESULT put_DeltaWPDocument(qvcom::IDispatch* document) override;
  qvcom::HRESULT get_ProductVersion(qvcom::Bstr* version) override;
  // Late-bound only: "normal" (the default) or "debug", the engine's debug
  // listing, which the graphical program asks for.
  qvcom::HRESULT get_ProcessingMode(qvcom::Bstr* mode);
  qvcom::HRESULT put_ProcessingMode(qvcom::Bstr mode);

  // IConnectionPointContainer: the one connection point, for _IQuorvelProcessorEvents.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;

  // ISupportErrorInfo: failures of IQuorvelProcessor leave error information.
  qvcom::HRESULT InterfaceSupportsErrorInfo(const qvcom::IID& iid) override {
    return iid == IQuorvelProcessor::iid ? qvcom::S_OK : qvcom::S_FALSE;
  }

  static const qvcom::DispatchTable<qvlQuorvelProcessor>& DispatchMembers();

  // The engine's and the translator's events (on any thread).
  void OnProgress(qvlEventSource source, std::int32_t step, std::int32_t total) override;
  void OnCompleted(qvlEventSource source, std::int32_t step, std::int32_t total, std::int32_t code,
                   std::u16string_view file) override;
  void OnError(qvlEventSource source, std::int32_t code, std::u16string_view text) override;
  void OnMessage(qvlEventSource, std::int32_t, std::u16string_view) override {}

  // What reaches the client, through the callback and then the events.
  void ReportProgress(std::int32_t step, std::int32_t total);
  // Once per run; the run's stored error code is reported, not `code`.
  void ReportCompleted(std::int32_t step, std::int32_t total, std::int32_t code);
  // Once per run; the stored error code becomes -|code|. After Terminate, the
  // stop is reported instead.
  void ReportError(std::int32_t code, std::u16string_view text);
  // What a stopped run reports: its text, and E_ABORT as its HRESULT (code -4).
  static constexpr std::u16string_view kStoppedText = u"The run was stopped";

  // Waits until the last Process has reported its completion (at once when
  // none ran); a threaded run goes on after Process returned.
  void WaitForRunEnd();
  // The same for at most `timeout`; true when no run is going.
  bool WaitForRunEnd(std::chrono::milliseconds timeout);

  // For a server that ends a run which would not stop, with the process:
  // the run's error and completion count as reported from here on, and the
  // ones still due are returned for the server to write itself.
  struct DueReports {
    bool error = false;
    bool completion = false;
    std::int32_t step = 0;
    std::int32_t total = 0;
    std::int32_t stage = 0;
  };
  DueReports TakeOverRunEnd();

 private:
  class Runner;

  void BreakOther(qvlEventSource source);
  qvcom::HRESULT Connect(qvlEventSource source);
  qvcom::HRESULT Disconnect(qvlEventSource source);

  struct Connection {
    qvcom::IID eventInterface;
    qvcom::ComPtr<qvlEventSinkPart> sink;
    qvcom::ComPtr<qvcom::IUnknown> source;  // held while connected
    std::uint32_t cookie = kNotConnected;
  };
  static constexpr std::uint32_t kNotConnected = 0xFEFEFEFE;

  qvcom::SinkList events_{kEventsIid};
  std::mutex connectionsMutex_;
  std::unique_ptr<Runner> base_;
  std::array<Connection, 2> connections_;  // by qvlEventSource
  std::atomic<bool> completedFired_{false};
  std::atomic<bool> errorFired_{false};
  // The engine reported an error; its completion follows when it ends the run.
  std::atomic<bool> engineFailed_{false};
  // Terminate was called during the run, and the run's first error was the stop.
  std::atomic<bool> stopAsked_{false};
  std::atomic<bool> stopReported_{false};
  std::mutex runMutex_;
  std::condition_variable runEnded_;
  bool runActive_ = false;  // from Process to its completion
};
