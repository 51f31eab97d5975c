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
// events reach the console through qvlEventHandler. The automation object
// derives its own form, with its hooks and event connections in place of
// the console's.
#include <atomic>
#include <cstdint>
#include <string>

#include <optional>

#include "batch/IQuorvelProcessorCallback.h"
#include "batch/qvlEventHandler.h"
#include "batch/qvlFileIdentity.h"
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
  // True (the default): a symbolic link at the source's name is followed,
  // as the user's own naming. False for a name a folder listing gave: the
  // run then reads it only as the regular file it was listed as, and a link
  // put there since fails the run.
  void SetSourceLinkFollowed(bool followed) { sourceLinkFollowed_ = followed; }
  // A program model given as a document object in place of a source file.
  qvcom::HRESULT SetSourceDocument(qvcom::IUnknown* document);
  qvcom::HRESULT SetDeltaWorkplaneFile(std::u16string_view path);
  qvcom::HRESULT SetDeltaWorkplaneDocument(qvcom::IDispatch* document);

  // One run with `requestedAccess` (0 full, 1 simplified, 3 none; the option
  // file may need more). `callback`, when given, replaces the client callback
  // (an object without IQuorvelProcessorCallback leaves none). `result`
  // (optional) receives the stored error code: 0, or negative after an error.
  qvcom::HRESULT Process(std::int32_t requestedAccess, qvcom::IUnknown* callback = nullptr,
                         std::int32_t* result = nullptr);

  // Asks the engine and the translator to stop the run; callable from any
  // thread, before or while Process runs. The request holds for the rest of
  // this object's runs: the engine's set-up for a run (its option file)
  // would otherwise clear a request that came before it.
  void Break();

  // Brings the option file up to date through the interface scripts and
  // hands it to the engine; `neededAccess` receives the access the option
  // file needs. kUpdateFailure after any failure.
  qvcom::HRESULT LoadOptionFile(std::int32_t* neededAccess);
  static constexpr qvcom::HRESULT kUpdateFailure = qvcom::MakeResult(0x80040003u);

  // <program folder>/../../lib/locale/LC_MESSAGES: where the translations lie.
  std::u16string GetCatalogueFolder() const;
  const std::u16string& ProgramFolder() const { return programFolder_; }
  const std::u16string& OptionFilePath() const { return optionFile_; }
  const std::u16string& SourceFilePath() const { return source_; }
  const std::u16string& OutputPath() const { return output_; }
  // The output path, or the one a run derives when none is set.
  std::u16string OutputPathOfRun() const;
  // True when the output, or its ".err" name, is one of the run's inputs
  // (the run is then refused).
  bool OutputIsAnInput() const { return InputAtOutput() != nullptr; }
  const std::u16string& VersionText() const { return version_; }
  // Nonzero: the engine and the translator run on worker threads of their own.
  std::int32_t Threading() const { return threading_; }
  void SetThreading(std::int32_t threading) { threading_ = threading; }
  // The engine's processing mode of each run: "normal" (an NC program), or
  // "debug" (the engine's debug listing); false for any other word.
  const std::u16string& ProcessingMode() const { return processingMode_; }
  bool SetProcessingMode(std::u16string_view mode);

  // Error hook: prints the text on the console.
  void fire_on_error(std::int32_t code, const utlBstring& text) override;
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_progress(std::uint32_t, std::uint32_t) override {}
  void fire_on_completed(std::uint32_t, std::uint32_t, std::uint32_t) override {}
  void FillMessageTable() override;

 protected:
  // Connects the event receiver of the run to the engine's or the
  // translator's events, and ends that connection.
  virtual qvcom::HRESULT AdviseEvents(qvlEventSource source);
  virtual qvcom::HRESULT UnadviseEvents(qvlEventSource source);
  // Stores `text` as the last message and publishes it with the stored code.
  void SetComErrorInfo(const utlBstring& text);
  qvcom::IDispatch* Engine() const { return engine_.Get(); }
  qvcom::IDispatch* Translator() const { return translator_.Get(); }
  IQuorvelProcessorCallback* Callback() const { return callback_.Get(); }

  // Written by the event threads too.
  std::atomic<std::int32_t> total_{0};
  std::atomic<std::int32_t> step_{0};
  std::atomic<std::int32_t> stage_{0};     // 0 translator, 1 engine reports
  std::atomic<bool> engineDriven_{false};  // the engine's progress counts

 private:
  enum FailureCode {
    kFailConnect = 0,
    kFailSourceModel = 1,
    kFailOptionFile = 3,
    kFailRun = 4,
    kFailRefused = 5,  // refused before anything was opened; the reason is shown
  };
  // The code of "The source file cannot be read" when no component reported
  // one: -(E_FAIL & 0x3FF), as a refused delta workplane gives.
  static constexpr std::int32_t kSourceUnreadableCode = -5;
  // The option file's parse error: -(kUpdateFailure & 0x3FF).
  static constexpr std::int32_t kOptionFileUnreadableCode = -3;
  // "The input file ... changed while it was read", the CLDATA reader's number.
  static constexpr std::int32_t kInputChangedCode = 433;
  // A run refused because its output would replace one of its own inputs.
  static constexpr std::int32_t kOutputIsInputCode = -5;

  void CreateComponents();
  qvcom::HRESULT PrepareSourceModel(std::u16string_view extension);
  void UnadviseAll();
  // An error this object finds itself, filed with `code` unless a component
  // reported first, then handed to the error hook.
  void ReportOwnError(std::int32_t code, const utlBstring& text);
  // The engine's last message text.
  utlBstring EngineMessage() const;
  qvcom::HRESULT Fail(FailureCode code, std::int32_t* result);
  qvcom::HRESULT ReportDeltaWorkplaneFailure(qvcom::HRESULT hr);
  // The same with a text of this object's own.
  qvcom::HRESULT ReportDeltaWorkplaneFailure(qvcom::HRESULT hr, const utlBstring& text);
  void SetEngineParameters();
  // An input of the job: the member holding its path, and the refusal of an
  // output that is that file.
  struct InputFile {
    std::u16string qvlQuorvelProcessorBase::*path;
    const char16_t* refusal;
  };
  // The input, the option file or the delta-workplane file that the output
  // names, by any path or link; null when none.
  const InputFile* InputAtOutput() const;
  // The input that `path` names (the output, or with `marked` the name of
  // a failed run's file); null when none.
  const InputFile* InputAt(std::u16string_view path, bool marked) const;
  // Refuses (reported) an output that is one of the inputs.
  bool RefuseOutputThatIsAnInput();
  // Refuses (reported) an option file or input file that cannot be opened or
  // is no regular file, before anything is read.
  bool RefuseUnreadableInputs();
  qvfile::LinkAtName SourceLinkAtName() const {
    return sourceLinkFollowed_ ? qvfile::LinkAtName::kFollowed : qvfile::LinkAtName::kRefused;
  }
  // "<format> %1: %2" with the file and the reason ReadingError gave.
  utlBstring UnreadableText(const char16_t* format, std::u16string_view path, int error);
  // Reports that the file at `path`, read in full since `before` was taken,
  // has changed meanwhile (`format` names its kind); false when it has not.
  bool ReportIfChanged(const char16_t* format, std::u16string_view path, const std::optional<qvlFileIdentity>& before,
                       std::int32_t code);

  std::u16string processingMode_ = u"normal";
  std::u16string optionFile_;
  std::u16string source_;
  std::u16string output_;
  std::u16string deltaWorkplaneFile_;  // the last one given, read already
  std::u16string programFolder_;
  std::u16string version_;
  qvcom::ComPtr<qvcom::IUnknown> sourceDocument_;

  qvcom::ComPtr<qvcom::IDispatch> engine_;
  qvcom::ComPtr<ILocaleManager> locale_;
  qvcom::ComPtr<qvcom::IDispatch> transformer_;
  qvcom::ComPtr<qvcom::IDispatch> translator_;
  qvxml::Document optionDocument_;
  qvcom::ComPtr<qvlEventHandler> eventHandler_;
  qvcom::ComPtr<IQuorvelProcessorCallback> callback_;

  bool sourceLinkFollowed_ = true;
  std::atomic<std::int32_t> threading_{0};
  std::atomic<bool> breakRequested_{false};
  // The input as the run found it: a reading that failed on a file changed
  // since is told as that change alone.
  std::optional<qvlFileIdentity> sourceAtStart_;
  // The run's failure has been shown already (by this object, or by the
  // engine's own error event): nothing is added to it.
  bool failureShown_ = false;
};
