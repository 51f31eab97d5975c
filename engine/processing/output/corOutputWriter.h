#pragma once
// The NC output of a run. It asks the block map for each command's text,
// joins the texts in a buffer and writes them in Windows-1252, one byte per
// character, to the output file; in debug mode the same texts make an HTML
// listing with one division per command, and in preview mode nothing is
// written and the whole text stays in the buffer. It also stores each input
// parameter in its register, converting lengths when the input's units are
// not the option file's. The NC file is written under a temporary name
// beside the output and takes the output's name only when the run
// succeeds: that rename is the one way a file at the output path is
// replaced. A failed run leaves no file when nothing was written, else its
// file with an error banner at its top, named ".err" (a debug listing keeps
// the output's name), never over the file at the output path.
//
// Errors are filed with the message output and raised as utlReportedError.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "compat/file/output_file.h"
#include "engine/foundation/registers/corProcessingMode.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corBlockBase;
class corBlockRunner;
class corRegBase;
class corInfoOutput;
class corRegisterLookup;
class corSharedData;

class corOutputWriter {
 public:
  // Unit conversions of input lengths.
  enum UnitConversion : int { kNoConversion = 0, kInchToMillimetre = 1, kMillimetreToInch = 2 };
  // Characters written at a time.
  static constexpr std::size_t kWriteBlock = 4096;

  corOutputWriter(utlSafePointer<corRegisterLookup> registers, utlSafePointer<corBlockRunner> blocks,
                  utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> info);
  virtual ~corOutputWriter();
  corOutputWriter(const corOutputWriter&) = delete;
  corOutputWriter& operator=(const corOutputWriter&) = delete;

  // Closes an open file (a file no Close finished is removed) and empties
  // the buffer; the file name stays.
  void Reset();

  // The text of one block into `out`. An empty id names the innermost
  // executing block, and outside any block the block map's default block.
  // In debug mode the text is the block's listing division. Returns 1.
  int BlockText(const utlBstring& id, utlBstring& out, int advanced) { return BlockTextOf(id, nullptr, out, advanced); }
  // The listing division of one block appended to `out` (nothing for an
  // empty text); outside any executing block each NC line is indented.
  void BlockTextDebug(const utlBstring& id, utlBstring& out, int advanced) {
    BlockTextDebugOf(id, nullptr, out, advanced);
  }

  // Appends the text of one command, its escapes resolved. Returns 1.
  int WriteCommand(const utlBstring& code) { return WriteCommandOf(code, nullptr); }
  // The same for a command whose block the caller has found in the block map.
  int WriteCommand(const utlBstring& code, corBlockBase& block) { return WriteCommandOf(code, &block); }
  // Writes the buffer in whole blocks of kWriteBlock characters; the rest
  // waits for the next call or for Close. A failed write raises.
  void FlushOutput() {
    if (text_.size() >= kWriteBlock) FlushWholeBlocks();
  }
  // FlushOutput once the buffer holds kLargeText characters.
  void FlushOutputIfLarge() {
    if (text_.size() >= kLargeText) FlushOutput();
  }
  static constexpr std::size_t kLargeText = std::size_t{1} << 20;
  // Converts one text and writes it; false (errno kept by the file) when
  // it did not reach the file. After one failure nothing more is written.
  bool WriteText(std::u16string_view text);

  // Stores an input parameter by its register's type; a real length is
  // converted by the unit conversion. The values are checked before they
  // come here (corInputCheck): a numeric register's text that is no number
  // stores nothing.
  void SetInputParam(const utlBstring& name, std::u16string_view value);
  void SetInputParam(corRegBase& reg, std::u16string_view value);
  // The same for a value given as a number: what its "%.20g" text would store.
  void SetInputReal(corRegBase& reg, double value);
  // A real register's input given as the number its text parses to
  // (qvtext::ParseDouble): what SetInputParam stores for that text.
  void SetInputNumber(corRegBase& reg, double number);
  // An integer register's input given as the whole number its text parses to.
  void SetInputInteger(corRegBase& reg, double number);
  // A real input that is NaN or infinite fails the run with this error,
  // filed as a CLDATA reading error; every Set* above refuses it.
  static constexpr int kNotFiniteNumber = 418;
  static constexpr char16_t kNotFiniteNumberText[] = u"Parameter %1 is not a finite number: %2";
  [[noreturn, gnu::cold]] void RefuseNotFinite(const corRegBase& reg, double value);

  // Creates the run's file beside the output (nothing in preview mode). An
  // output that is a link, a folder or a read-only file is refused.
  void Open();
  // Finishes the file of a successful run and gives it the output's name,
  // replacing an earlier file; a run that wrote nothing fails with "Output
  // is empty" and leaves the file to CloseWithErrors.
  void Close();
  // Finishes the file of a failed run: removes it when nothing was
  // written, else puts the error banner at its top and names it ".err" (a
  // debug listing the output's name where nothing stands there; each the
  // other name where its own cannot be taken). A file whose banner cannot
  // go in, or that can take neither name, is removed. The file at the
  // output path stays as it was. Raises nothing; what fails here is warned
  // about.
  void CloseWithErrors();

  void SetFileName(const utlBstring& name) { fileName_ = name; }
  const utlBstring& GetFileName() const { return fileName_; }
  void SetUnitConversion(int conversion) { unitConversion_ = conversion; }
  int GetUnitConversion() const { return unitConversion_; }
  // The text not yet written: after a preview run, the whole NC text.
  const utlBstring& GetText() const { return text_; }

  // The name a file processed with errors gets: its extension (after the
  // last dot of its last path element) becomes "err".
  static utlBstring ErrorFileName(const utlBstring& name);

 private:
  corProcessingMode ProcessingMode() const;
  // BlockText, BlockTextDebug and WriteCommand with the block of the id when
  // the caller found it (else null: the runner finds it).
  int BlockTextOf(const utlBstring& id, corBlockBase* found, utlBstring& out, int advanced);
  void BlockTextDebugOf(const utlBstring& id, corBlockBase* found, utlBstring& out, int advanced);
  int WriteCommandOf(const utlBstring& code, corBlockBase* found);
  void RunBlock(const utlBstring& id, corBlockBase* found, utlBstring& text, int wrap, int advanced);
  void FlushWholeBlocks();
  // SetInputReal of a value that goes by its text; out of line, so that the
  // usual number needs none of its stack.
  [[gnu::noinline]] void SetInputRealAsText(corRegBase& reg, double value);
  // The first text of the output loses its leading line end, so that the
  // file does not begin with an empty line.
  void DropLeadingLineEnd(utlBstring& text) const;
  // Writes and empties the buffer; raises when the file refused it.
  void WriteBuffer();
  [[noreturn]] void RaiseFileError();
  // Why the file failed: our reason, or the system's text of its error.
  utlBstring FileFailureText() const;
  void Warn(const char16_t* text, const char16_t* first, const char16_t* second = nullptr);
  // The banner at the file's start; false (the file as it was) when it
  // cannot go in.
  bool InsertErrorBanner();
  // Names a failed run's marked file as CloseWithErrors says.
  void KeepMarkedFile();
  // Removes a failed run's file that is not kept, warning when it cannot.
  void DropMarkedFile();
  // Removes a file no Close or CloseWithErrors finished, quietly.
  void DiscardUnfinishedFile();

  utlBstring text_;
  utlBstring fileName_;
  std::uint64_t startLength_ = 0;  // the buffer's length at Open: the HTML head in debug mode
  utlSafePointer<corRegisterLookup> registers_;
  utlSafePointer<corBlockRunner> blocks_;
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<corInfoOutput> info_;
  int unitConversion_ = kNoConversion;
  int atFileStart_ = 1;  // until the first non-empty text after a reset
  qvfile::OutputFile file_;
  bool staged_ = false;  // the file is written beside the output, not into it
  bool writeFailed_ = false;
  bool wholeNotNamed_ = false;  // written whole, the file could not take the output's name
  utlBstring commandText_;      // reused by every command
  std::string bytes_;           // reused for the code-page conversion
};
