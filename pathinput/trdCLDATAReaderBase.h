#pragma once
// What both CLDATA readers share: the record loop's steps, the record map
// lookup, the table-driven translation, the hand-coded records, motion and
// drilling cycles, word handlers, named values and directives. All of it is
// written once over the word source below, which each encoding implements,
// and over an encoding policy for the few places where the record logic
// itself differs.
//
// Errors are reported to the message output and raised as utlReportedError;
// unknown records and minor words are warnings and reading goes on.
#include <array>
#include <cstdint>
#include <string_view>

#include "compat/file/windowed_file.h"
#include "compat/object/hresult.h"
#include "pathinput/trdCLDATAReaderData.h"
#include "pathinput/trdEncodingPolicy.h"
#include "pathinput/trdInfoOutput.h"
#include "pathinput/trdProgressGate.h"
#include "pathinput/trdRecordMap.h"
#include "pathinput/trdXMLWriterBase.h"

class trdCLDATAReaderBase : public trdCLDATAReaderData {
 public:
  using HRESULT = qvcom::HRESULT;
  // Parameter codes of a workplane: origin, then the nine axis values.
  using WorkplaneNames = std::array<const char16_t*, 12>;

  trdCLDATAReaderBase(trdInfoOutput& output, const trdEncodingPolicy& policy) : output_(output), policy_(policy) {}
  ~trdCLDATAReaderBase() override = default;
  trdCLDATAReaderBase(const trdCLDATAReaderBase&) = delete;
  trdCLDATAReaderBase& operator=(const trdCLDATAReaderBase&) = delete;

  // Reads one whole file (one pass) into the writer, from PS to PE; 0. The
  // reader data is expected in its reset state.
  virtual int ReadFile(std::string_view file) = 0;

  void SetWriter(trdXMLWriterBase* target) { writer = target; }
  void SetRecordMap(const trdRecordMap* map) { recordMap = map; }
  // The windowed file whose Bytes() are given to ReadFile: the reading asks
  // it for the bytes before it reads them, and a file that can no longer
  // give them (it was shortened) is a reading error. Null (the default), or
  // other bytes given to ReadFile: they are all there already.
  void SetInput(qvfile::WindowedFile* input) { input_ = input; }
  // The first of the (non-empty) bytes, which tells the encoding.
  char FirstByte(std::string_view file) {
    BeginBytes(file);
    Need(start, 1);
    return *start;
  }

  // Word handlers, named by the record map's descriptors. Each reads its
  // word(s) itself; kind is the value type, name the handler name.
  void StoreCycleReal(int kind, const utlBstring& name);
  void MarkExpandedCycle(int kind, const utlBstring& name);
  void StartCompensationOff(int kind, const utlBstring& name);
  void StoreNamedValue(int kind, const utlBstring& name);
  void WriteToProgramStart(int kind, const utlBstring& name);
  void WriteToToolpath(int kind, const utlBstring& name);
  void WriteToolpathString(int kind, const utlBstring& name);
  void WriteMachiningType(int kind, const utlBstring& name);
  void StartDataCommand(int kind, const utlBstring& name);
  void StartTECommand(int kind, const utlBstring& name);
  void WriteNamedValue(int kind, const utlBstring& name);
  void WriteRetractMode(int kind, const utlBstring& name);

  // Named values kept by earlier records for later ones. The getters give
  // 0 or the empty text when the name is absent; with erase a found entry
  // is taken out. The setters answer 1 when they replaced a value.
  double GetNamedNumber(const utlBstring& name, bool erase = false, bool* wasFound = nullptr);
  utlBstring GetNamedText(const utlBstring& name, bool erase = false, bool* wasFound = nullptr);
  int SetNamedInteger(const utlBstring& name, std::int32_t value);
  int SetNamedText(const utlBstring& name, const utlBstring& value);
  int SetNamedNumber(const utlBstring& name, double value);
  void ClearNamedValue(const utlBstring& name);

 protected:
  // --- Word source: one implementation per encoding -----------------------
  // Table-driven words. A count tells how many words of the record the
  // caller's descriptors leave to this one (an encoding may not need it).
  virtual void SkipWords(int count) = 0;
  virtual void ReadString(utlBstring& out, int count) = 0;
  virtual double ReadReal() = 0;
  // Three reals, as ReadReal reads them one after the other.
  virtual void ReadVector(matVector3D& vector) {
    vector.x = ReadReal();
    vector.y = ReadReal();
    vector.z = ReadReal();
  }
  virtual void ReadRealText(utlBstring& out) = 0;
  virtual std::int32_t ReadInteger() = 0;
  virtual void ReadIntegerText(utlBstring& out) = 0;
  // Hand-coded words: the value and the text the program model gets for it.
  virtual double ReadWordAsReal(utlBstring& text) = 0;
  virtual std::int32_t ReadWordAsInteger(utlBstring& text) = 0;
  // A text word (the text of PARTNO, a directive, a tool's description).
  virtual void ReadWordAsText(utlBstring& text) = 0;
  virtual void SkipWord() = 0;
  // SkipWord, `count` times.
  virtual void SkipEachWord(int count) {
    for (int i = 0; i < count; ++i) SkipWord();
  }
  // Records.
  virtual void ReadRecordHeader() = 0;
  // Passes over the rest of the current record.
  virtual void SkipRecord() = 0;
  // Passes over the next `count` records.
  virtual void SkipRecords(int count) = 0;
  // The data words of the current record, those after its code.
  int DataWordCount() const { return wordCount - policy_.countedHeaderWords; }
  // A motion looks at the header of the record after it, to see whether it
  // continues; when it does not, that record is translated next.
  virtual void ReadLookAheadHeader() = 0;

  // --- Steps of ReadFile ----------------------------------------------------
  // Size hint, `ver` and the program start.
  void BeginProgram(std::int64_t sizeHint);
  // Looks the current record up and translates it; headerRead is set when
  // the translation has already read the next record's header.
  void TranslateCurrentRecord(bool& headerRead);
  // After every record: a progress report per 5 percent.
  void ReportProgress() {
    if (progressGate_.IsDue(sequenceNumber, totalRecords, output_.twoPass, output_.pass, output_.progressStep))
      FireProgress();
  }
  // --- The input's window ---------------------------------------------------
  // Sets start, cursor and end to the bytes, and the window to what the
  // windowed input holds of them (all of them for other bytes).
  void BeginBytes(std::string_view file);
  // Makes the `length` bytes from `position` (a pointer into the file being
  // read, at most end), cut at the end, readable: read into the window when
  // it does not hold them, or a reading error when the file cannot give
  // them. Inline: it is asked before every field.
  void Need(const char* position, std::size_t length) {
    if (position >= windowBegin_ && position <= windowEnd_ &&
        (static_cast<std::size_t>(windowEnd_ - position) >= length || windowEnd_ == end)) [[likely]]
      return;
    FillWindow(position, length);
  }
  // The byte before `position`, read into the window when it is not there.
  char ByteBefore(const char* position) {
    if (position <= windowBegin_ || position > windowEnd_) [[unlikely]]
      FillWindowBefore(position);
    return position[-1];
  }
  // Error 433 when the windowed input is no longer the file that was opened,
  // or was written since: asked once the program has been read, before its
  // end goes to the writer.
  void FailIfInputChanged();
  // The window: the bytes of [windowBegin_, windowEnd_) are the file's.
  const char* windowBegin_ = nullptr;
  const char* windowEnd_ = nullptr;
  // The program end, `commtotal` and the writer's end.
  void EndProgram();

  // --- Shared record logic --------------------------------------------------
  // A counted command; commtotal reports the count.
  HRESULT StartCommand(std::u16string_view code);
  HRESULT CancelCommand();
  void TranslateTable();
  // The words of `list` from its `first` on.
  void TranslateByDescriptor(const trdWordList& list, std::size_t first = 0);
  void WarnUnknownMinor(std::int32_t value);
  void TranslatePPrint(const utlBstring& text);
  void TranslateRecord(bool& headerRead);
  void ReadMotion(bool& headerRead);
  // Error 418 unless the current motion record's words after its first two
  // make whole points.
  void CheckPointWords();
  void ReadPoint() { ReadPoint(extraVector); }
  void ReadPoint(bool withExtraVector) {
    ReadVector(position.point);
    if (multiAxis) ReadVector(position.axis);
    if (withExtraVector) ReadVector(position.extra);
  }
  void WriteMove(std::u16string_view code);
  void WriteMotionLabel(std::u16string_view label);
  // After a tool change, the first move: MM "LIN" and BR at the current
  // position; written before a curve or cycle starts, so that nothing
  // stands between its start command and its moves.
  void WriteToolChangePrelude();
  // After a tool change, the first point of a motion: BR, then the motion's
  // label again for the points after it. A cut that the CAM starts at a
  // FROM elsewhere goes from the changer onto that FROM at rapid first
  // (BR), and cuts from there as the CAM gives it (`code`).
  void WriteFirstMoveAfterToolChange(std::u16string_view label, std::u16string_view code, bool labelAfter);
  // A FROM was given since the tool change, elsewhere than the current
  // point.
  bool StartsAtItsFrom() const;
  // The tool axis at that FROM: its own, or for a FROM of three words
  // (given while multi-axis work was off) the workplane's z axis, which
  // the tool stands along there.
  matVector3D FromToolAxis() const;
  // The first move after a tool change when it goes to a drilling cycle's
  // first hole: at rapid, raised along the tool axis by `rise`.
  void WriteCycleApproach(double rise);
  void WriteDrillingCycle(int& remaining);
  // The BT of the hole just written (CY): its point's height above its top.
  void WriteHoleHeight();
  // What a toolpath sets for its cycles (hole top, peck depth, dwell,
  // retract mode) holds for its own toolpath and tool: a later toolpath
  // that names none gets none, not an earlier tool's.
  void ForgetCycleSettings();
  // The axis of the hole at the current point, in the part's coordinates.
  matVector3D HoleAxis() const;
  // The tool axis of points of three words: the workplane's z axis.
  matVector3D WorkplaneToolAxis() const;
  // How far the current point lies above the height `value` along its hole's axis.
  double AxisHeight(double value) const;
  void ReadWorkplane(matWorkplane3D& workplane);
  void WriteWorkplane(const matWorkplane3D& workplane, const WorkplaneNames& names, std::u16string_view target);

  // Reports a reading error and raises it.
  [[noreturn]] void Fail(int number, const char16_t* text, const char16_t* argument = nullptr);
  // No record of a CLDATA file comes near this length (its words are
  // counted in 16 bits): the record count's walk stops there with error
  // 434 instead of crossing a file of one byte.
  static constexpr std::ptrdiff_t kRecordBound = std::ptrdiff_t{16} << 20;
  [[noreturn]] void FailRecordTooLong();
  // Error 418 with the encoding's own text: the record does not hold what
  // it must.
  [[noreturn]] void FailSyntax();
  // A record header begins: the record read before it, which the messages
  // below name.
  void BeginHeader() { recordBefore_ = sequenceNumber; }
  // Error 412 at a record header that cannot be read: at the end of the
  // file (`atEnd`: the file lacks its end record) or at bytes that are no
  // header.
  [[noreturn]] void FailHeader(bool atEnd);
  // Error 418 for a file that ends inside the current record, once the
  // records are being read (before, it is the encoding's syntax error).
  [[noreturn]] void FailEndInsideRecord();
  // Error 418 for a real that is NaN or infinite, naming the current record.
  [[noreturn]] void FailNotFinite();
  // Error 418 for a text where the record holds a number, naming the
  // record and the text.
  [[noreturn, gnu::cold]] void FailTextForNumber(std::u16string_view text);
  // Error 418 naming the record when it does not hold `expected` data words
  // (both encodings: a record is read alike from either).
  void CheckDataWords(int expected);
  // Error 418 naming the record: its `words` words of points make no whole
  // number of points of `pointSize` words.
  [[noreturn]] void FailPointWords(int words, int pointSize);
  bool IsEndRecord() const { return recordClass == 14000 && recordCode == 0; }
  // The word list being walked, while a table-driven record is translated:
  // a handler's string runs over the words its lists leave to it.
  const trdWordList* CurrentWordList() const { return currentList_; }

  trdInfoOutput& output_;
  const trdEncodingPolicy policy_;

 private:
  // The records are being read (the program has begun).
  bool readingRecords_ = false;
  // The sequence number of the record before the header being read.
  std::int32_t recordBefore_ = 0;
  qvfile::WindowedFile* input_ = nullptr;
  [[gnu::noinline]] void FillWindow(const char* position, std::size_t length);
  [[gnu::noinline]] void FillWindowBefore(const char* position);
  // Error 431 or 432: the input can no longer give what the reading needs.
  [[noreturn]] void FailInput();
  // The report ReportProgress found due.
  void FireProgress();

  void TranslatePostprocessorWord(bool& headerRead);
  // FEDRAT: a feed per minute as given; a feed per revolution as the feed a
  // minute at the last spindle speed (WriteFeedPerMinute), kept to be
  // written again at the next speed.
  void TranslateFeed();
  void WriteFeedPerMinute();
  void TranslateCoolant();
  void TranslateSpindle();
  void TranslateToolChange();
  void TranslateCurve();
  void TranslateFrom();
  void TranslateToolpathOffset();
  void TranslateMultiaxisState();
  void TranslateUnits();
  void TranslateWorkplane();
  void TranslateCycle();
  void AnnounceMode();
  // Reads a word of the kind and writes it, typed, to the target.
  void WriteWordTo(int kind, const utlBstring& name, std::u16string_view target);
  void SkipWordsOfRecord(int count) { SkipEachWord(count); }
  void FlushStoredText(const utlBstring& name, int type);
  int PointSize() const { return 3 * (1 + (multiAxis ? 1 : 0) + (extraVector ? 1 : 0)); }
  // A feed's unit word (of FEDRAT and CYCLE): inches or millimetres a
  // revolution; any other word is a feed a minute.
  static bool IsFeedPerRevolution(double unit) { return unit == 74 || unit == 316; }

  const trdWordList* currentList_ = nullptr;
  // The last pair looked up in the record map and its descriptor: records
  // of one kind come in runs (a toolpath's motions).
  const trdRecordMap* lookedUpMap_ = nullptr;
  std::int32_t lookedUpClass_ = 0;
  std::int32_t lookedUpCode_ = 0;
  const trdRecordDescriptor* lookedUp_ = nullptr;
  trdProgressGate progressGate_;
  // The writer's bindings of a move's parameter names (X, Y, Z, IT, JT, KT,
  // NX, NY, NZ) and of the motion label's, made at the program start.
  std::array<std::int32_t, 9> pointNames_{};
  std::int32_t labelName_ = 0;
  // Scratch texts, reused record after record.
  utlBstring word_;
  utlBstring handlerText_;
};
