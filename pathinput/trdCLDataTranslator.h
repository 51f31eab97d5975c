#pragma once
// The CLDATA translator object: it owns both readers, the three writers, the
// record map and the message output, maps the input file for a run, and runs
// it on the caller's thread or, for the streaming pass, on a worker thread.
//
// One run at a time: a call that starts a run waits for a run on the worker
// thread to end first, and a call made from inside a run (an event handler)
// is refused. Terminate and Break never wait.
#include <atomic>
#include <cstdint>

#include "compat/file/windowed_file.h"
#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/worker.h"
#include "engine/foundation/util/utlVersion.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"
#include "pathinput/ItrdCLDataTranslator.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdRecordMap.h"
#include "pathinput/trdStreamWriter.h"
#include "pathinput/trdTranslatorOutput.h"
#include "pathinput/trdXMLWriterDOM.h"
#include "pathinput/trdXMLWriterSAXplusDOMHybrid.h"

class trdCLDataTranslator final : public qvcom::DispatchObject<trdCLDataTranslator, ItrdCLDataTranslator,
                                                               qvcom::IConnectionPointContainer, qvcom::IEventInfo> {
 public:
  trdCLDataTranslator();
  ~trdCLDataTranslator() override = default;

  // ItrdCLDataTranslator
  qvcom::HRESULT get_LastMsgText(qvcom::Bstr* text) override;
  qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) override;
  qvcom::HRESULT get_Version(qvcom::Bstr* version) override;
  qvcom::HRESULT ReadCLDATA(qvcom::Bstr file, std::int32_t outputMode, qvcom::IUnknown* engine) override;
  qvcom::HRESULT ReadCLDATA2XML(qvcom::Bstr file, qvcom::IUnknown** document) override;
  qvcom::HRESULT GetModulePath(qvcom::Bstr* path) override;
  qvcom::HRESULT Terminate() override;
  qvcom::HRESULT Break() override;
  qvcom::HRESULT put_Threading(std::int32_t threading) override;
  qvcom::HRESULT put_InputLinkFollowed(std::int32_t followed) override;

  // IConnectionPointContainer: the one connection point, for the events.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  // IEventInfo: the events' names, for pages that connect to them by name.
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override {
    static const qvcom::TypeInfo info{
        {{u"OnProgress", ItrdCLDataTranslatorEvents::kOnProgress, qvcom::DISPATCH_METHOD},
         {u"OnCompleted", ItrdCLDataTranslatorEvents::kOnCompleted, qvcom::DISPATCH_METHOD},
         {u"OnError", ItrdCLDataTranslatorEvents::kOnError, qvcom::DISPATCH_METHOD},
         {u"OnMessage", ItrdCLDataTranslatorEvents::kOnMessage, qvcom::DISPATCH_METHOD}}};
    *eventInterface = ItrdCLDataTranslatorEvents::iid;
    *members = &info;
    return qvcom::S_OK;
  }

  static const qvcom::DispatchTable<trdCLDataTranslator>& DispatchMembers();

  // Waits up to `timeoutMs` (negative: forever) for a run on the worker
  // thread; true when none runs.
  bool WaitForRun(long timeoutMs) { return worker_.Wait(timeoutMs); }

 private:
  // Claims the object for a method that runs or changes a run's state;
  // false from inside a run.
  bool BeginMethod();
  void EndMethod() { busy_ = false; }
  // After a stop thrown out of a method's steps.
  void FailMethod();

  void UseWriter(trdXMLWriterBase& writer);
  void UseStreamWriter();
  void OpenInputFile(const qvcom::Bstr& file);
  void CloseInputFile() { input_.Close(); }
  // After a reading failed: an input written meanwhile is told as changed,
  // in place of what was read from part of it. True when it was.
  bool TellChangedInputInstead();
  // One pass over the input file into the current writer; a stop is
  // reported, fired and leaves the run failed.
  void ReadInputFile(bool resetStopRequest);
  // A pass, its completion event, and the clean-up after it.
  void RunTranslation(bool resetStopRequest);
  // RunTranslation here, or on the worker thread with Threading on.
  void StartTranslation();
  // Empties the named values and resets the reader data of both readers.
  void ResetReaders();

  qvcom::SinkList events_{ItrdCLDataTranslatorEvents::iid};
  trdTranslatorOutput output_{events_};
  trdRecordMap recordMap_;
  trdXMLWriterDOM documentWriter_;
  trdStreamWriter streamWriter_;
  trdXMLWriterSAXplusDOMHybrid hybridWriter_{documentWriter_};
  trdCLDATAReaderAscii asciiReader_{output_};
  trdCLDATAReaderBin binaryReader_{output_};
  const trdCLDATAReaderBase* activeReader_ = nullptr;
  utlVersion version_;
  qvfile::WindowedFile input_;
  std::int32_t outputMode_ = 0;
  qvcom::ComPtr<IQVLEngineProcessing> engine_;
  // The run streams into engine_: a stop ends the engine's run too.
  bool runFeedsEngine_ = false;
  std::int32_t threading_ = 0;
  bool inputLinkFollowed_ = true;
  std::atomic<bool> busy_{false};
  // Last: a run on it ends before anything else is taken down.
  qvcom::WorkerThread worker_;
};
