// The readers' window on the input file: bytes read in before they are
// read, and the reading error for a file that can no longer give them.
#include "compat/text/path_text.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"

void trdCLDATAReaderBase::BeginBytes(std::string_view file) {
  start = cursor = file.data();
  readingRecords_ = false;
  end = file.data() + file.size();
  fileSize = file.size();
  const bool windowed = (input_ != nullptr) && input_->IsOpen() && input_->Bytes().data() == file.data();
  windowBegin_ = windowed ? start + input_->WindowBegin() : start;
  windowEnd_ = windowed ? start + input_->WindowEnd() : end;
}

void trdCLDATAReaderBase::FillWindow(const char* position, std::size_t length) {
  if ((input_ == nullptr) || input_->Bytes().data() != start) {
    windowBegin_ = start;
    windowEnd_ = end;
    return;
  }
  // Every read of the file looks at the stop: a walk over a long input
  // (gigabytes of one byte in a sparse file) ends when asked.
  output_.CheckTerminate();
  if (!input_->Ensure(static_cast<std::size_t>(position - start), length)) FailInput();
  windowBegin_ = start + input_->WindowBegin();
  windowEnd_ = start + input_->WindowEnd();
}

void trdCLDATAReaderBase::FillWindowBefore(const char* position) {
  if ((input_ == nullptr) || input_->Bytes().data() != start) {
    windowBegin_ = start;
    windowEnd_ = end;
    return;
  }
  output_.CheckTerminate();
  // A whole read's worth behind: a walk backwards reads each byte once.
  if (!input_->EnsureBefore(static_cast<std::size_t>(position - start))) FailInput();
  windowBegin_ = start + input_->WindowBegin();
  windowEnd_ = start + input_->WindowEnd();
}

void trdCLDATAReaderBase::FailIfInputChanged() {
  if ((input_ == nullptr) || input_->Bytes().data() != start || input_->UnchangedSinceOpen()) return;
  const std::u16string name = qvtext::PathForMessage(qvtext::PathToUtf16(input_->Path().native()));
  output_.Error(1, trdMessages::kInputChanged, trdMessages::kInputChangedText, name.c_str());
  throw utlReportedError();
}

void trdCLDATAReaderBase::FailInput() {
  const std::u16string name = qvtext::PathForMessage(qvtext::PathToUtf16(input_->Path().native()));
  if (input_->GetFailure() == qvfile::WindowedFile::Failure::kReadError)
    output_.Error(1, trdMessages::kInputUnreadable, trdMessages::kInputUnreadableText, name.c_str(),
                  utlInfoOutput::SystemErrorText(input_->SystemError()).c_str());
  else
    output_.Error(1, trdMessages::kInputShortened, trdMessages::kInputShortenedText, name.c_str());
  throw utlReportedError();
}
