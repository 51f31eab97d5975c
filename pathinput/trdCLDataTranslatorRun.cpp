// The translator's runs: opening the input, the passes over it into the
// chosen writer, the worker thread, and what a stop leaves behind.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "compat/text/path_text.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdCLDataTranslator.h"
#include "pathinput/trdMessages.h"

namespace {

using qvcom::HRESULT;

constexpr int kInternalError = 1;
constexpr int kProcessingStarted = 1;
constexpr int kUnknownFormat = 416;
constexpr int kEmptyFile = 417;
constexpr int kCannotOpenInput = 430;
constexpr char16_t kNotRegularFile[] = u"it is not a regular file";
constexpr char16_t kLinkNotFollowed[] = u"it is a symbolic link, which is not followed";
constexpr char16_t kNoFileName[] = u"no file can have that name";

std::uint32_t ClampToUnsigned(std::int64_t value) {
  if (value < 0) return 0;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

bool StreamsIntoEngine(std::int32_t mode) {
  return mode == ItrdCLDataTranslator::kOutputNone || mode == ItrdCLDataTranslator::kOutputSimplified;
}

}  // namespace

void trdCLDataTranslator::UseWriter(trdXMLWriterBase& writer) {
  asciiReader_.SetWriter(&writer);
  binaryReader_.SetWriter(&writer);
}

void trdCLDataTranslator::UseStreamWriter() {
  streamWriter_.SetEngine(engine_.Get());
  streamWriter_.SetMessages(&output_);
  UseWriter(streamWriter_);
  streamWriter_.Reset();
}

void trdCLDataTranslator::ResetReaders() {
  for (trdCLDATAReaderBase* reader :
       {static_cast<trdCLDATAReaderBase*>(&asciiReader_), static_cast<trdCLDATAReaderBase*>(&binaryReader_)}) {
    reader->ClearNamedValues();
    reader->Reset();
  }
}

void trdCLDataTranslator::OpenInputFile(const qvcom::Bstr& file) {
  // The name as given, byte for byte: a name that is no text is never
  // opened as another that the text resembles.
  const std::u16string shown = qvtext::PathForMessage(file.View());
  const std::optional<std::string> path = qvtext::PathToBytes(file.View());
  const auto refuse = [&](const char16_t* why) {
    const utlBstring reason = output_.FormatLocalized(why);  // a copy: Error reuses the buffer
    output_.Error(1, kCannotOpenInput, u"Cannot open the input file %1: %2", shown.c_str(), reason.c_str());
    throw utlReportedError();
  };
  if (!path) refuse(kNoFileName);
  const qvfile::LinkAtName link = inputLinkFollowed_ ? qvfile::LinkAtName::kFollowed : qvfile::LinkAtName::kRefused;
  int cannotOpen = 0;
  switch (input_.Open(*path, link)) {
    case qvfile::WindowedFile::Status::kOpen: return;
    case qvfile::WindowedFile::Status::kCannotOpen:
      cannotOpen = input_.SystemError();
      if (cannotOpen == ELOOP && !inputLinkFollowed_) refuse(kLinkNotFollowed);
      break;
    case qvfile::WindowedFile::Status::kNotRegularFile:
      // A FIFO, a device or a file of /proc: never read, whatever it gives.
      refuse(kNotRegularFile);
      break;
    default: {
      // A folder opens but has no bytes: it is no input, not an empty one.
      std::error_code ec;
      if (std::filesystem::is_directory(*path, ec)) cannotOpen = EISDIR;
      break;
    }
  }
  // The user sees which file, and why.
  if (cannotOpen != 0)
    output_.Error(1, kCannotOpenInput, u"Cannot open the input file %1: %2", shown.c_str(),
                  utlInfoOutput::SystemErrorText(cannotOpen).c_str());
  else
    output_.Error(1, kEmptyFile, u"File is empty");
  // Empty for the instant it was being written again.
  TellChangedInputInstead();
  throw utlReportedError();
}

bool trdCLDataTranslator::TellChangedInputInstead() {
  // Errors that already say what became of the file stay.
  switch (std::abs(output_.GetStoredCode()) & 0x3FF) {
    case trdMessages::kInputShortened:
    case trdMessages::kInputUnreadable:
    case trdMessages::kInputChanged: return false;
    default: break;
  }
  if (!input_.ChangedOnAWatch()) return false;
  output_.TakeStored();
  output_.SetMessageCategory(utlInfoOutput::kCldataReadingError);
  const std::u16string name = qvtext::PathForMessage(qvtext::PathToUtf16(input_.Path().native()));
  output_.Error(1, trdMessages::kInputChanged, trdMessages::kInputChangedText, name.c_str());
  return true;
}

void trdCLDataTranslator::ReadInputFile(bool resetStopRequest) {
  if (resetStopRequest) output_.ResetStopRequest();
  const std::string_view bytes = input_.Bytes();
  try {
    // The first byte tells the encoding; it too is read through the window.
    const char first = bytes.empty() ? '\0' : asciiReader_.FirstByte(bytes);
    if (first == 'K') {
      activeReader_ = &binaryReader_;
      binaryReader_.ReadFile(bytes);
    } else if (first == ';') {
      activeReader_ = &asciiReader_;
      asciiReader_.ReadFile(bytes);
    } else {
      output_.Error(1, kUnknownFormat, u"Unknown file format");
      throw utlReportedError();
    }
  } catch (const utlReportedError& stop) {
    // A stop asked for, or the engine's own, is no fault of the file.
    if (output_.stopSeen == 0 && stop.FiledBy() != trdStreamWriter::kEngineStopped) TellChangedInputInstead();
    CloseInputFile();
    output_.FireReportedError();
    // An engine that asked to stop has reported for itself.
    if (stop.FiledBy() != trdStreamWriter::kEngineStopped) output_.ReportUnexpectedErrorOnce();
    // The engine's run ends as a failed one: no output that looks complete.
    if (runFeedsEngine_) engine_->AbortProcessing();
    output_.MarkRunFailed();
  }
}

void trdCLDataTranslator::RunTranslation(bool resetStopRequest) {
  activeReader_ = nullptr;
  ReadInputFile(resetStopRequest);
  const std::int64_t total = activeReader_ ? activeReader_->totalRecords : 0;
  const std::int64_t position = activeReader_ ? activeReader_->sequenceNumber : 0;
  output_.fire_on_completed(ClampToUnsigned(output_.pass * total + position),
                            ClampToUnsigned(total * (output_.pass + 1)), 0);
  // No stored value outlives a run, whatever its end.
  ResetReaders();
  CloseInputFile();
}

void trdCLDataTranslator::StartTranslation() {
  if (threading_ == 0) {
    RunTranslation(true);
    return;
  }
  // Reset here, so that a stop asked as soon as this call returns holds.
  output_.ResetStopRequest();
  const qvcom::ComPtr<trdCLDataTranslator> self(this);
  const HRESULT started = worker_.Start([self] {
    self->RunTranslation(false);
    self->EndMethod();
  });
  if (qvcom::Failed(started)) {
    output_.Error(1, kInternalError, u"Internal error: %1", u"no thread for the run");
    throw utlReportedError();
  }
}

HRESULT trdCLDataTranslator::ReadCLDATA(qvcom::Bstr file, std::int32_t outputMode, qvcom::IUnknown* engine) {
  if (!BeginMethod()) return qvcom::E_UNEXPECTED;
  engine_ = qvcom::QueryAs<IQVLEngineProcessing>(engine);
  outputMode_ = outputMode;
  output_.SetStopIsMessage(StreamsIntoEngine(outputMode));
  runFeedsEngine_ = false;
  output_.Clear();
  output_.SetMessageCategory(utlInfoOutput::kAssertion);
  bool handedToWorker = false;
  try {
    const utlBstring access = outputMode == kOutputNone         ? output_.FormatLocalized(u"none")
                              : outputMode == kOutputSimplified ? output_.FormatLocalized(u"simplified")
                                                                : utlBstring();
    output_.Message(utlInfoOutput::kInformationKind, kProcessingStarted, u"Processing started (XML access: %1)",
                    access.c_str());
    if (StreamsIntoEngine(outputMode) && !engine_) {
      output_.Error(1, kInternalError, u"Internal error: %1", u"no engine to stream the program into");
      throw utlReportedError();
    }
    OpenInputFile(file);
    output_.SetMessageCategory(utlInfoOutput::kCldataReadingError);
    if (outputMode == kOutputNone) {
      runFeedsEngine_ = true;
      UseStreamWriter();
      StartTranslation();
      handedToWorker = threading_ != 0;
    } else if (outputMode == kOutputSimplified) {
      runFeedsEngine_ = true;
      output_.twoPass = true;
      UseWriter(hybridWriter_);
      hybridWriter_.Reset();
      activeReader_ = nullptr;
      ReadInputFile(true);
      ResetReaders();
      if (output_.RunResult() == qvcom::S_OK) {
        output_.pass = 1;
        const auto model = qvxml::MakeDocumentObject(documentWriter_.GetDocument());
        if (engine_->SetXmlModel(model.Get()) != qvcom::S_OK) {
          CloseInputFile();
          engine_->AbortProcessing();
          output_.MarkRunFailed();
        } else {
          UseStreamWriter();
          StartTranslation();
          handedToWorker = threading_ != 0;
        }
      }
    } else {
      CloseInputFile();
    }
  } catch (const utlReportedError&) {
    CloseInputFile();
    FailMethod();
  }
  // A run handed to the worker has started well; its outcome comes as events.
  if (handedToWorker) return qvcom::S_OK;
  EndMethod();
  return output_.RunResult();
}

HRESULT trdCLDataTranslator::ReadCLDATA2XML(qvcom::Bstr file, qvcom::IUnknown** document) {
  if (!document) return qvcom::E_POINTER;
  *document = nullptr;
  if (!BeginMethod()) return qvcom::E_UNEXPECTED;
  runFeedsEngine_ = false;
  output_.Clear();
  output_.SetMessageCategory(utlInfoOutput::kAssertion);
  try {
    UseWriter(documentWriter_);
    documentWriter_.Reset();
    OpenInputFile(file);
    output_.SetMessageCategory(utlInfoOutput::kCldataReadingError);
    RunTranslation(true);
    // Also after a reading error: the document holds what was read.
    *document = qvxml::MakeDocumentObject(documentWriter_.GetDocument()).Detach();
  } catch (const utlReportedError&) {
    CloseInputFile();
    FailMethod();
  }
  EndMethod();
  return output_.RunResult();
}
