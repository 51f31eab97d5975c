#pragma once
// A register: one named, typed value of the engine (a toolpath parameter, an
// option-file setting or a user parameter) with the value last output to the
// NC program. From the two it decides whether a modal word must be written
// again. The register kinds derive from it and replace the typed operations
// they treat differently.
//
// Every error is filed with the message output and then raised as
// utlReportedError; the register keeps its state.
#include <atomic>
#include <cstdint>

#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"

class corSharedData;

class corRegBase {
 public:
  // Value type codes of DefineType.
  enum ValueTypeCode : int { kInt = 1, kReal = 2, kString = 3 };
  // Initialisation states.
  enum InitState : int { kCreated = 0, kDefined = 1, kAssigned = 2 };

  corRegBase(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  virtual ~corRegBase() = default;
  corRegBase(const corRegBase&) = delete;
  corRegBase& operator=(const corRegBase&) = delete;

  // --- The operations that kinds replace ("which" chooses a value set of a
  // coordinate; the base ignores it).
  virtual int GetKind() = 0;
  // Called by a block item just before it formats the register.
  virtual void OnOutput() {}
  virtual void SetString(const utlBstring& text);
  // SetString of a text given as a view. A kind that can select it without
  // a copy replaces this; every kind that replaces SetString must replace
  // it too, or leave this one to call its SetString.
  virtual void SetStringView(std::u16string_view text) { SetString(utlBstring(text)); }
  virtual void SetReal(double value, int decimals, int which);
  virtual void SetDecimals(int decimals);
  virtual void SetLong(std::int32_t value);
  virtual utlBstring GetString(int warn);
  virtual utlBstring GetPrevString();
  virtual std::int32_t GetLong();
  virtual std::int32_t GetPrevLong();
  virtual double GetReal(int which);
  // Mark as output (the value becomes the last output at the read), then read.
  virtual double GetRealForOutput(int which);
  virtual std::int32_t GetLongForOutput();
  virtual utlBstring GetStringForOutput();
  // The register's output text for a state; empty but for label registers.
  virtual utlBstring GetText() { return {}; }
  // Declares the value output (flag non-zero) or not output. 1 when the
  // up-to-date flag changed, else 0.
  virtual int SetUpdated(int flag, int which);
  // Whether the machine already has the value.
  virtual int IsUpdated(int which);
  // previous: the last output instead of the value; rounded: the rounded
  // value instead of the raw double.
  virtual double GetRealEx(int set, int mode, int which, int previous, int rounded);
  // previous: assign the last output instead of the value. Returns 0.
  virtual int SetRealEx(double value, int decimals, int set, int previous, int unused1, int unused2, int unused3);
  virtual double* GetRawRealRef(int which);

  // Whether GetString(0) would answer `text`, without copying the text: the
  // same checks (error 69) and the same commit of a pending output.
  bool ReadsText(std::u16string_view text) {
    if (textRead_ == kTextReadUnknown) textRead_ = TextReadOf(GetKind());
    if (textRead_ == kOwnTextRead) return utlSameText(GetString(0), text);
    if (valueType_ != qvcom::VT_BSTR) FailTextRead();
    CommitIfPending();
    return utlSameText(textValue_, text);
  }
  // Changes with every assignment of the text value or the value type;
  // unique across all registers. 0 for the kinds that make their text anew
  // at each read.
  std::uint64_t TextSerial() {
    if (textRead_ == kTextReadUnknown) textRead_ = TextReadOf(GetKind());
    return textRead_ == kBaseTextRead ? textSerial_ : 0;
  }
  // The last serial given to any register: while it stays, no register's
  // text or value type has changed.
  static std::uint64_t LastTextSerial() { return lastTextSerial_.load(std::memory_order_relaxed); }
  // The serial of the last assignment of the text value or the value type,
  // whatever the kind reads. Serials are unique across registers: one that
  // TextSerial() gave for this register is told again by it alone.
  std::uint64_t OwnTextSerial() const { return textSerial_; }
  // What a read of the value does to the register: a pending output becomes
  // the last output.
  void CommitPendingOutput() { CommitIfPending(); }

  // --- Binding and typing.
  // Binds the word format; a register bound to a non-zero format already is error 73.
  void SetFormat(int formatIndex, const utlBstring& prefix, const utlBstring& postfix, int incremental, int decimals);
  // 1 int, 2 real, 3 string; any other code leaves the register untyped.
  void DefineType(int type);
  utlBstring GetTypeName() const;

  // --- Parameter access of the engine's interface, table cells and option file.
  void SetFromVariant(const qvcom::Variant& value, int decimals);
  qvcom::Variant GetAsVariant(int rounded);
  qvcom::Variant GetPrevAsVariant(int rounded);
  // Initial value text of the option file; letter types an untyped register ('s', 'i', 'r').
  void SetFromText(const utlBstring& text, char16_t typeLetter);
  // Assigns a text by the register's own type; an untyped register ignores it.
  void SetFromTypedText(const utlBstring& text);
  void SetPrevReal(double value, int decimals);

  // Halves go away from zero; negative places round to tens, hundreds, ...
  static double Round(double value, int decimals);

  // --- State read and kept by others.
  const utlBstring& GetId() const { return id_; }
  qvcom::VARTYPE GetValueType() const { return valueType_; }
  int GetFormatIndex() const { return formatIndex_; }
  int GetFormatState() const { return formatState_; }
  int GetValueMode() const { return valueMode_; }
  int GetDecimals() const { return decimals_; }
  const utlBstring& GetPrefix() const { return prefix_; }
  const utlBstring& GetPostfix() const { return postfix_; }
  int GetInitState() const { return initState_; }
  void SetInitState(int state) { initState_ = state; }
  int GetNoOutput() const { return noOutput_; }
  void SetNoOutput(int flag) { noOutput_ = flag; }
  int GetOutputEnabled() const { return outputEnabled_; }
  void SetOutputEnabled(int flag) { outputEnabled_ = flag; }

  int IsLength = 0;  // converted with the input's units when a parameter is stored
  // Whether the id is one of the from point's: -1 until the input first
  // stores a value in the register, which decides it once (the id stays).
  signed char IsFromPointParam = -1;
  // What the engine's check of input values does with the id: -1 until the
  // input first gives the register a value, which decides it once.
  signed char InputCheckRole = -1;
  int WrittenMark = 0;  // output state that the block items keep for the register
  // The line (line counter) in which the block items last evaluated the
  // register; -1 never, so that no line takes it for one of its own.
  int CheckSerial = -1;

 protected:
  // Files an error (error flag clear unless asked) and raises utlReportedError.
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
                         const char16_t* a3 = nullptr, const char16_t* a4 = nullptr);
  // Error 70: a value of the requested type cannot be assigned.
  [[noreturn]] void FailAssign(const char16_t* typeName, const char16_t* requested);
  // Error 69: a value of the requested type cannot be read.
  [[noreturn]] void FailRead(const char16_t* typeName, const char16_t* requested);
  // The warning of a read before any assignment; state 1 becomes 2.
  void WarnIfUninitialised() {
    if (initState_ != kAssigned) WarnUninitialised();
  }
  // Warning, then error 69 unless the value has the type read.
  void CheckRead(qvcom::VARTYPE type, const char16_t* requested) {
    WarnIfUninitialised();
    if (valueType_ != type) FailTypedRead(requested);
  }
  // The value becomes the last output when an output read asked for it.
  void CommitIfPending() {
    if (commitPending_ != 0) CommitPending();
  }
  // Out of line, as the warning and the failures: the usual read needs none
  // of their stack.
  [[gnu::noinline]] void CommitPending();
  void MarkOutput();
  // Every assignment of the text value or of the value type calls it.
  void TextChanged() { textSerial_ = NextTextSerial(); }
  void AdvanceInitState() {
    if (initState_ == kDefined) initState_ = kAssigned;
  }
  // Reports with the error flag set instead of clear (the block number does).
  void SetReportsWithErrorFlag(int flag) { errorFlag_ = flag; }
  // Back to the state of construction: untyped, unbound, no value; the id
  // and the links stay.
  void RestoreConstructionState();

  utlSafePointer<corSharedData> Shared() const { return shared_; }
  utlSafePointer<utlInfoOutput> Output() const { return output_; }

  // Field order follows the register's record; the value and the last output
  // are kept typed by the one value type they share.
  int formatIndex_ = 0;
  int upToDate_ = 0;
  int outputValid_ = 0;
  qvcom::VARTYPE valueType_ = qvcom::VT_EMPTY;
  double realValue_ = 0.0;
  double realPrev_ = 0.0;
  std::int32_t longValue_ = 0;
  std::int32_t longPrev_ = 0;
  utlBstring textValue_;
  utlBstring textPrev_;
  utlBstring prefix_;
  utlBstring postfix_;
  double rawValue_ = 0.0;
  double rawPrev_ = 0.0;
  int valueMode_ = 0;  // 0 unbound, 1 absolute, 2 incremental
  int formatState_ = 0;
  int noOutput_ = 0;
  int decimals_ = 9;
  int outputEnabled_ = 1;
  int commitPending_ = 0;
  int initState_ = kCreated;

 private:
  utlSafePointer<corSharedData> shared_;
  utlSafePointer<utlInfoOutput> output_;
  utlBstring id_;
  int errorFlag_ = 0;
  // Whether the kind makes its texts with a GetString of its own.
  enum TextRead : signed char { kTextReadUnknown, kBaseTextRead, kOwnTextRead };
  static TextRead TextReadOf(int kind);
  [[noreturn]] void FailTextRead();
  [[gnu::noinline]] void WarnUninitialised();
  // Error 69 for a read of the requested type, named by the register's type.
  [[noreturn, gnu::noinline]] void FailTypedRead(const char16_t* requested);
  TextRead textRead_ = kTextReadUnknown;
  // Unique across all registers, so that a reading never matches another register.
  static std::uint64_t NextTextSerial();
  static inline std::atomic<std::uint64_t> lastTextSerial_{0};
  std::uint64_t textSerial_ = NextTextSerial();
};
