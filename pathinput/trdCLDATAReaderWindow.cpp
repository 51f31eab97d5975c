// The readers' window on the input file: bytes read in before they are
// read, and the reading error for a file that can no longer give them.
#include "pathinput/trdCLDATAReaderBase.h"
#include "pathinput/trdMessages.h"

namespace {

// How far back the byte before a position brings the window (the ASCII
// record count reads the last record backwards).
constexpr std::size_t kReadBehind = std::size_t{64} << 10;

}  // namespace

void trdCLDATAReaderBase::BeginBytes(std::string_view file) {
  start = cursor = file.data();
  end = file.data() + file.size();
  fileSize = file.size();
  const bool windowed = input_ && input_->IsOpen() && input_->Bytes().data() == file.data();
  windowBegin_ = windowed ? start + input_->WindowBegin() : start;
  windowEnd_ = windowed ? start + input_->WindowEnd() : end;
}

void trdCLDATAReaderBase::FillWindow(const char* position, std::size_t length) {
  if (!input_ || input_->Bytes().data() != start) {
    windowBegin_ = start;
    windowEnd_ = end;
    return;
  }
  if (!input_->Ensure(static_cast<std::size_t>(position - start), length)) FailInput();
  windowBegin_ = start + input_->WindowBegin();
  windowEnd_ = start + input_->WindowEnd();
}

void trdCLDATAReaderBase::FillWindowBefore(const char* position) {
  const auto offset = static_cast<std::size_t>(position - start);
  const std::size_t from = offset > kReadBehind ? offset - kReadBehind : 0;
  FillWindow(start + from, offset - from);
}

void trdCLDATAReaderBase::FailInput() {
  const std::u16string name = input_->Path().u16string();
  if (input_->GetFailure() == qvfile::WindowedFile::Failure::kReadError)
    output_.Error(1, trdMessages::kInputUnreadable, trdMessages::kInputUnreadableText, name.c_str(),
                  utlInfoOutput::SystemErrorText(input_->SystemError()).c_str());
  else
    output_.Error(1, trdMessages::kInputShortened, trdMessages::kInputShortenedText, name.c_str());
  throw 0;
}
