#include "engine/processing/output/corOutputWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/real_text.h"
#include "compat/text/unicode.h"
#include "engine/foundation/formats/UnescapeText.h"
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/output/corBlockRunner.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

namespace {

constexpr std::u16string_view kHtmlHead = u"<html><head><style></style></head><body>";
constexpr std::u16string_view kHtmlTail = u"</body></html>";
constexpr std::u16string_view kListingLineEnd = u"\r\n ";

// Room for the buffer after a reset and for each block text.
constexpr std::size_t kReservedText = 2048;
constexpr std::size_t kReservedCommandText = 256;

// The factors are the exact doubles 25.4 and 0.03937; the second is not the
// reciprocal of the first, and NC files compared from run to run rely on it.
// "Cannot open the output file %1: %2": the file's name and the system's reason.
constexpr int kCannotOpenOutput = 126;
// "Cannot write the output file %1: %2": a full disk, a failing device.
constexpr int kCannotWriteOutput = 143;

constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Removes a line end (CR LF, or a CR alone) at `position`.
void EraseLineEndAt(utlBstring& text, std::size_t position) {
  if (position >= text.size() || text[position] != u'\r') return;
  const bool lineFeed = position + 1 < text.size() && text[position + 1] == u'\n';
  text.erase(position, lineFeed ? 2 : 1);
}

void ReplaceAll(utlBstring& text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != utlBstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The name's bytes as given (qvtext::PathToUtf16); empty when no file can
// have that name, which Open refuses.
std::filesystem::path FilePath(const utlBstring& name) {
  return std::filesystem::path(qvtext::PathToBytes(name).value_or(std::string()));
}

std::u16string Shown(const utlBstring& name) { return qvtext::PathForMessage(name); }

// Whether the text holds a backslash, the start of every escape. Every NC
// line is asked: four units are compared at a time, as the lanes of one
// word (a lane that equals the backslash becomes zero, and the borrow of
// subtracting one from it sets its top bit), and two words per step.
bool HasBackslash(const utlBstring& text) {
  constexpr std::uint64_t kLaneOnes = 0x0001000100010001u;
  constexpr std::uint64_t kLaneTops = 0x8000800080008000u;
  constexpr std::uint64_t kBackslashes = kLaneOnes * u'\\';
  const auto marked = [&](const char16_t* units) {
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    const std::uint64_t lanes = word ^ kBackslashes;
    return (lanes - kLaneOnes) & ~lanes & kLaneTops;
  };
  const char16_t* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8)
    if ((marked(at) | marked(at + 4)) != 0u) return true;
  if (left >= 4) {
    if (marked(at) != 0u) return true;
    at += 4;
    left -= 4;
  }
  for (; left > 0; ++at, --left)
    if (*at == u'\\') return true;
  return false;
}

}  // namespace

corOutputWriter::corOutputWriter(utlSafePointer<corRegisterLookup> registers, utlSafePointer<corBlockRunner> blocks,
                                 utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> info)
    : registers_(registers), blocks_(blocks), shared_(shared), info_(info) {
  commandText_.reserve(kReservedCommandText);
  Reset();
}

corOutputWriter::~corOutputWriter() { DiscardUnfinishedFile(); }

void corOutputWriter::Reset() {
  DiscardUnfinishedFile();
  // A preview run may have grown the buffer to the whole program: give it back.
  utlBstring().swap(text_);
  text_.reserve(kReservedText);
  unitConversion_ = kNoConversion;
  startLength_ = 0;
  atFileStart_ = 1;
  writeFailed_ = false;
  wholeNotNamed_ = false;
}

corProcessingMode corOutputWriter::ProcessingMode() const { return shared_->ProcessingMode; }

void corOutputWriter::RunBlock(const utlBstring& id, corBlockBase* found, utlBstring& text, int wrap, int advanced) {
  if (found) blocks_->RunFoundBlock(*found, id, text, wrap, advanced);
  else
    blocks_->RunBlock(id, text, wrap, advanced);
}

int corOutputWriter::BlockTextOf(const utlBstring& id, corBlockBase* found, utlBstring& out, int advanced) {
  // A copy: the block may change what the caller's id refers to.
  utlBstring blockId = id;
  if (blockId.empty() && info_->NestingDepth() > 0) {
    blockId = info_->TopCommand();
    found = nullptr;  // found for the empty id, not for this one
  }
  if (ProcessingMode() == corProcessingMode::kDebug) BlockTextDebugOf(blockId, found, out, advanced);
  else
    RunBlock(blockId, found, out, 0, advanced);
  return 1;
}

void corOutputWriter::BlockTextDebugOf(const utlBstring& id, corBlockBase* found, utlBstring& out, int advanced) {
  utlBstring text;
  RunBlock(id, found, text, 1, advanced);
  if (text.empty()) return;
  // Inside another block the text becomes part of that block's division,
  // which is indented as a whole.
  if (info_->NestingDepth() == 0) ReplaceAll(text, u"\r\n", kListingLineEnd);
  out += text;
}

void corOutputWriter::DropLeadingLineEnd(utlBstring& text) const {
  if (ProcessingMode() != corProcessingMode::kDebug) {
    EraseLineEndAt(text, 0);
    return;
  }
  // The first line of the listing is indented like the others.
  const std::size_t pre = text.find(u"<pre>");
  const std::size_t at = pre == utlBstring::npos ? 4 : pre + 5;
  EraseLineEndAt(text, at);
  if (at > text.size()) return;
  if (at == text.size() || text[at] != u' ') text.insert(at, 1, u' ');
}

int corOutputWriter::WriteCommandOf(const utlBstring& code, corBlockBase* found) {
  commandText_.clear();
  // A command of the program, its block found, outside the listing: the
  // block map's own road for it.
  if (found && !code.empty() && ProcessingMode() != corProcessingMode::kDebug)
    blocks_->RunCommandBlock(*found, code, commandText_, 1);
  else
    BlockTextOf(code, found, commandText_, 1);
  // Many commands write nothing (a motion mode that stays, a feed).
  if (commandText_.empty()) return 1;
  if (atFileStart_ != 0) {
    DropLeadingLineEnd(commandText_);
    atFileStart_ = 0;
  }
  if (HasBackslash(commandText_)) {
    // In the listing an option-file text's "\x3C" is a character, not markup.
    if (ProcessingMode() == corProcessingMode::kDebug) UnescapeListingText(commandText_);
    else
      UnescapeText(commandText_);
  }
  text_ += commandText_;
  return 1;
}

void corOutputWriter::FlushWholeBlocks() {
  if (ProcessingMode() == corProcessingMode::kPreview || !file_.IsOpen()) return;
  std::size_t written = 0;
  while (text_.size() - written >= kWriteBlock) {
    std::size_t length = kWriteBlock;
    // A character of two code units is converted whole.
    if (IsHighSurrogate(text_[written + length - 1])) --length;
    const bool ok = WriteText(std::u16string_view(text_).substr(written, length));
    written += length;
    if (!ok) {
      text_.erase(0, written);
      RaiseFileError();
    }
  }
  text_.erase(0, written);
}

bool corOutputWriter::WriteText(std::u16string_view text) {
  // A file with a gap in it would look whole: after a failure it only ends.
  if (writeFailed_) return false;
  bytes_.clear();
  qvtext::AppendUtf16AsCp1252(text, bytes_);
  if (file_.Append(bytes_)) return true;
  writeFailed_ = true;
  return false;
}

void corOutputWriter::WriteBuffer() {
  const bool ok = WriteText(text_);
  text_.clear();
  if (!ok) RaiseFileError();
}

void corOutputWriter::RaiseFileError() {
  if (!file_.Reason().empty())
    info_->Error(1, kCannotOpenOutput, u"Cannot open the output file %1: %2", Shown(fileName_).c_str(),
                 FileFailureText().c_str());
  else
    info_->Error(1, kCannotWriteOutput, u"Cannot write the output file %1: %2", Shown(fileName_).c_str(),
                 FileFailureText().c_str());
  throw utlReportedError();
}

utlBstring corOutputWriter::FileFailureText() const {
  return file_.Reason().empty() ? utlInfoOutput::SystemErrorText(file_.Error()) : utlBstring::FromUtf8(file_.Reason());
}

void corOutputWriter::Warn(const char16_t* text, const char16_t* first, const char16_t* second) {
  info_->Message(utlInfoOutput::kWarningKind, 1, text, first, second);
}

void corOutputWriter::SetInputParam(const utlBstring& name, std::u16string_view value) {
  SetInputParam(*registers_->GetRegister(name), value);
}

void corOutputWriter::SetInputParam(corRegBase& reg, std::u16string_view value) {
  switch (reg.GetValueType()) {
    case qvcom::VT_EMPTY: return;  // a register nothing typed stores nothing
    case qvcom::VT_R8:
    case qvcom::VT_I4: {
      // The input's values were checked as they came (corInputCheck): a
      // text here that is no number never reached the run.
      const std::optional<double> number = qvtext::ParseDouble(value);
      if (!number) return;
      if (reg.GetValueType() == qvcom::VT_R8) SetInputNumber(reg, *number);
      else
        SetInputInteger(reg, *number);
      return;
    }
    case qvcom::VT_BSTR: reg.SetStringView(value); return;  // as SetFromTypedText, without a copy
    default: reg.SetFromTypedText(utlBstring(value)); return;
  }
}

void corOutputWriter::SetInputInteger(corRegBase& reg, double number) {
  // Whole numbers of the 32-bit range, as the input's check takes them.
  if (!(std::trunc(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())) [[unlikely]] {
    const utlBstring shown(qvtext::FormatDoubleShortestU16(number));
    info_->SetMessageCategory(utlInfoOutput::kCldataReadingError);
    info_->Error(1, kNotFiniteNumber, u"Parameter %1 takes whole numbers only, not %2", reg.GetId().c_str(),
                 shown.c_str());
    throw utlReportedError();
  }
  reg.SetLong(static_cast<std::int32_t>(number));
}

void corOutputWriter::SetInputReal(corRegBase& reg, double value) {
  if (!std::isfinite(value)) [[unlikely]]
    RefuseNotFinite(reg, value);
  // A finite number reads back from its text as itself.
  if (reg.GetValueType() == qvcom::VT_R8) return SetInputNumber(reg, value);
  SetInputRealAsText(reg, value);
}

void corOutputWriter::RefuseNotFinite(const corRegBase& reg, double value) {
  qvtext::RealTextBuffer text;
  const utlBstring shown(qvtext::RealText(value, text));
  info_->SetMessageCategory(utlInfoOutput::kCldataReadingError);
  info_->Error(1, kNotFiniteNumber, kNotFiniteNumberText, reg.GetId().c_str(), shown.c_str());
  throw utlReportedError();
}

void corOutputWriter::SetInputRealAsText(corRegBase& reg, double value) {
  qvtext::RealTextBuffer text;
  SetInputParam(reg, qvtext::RealText(value, text));
}

void corOutputWriter::SetInputNumber(corRegBase& reg, double number) {
  // NaN or an infinity from the input would reach the NC file as another
  // number, or as none: the run fails as for any field it cannot read.
  if (!std::isfinite(number)) [[unlikely]]
    RefuseNotFinite(reg, number);
  if (reg.IsLength != 0) {
    if (unitConversion_ == kInchToMillimetre) number *= kMillimetresPerInch;
    else if (unitConversion_ == kMillimetreToInch)
      number *= kInchesPerMillimetre;
  }
  reg.SetReal(number, reg.GetDecimals(), 0);
  if (reg.IsFromPointParam < 0) reg.IsFromPointParam = static_cast<signed char>(corFromPointParamKind(reg.GetId()));
  corPositioningPlanner(shared_->Positioning).FromPointGiven(reg.IsFromPointParam);
}

void corOutputWriter::Open() {
  if (ProcessingMode() == corProcessingMode::kPreview) return;
  if (fileName_.empty()) {
    info_->Error(1, 92, u"Output file isn't set.");
    throw utlReportedError();
  }
  writeFailed_ = false;
  wholeNotNamed_ = false;
  // A regular file is written beside the target and takes its place only
  // when the run succeeds: until then an earlier NC file stays as it was,
  // and a run killed midway leaves nothing that passes for a whole program.
  // What may not be replaced is refused before anything is created; a
  // character device is written directly.
  if (FilePath(fileName_).empty()) {
    info_->Error(1, kCannotOpenOutput, u"Cannot open the output file %1: %2", Shown(fileName_).c_str(),
                 u"no file can have that name");
    throw utlReportedError();
  }
  if (!file_.CreateBeside(FilePath(fileName_))) {
    // Which file, and why: a missing folder is the user's to mend.
    info_->Error(1, kCannotOpenOutput, u"Cannot open the output file %1: %2", Shown(fileName_).c_str(),
                 FileFailureText().c_str());
    throw utlReportedError();
  }
  staged_ = file_.Replacing();
  if (ProcessingMode() == corProcessingMode::kDebug) text_ = kHtmlHead;
  startLength_ = text_.size();
}

void corOutputWriter::Close() {
  if (ProcessingMode() == corProcessingMode::kPreview || !file_.IsOpen()) return;
  WriteBuffer();
  if (file_.Written() <= startLength_) {
    info_->SetMessageCategory(utlInfoOutput::kError);
    info_->Error(1, 55, u"Output is empty");
    throw utlReportedError();
  }
  if (ProcessingMode() == corProcessingMode::kDebug) {
    text_ = kHtmlTail;
    WriteBuffer();
  }
  // Only what reached the disk makes a finished file; otherwise the file
  // stays open for CloseWithErrors to mark.
  if (!file_.Sync()) RaiseFileError();
  if (staged_ && !file_.ReplaceTarget()) {
    // The file at the output path was made read-only or immutable during
    // the run: it stays, and the whole NC file goes beside it, marked.
    wholeNotNamed_ = true;
    info_->Error(1, kCannotWriteOutput, u"The NC file is written whole, but cannot replace the output file %1: %2",
                 Shown(fileName_).c_str(), FileFailureText().c_str());
    throw utlReportedError();
  }
  file_.Close();
}

void corOutputWriter::CloseWithErrors() {
  if (ProcessingMode() == corProcessingMode::kPreview || !file_.IsOpen()) return;
  const bool failedBefore = writeFailed_;
  if (!WriteText(text_) && !failedBefore)
    Warn(u"Cannot write the output file %1: %2", Shown(fileName_).c_str(), FileFailureText().c_str());
  text_.clear();
  if (!staged_) {
    // A device takes no banner and no new name.
    file_.Close();
    return;
  }
  if (file_.Written() <= startLength_) {
    DropMarkedFile();
    return;
  }
  // The mark goes in before the file takes any name: a file named as a
  // failed run's carries its mark at its start, or is not kept at all.
  if (!InsertErrorBanner()) {
    const utlBstring reason = FileFailureText();
    DropMarkedFile();
    Warn(u"The file processed with errors is not kept: its mark cannot be written (%1)", reason.c_str());
    return;
  }
  file_.Close();
  KeepMarkedFile();
}

void corOutputWriter::KeepMarkedFile() {
  // Never over the file at the output path: an earlier NC file there stays
  // as it was. The marked NC file goes to ".err", the marked listing keeps
  // the output's name; each takes the other name where its own cannot be
  // taken, and the output's name only where nothing stands there.
  const utlBstring errorName = ErrorFileName(fileName_);
  const bool debug = ProcessingMode() == corProcessingMode::kDebug;
  std::vector<utlBstring> names;
  if (debug) names.push_back(fileName_);
  if (errorName != fileName_) names.push_back(errorName);
  if (!debug) names.push_back(fileName_);
  utlBstring refused, reason;
  for (const utlBstring& name : names) {
    const bool taken =
        name == fileName_ ? file_.TakeTargetNameIfFree() : file_.RenameBesideTo(FilePath(name).filename().string());
    if (taken) {
      if (!refused.empty())
        info_->Message(utlInfoOutput::kWarningKind, 1,
                       u"The file processed with errors keeps the name %1: %2 cannot be replaced (%3)",
                       Shown(name).c_str(), Shown(refused).c_str(), reason.c_str());
      if (wholeNotNamed_)
        Warn(u"The whole NC file is kept as %1, marked as processed with errors", Shown(name).c_str());
      fileName_ = name;
      return;
    }
    if (refused.empty()) {
      refused = name;
      reason = FileFailureText();
    }
  }
  DropMarkedFile();
  Warn(u"The file processed with errors is not kept: %1 cannot be replaced (%2)", Shown(refused).c_str(),
       reason.c_str());
}

void corOutputWriter::DropMarkedFile() {
  const std::filesystem::path temporary = file_.TemporaryPath();
  if (!file_.RemoveTemporary())
    Warn(u"The unfinished file %1 cannot be removed: %2", Shown(qvtext::PathToUtf16(temporary.string())).c_str(),
         FileFailureText().c_str());
}

void corOutputWriter::DiscardUnfinishedFile() {
  // A file its run neither finished nor marked is no NC program.
  if (file_.Replacing()) file_.RemoveTemporary();
  file_.Close();
}

bool corOutputWriter::InsertErrorBanner() {
  utlBstring banner = u"[ This file has been processed with errors!!! ]\r\n";
  if (ProcessingMode() == corProcessingMode::kDebug) {
    if (!writeFailed_) {
      text_ = kHtmlTail;
      WriteText(text_);  // a listing cut short at its end is still one
      text_.clear();
    }
    banner = u"<div style='background-color:#FF0000;color:#FFFF00;font:bold 16 Arial'>" + banner + u"</div>";
  }
  bytes_.clear();
  qvtext::AppendUtf16AsCp1252(banner, bytes_);
  return file_.InsertAt(startLength_, file_.Written(), bytes_);
}

utlBstring corOutputWriter::ErrorFileName(const utlBstring& name) {
  const std::size_t separator = name.find_last_of(u"\\/");
  const std::size_t dot = name.find_last_of(u'.');
  if (dot != utlBstring::npos && (separator == utlBstring::npos || dot > separator))
    return name.substr(0, dot + 1) + u"err";
  return name + u".err";
}
