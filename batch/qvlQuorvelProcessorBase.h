#pragma once
// Drives post-processor runs without a window. It creates and links the
// engine, the multi-axis transformer, the CLDATA translator and the locale
// manager, holds the paths of one job, and each Process brings the option
// file up to date through the interface scripts, hands it to the engine,
// chooses how much of the program model the engine may see, and sends the
// input either as a program-model document or as CLDATA records streamed
// through the translator into the engine.
//
// The components are driven by name, as any client of theirs would; their
// events reach the console through qvlEventHandler.
#include <atomic>
#include <cstdint>
#include <string>

#include "batch/qvlEventHandler.h"
#include "compat/object/dispatch.h"
#include "compat/xml/document.h"
#include "engine/foundation/util/utlInfoOutput.h"

class qvlQuorvelProcessorBase : public utlInfoOutput {
 public:
  // Creates and links the components. A component that cannot be created
  // stays null; the first step of a run that needs it fails the run.
  // `programPath`: the program file whose installation holds the scripts and
  // translations (<root>/sys/exec/<program>); the running program's when empty.
  explicit qvlQuorvelProcessorBase(std::string programPath = {});
  ~qvlQuorvelProcessorBase() override;

  // Paths are taken as full paths against the current directory.
  qvcom::HRESULT SetOptionFilePath(std::u16string_view path);
  qvcom::HRESULT SetSourceFilePath(std::u16string_view path);  // drops a held source document
  qvcom::HRESULT SetOutputFilePath(std::u16string_view path);
  // A program model given as a document object in place of a source file.
  qvcom::HRESULT SetSourceDocument(qvcom::IUnknown* document);
  qvcom::HRESULT SetDeltaWorkplaneFile(std::u16string_view path);
  qvcom::HRESULT SetDeltaWorkplaneDocument(qvcom::IDispatch* document);

  // One run with `requestedAccess` (0 full, 1 simplified, 3 none; the option
  // file may need more). `result` (optional) receives the stored error code:
  // 0, or negative after an error.
  qvcom::HRESULT Process(std::int32_t requestedAccess, std::int32_t* result = nullptr);

  // Asks the engine and the translator to stop the run; callable from any
  // thread while Process runs.
  void Break();

  // Brings the option file up to date through the interface scripts and
  // hands it to the engine; `neededAccess` receives the access the option
  // file needs. kUpdateFailure after any failure.
  qvcom::HRESULT LoadOptionFile(std::int32_t* neededAccess);
  static constexpr qvcom::HRESULT kUpdateFailure = qvcom::MakeResult(0x80040003u);

  // <program folder>/../../lib/locale/LC_MESSAGES: where the translations lie.
  std::u16string GetCatalogueFolder() const;
  const std::u16string& ProgramFolder() const { return programFolder_; }
  const std::u16string& OutputPath() const { return output_; }

  // Error hook: prints the text on the console.
  void fire_on_error(std::int32_t code, const utlBstring& text) override;
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_progress(std::uint32_t, std::uint32_t) override {}
  void fire_on_completed(std::uint32_t, std::uint32_t, std::uint32_t) override {}
  void FillMessageTable() override;

 private:
  enum FailureCode { kFailConnect = 0, kFailSourceModel = 1, kFailOptionFile = 3, kFailRun = 4 };

  void CreateComponents();
  qvcom::HRESULT PrepareSourceModel(std::u16string_view extension);
  qvcom::HRESULT AdviseEvents(qvlEventSource source);
  qvcom::HRESULT UnadviseEvents();
  qvcom::HRESULT Fail(FailureCode code, std::int32_t* result);
  qvcom::HRESULT ReportDeltaWorkplaneFailure(qvcom::HRESULT hr);
  void SetComErrorInfo(const utlBstring& text);
  void SetEngineParameters();

  std::u16string optionFile_;
  std::u16string source_;
  std::u16string output_;
  std::u16string programFolder_;
  std::u16string version_;
  qvcom::ComPtr<qvcom::IUnknown> sourceDocument_;

  qvcom::ComPtr<qvcom::IDispatch> engine_;
  qvcom::ComPtr<ILocaleManager> locale_;
  qvcom::ComPtr<qvcom::IDispatch> transformer_;
  qvcom::ComPtr<qvcom::IDispatch> translator_;
  qvxml::Document optionDocument_;
  qvcom::ComPtr<qvlEventHandler> eventHandler_;

  std::int32_t threading_ = 0;
  std::atomic<std::int32_t> total_{0};
  std::atomic<std::int32_t> step_{0};
  std::atomic<std::int32_t> stage_{0};
  std::atomic<bool> engineDriven_{false};
};
