#pragma once
// The reporting base of every object that reports errors, warnings,
// information or progress. It reports and never throws: code that meets an
// error files it here and then throws utlReportedError; the text
// stays here until cleared (the component's LastMsgText), and the COM
// boundary hands the stored error to the error hook. Messages go to the
// message hook at once and leave the stored error alone.
//
// Texts are null-terminated wide strings; a null argument means "no
// argument", and the arguments after it move up one placeholder.
#include <cstdint>
#include <map>

#include "compat/object/guid.h"
#include "compat/object/hresult.h"
#include "compat/object/unknown.h"
#include "engine/foundation/util/ILocaleManager.h"
#include "engine/foundation/util/utlBstring.h"

struct ImxsTrsLink;

class utlInfoOutput {
 public:
  // Bits 11 to 14 of a category or kind word; 12 to 15 have no category line.
  enum MessageCategory : int {
    kError = 0,
    kAssertion = 1,
    kOptionFileReadingError = 2,
    kCldataReadingError = 3,
    kMultiaxisError = 4,
    kCommandProcessingError = 5,
    kScriptError = 6,
    kMachineKinematicsError = 7,
    kWarning = 8,
    kInformation = 9,
    kUserError = 10,
    kUserWarning = 11,
  };
  static constexpr std::uint32_t kCategoryMask = 0x7800;
  static constexpr int kCategoryShift = 11;
  // Kind words of Message.
  static constexpr int kWarningKind = kWarning << kCategoryShift;          // 0x4000
  static constexpr int kInformationKind = kInformation << kCategoryShift;  // 0x4800

  utlInfoOutput() = default;
  virtual ~utlInfoOutput() = default;
  utlInfoOutput(const utlInfoOutput&) = delete;
  utlInfoOutput& operator=(const utlInfoOutput&) = delete;

  // Clears the codes, the category and the reported flag; keeps the text.
  virtual int Reset();
  // Empties the text, then Reset.
  virtual int Clear();

  // Hooks. The defaults show a notice captioned with the hook's name.
  virtual void fire_on_error(std::int32_t code, const utlBstring& text);
  virtual void fire_on_message(std::int32_t code, const utlBstring& text);
  virtual void fire_on_progress(std::uint32_t step, std::uint32_t total);
  virtual void fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code);

  // Interface and class named in the thread's error information.
  virtual qvcom::IID GetErrorIID();
  virtual qvcom::CLSID GetErrorCLSID();

  // Files an error under the current category: category line, then the
  // localized format with its arguments.
  virtual void Error(int isError, int number, const char16_t* format, const char16_t* a1 = nullptr,
                     const char16_t* a2 = nullptr, const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
                     const char16_t* a5 = nullptr, const char16_t* a6 = nullptr, const char16_t* a7 = nullptr);
  // Files an error whose text is appended as it stands to the stored text.
  virtual void ErrorText(int isError, int number, const char16_t* text);
  // Sends a warning, information or other message (kind = category word) to
  // the message hook; the stored error is left alone.
  virtual void Message(int kind, int number, const char16_t* format, const char16_t* a1 = nullptr,
                       const char16_t* a2 = nullptr, const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
                       const char16_t* a5 = nullptr, const char16_t* a6 = nullptr, const char16_t* a7 = nullptr);
  virtual void FillMessageTable() {}
  // Files the transformer's last message as an error numbered by the low ten
  // bits of its failing code; its text is appended as it stands. Virtual so
  // that the engine's output can apply its own error-flag rule while the
  // engine foundation, which reports through this base, still reaches it.
  virtual void ReportTransformerMessage(ImxsTrsLink* transformer, int isError, int code);

  // Links a locale manager (one reference held; null unlinks). Returns 0.
  int SetLocale(ILocaleManager* locale, std::int32_t cookie);
  ILocaleManager* GetLocale() const { return locale_.Get(); }
  std::int32_t GetCookie() const { return cookie_; }

  // The format localized with its arguments put in; without a locale manager
  // the format as it stands. Kept until the next localization.
  const utlBstring& FormatLocalized(const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
                                    const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
                                    const char16_t* a5 = nullptr, const char16_t* a6 = nullptr,
                                    const char16_t* a7 = nullptr);

  // Files "Internal error: %1" with the system's text for errno.
  void ReportSystemError();
  // The system's text for an errno value (the value itself when it has none).
  static utlBstring SystemErrorText(int code);
  // Files "Unexpected error" under "Assertion" unless something was reported.
  void ReportUnexpectedError();
  // Files "Unexpected error" under "Assertion" in place of anything stored:
  // for a failure nobody foresaw, which the stored message did not cause.
  void ReportUnforeseenError();
  // Called in a handler of every exception: a utlReportedError keeps its
  // thrower's message (ReportUnexpectedError when it filed none); any other
  // exception is reported as unforeseen.
  void ReportCaughtError();
  // Replaces the stored text and marks it reported; codes stay.
  void SetErrorText(const char16_t* text);
  // Appends to the stored error's text; codes stay.
  void AppendErrorText(const utlBstring& text);
  // Hands a stored error to the error hook once: fire_on_error with the
  // stored code and text, the category and the reported flag cleared. The
  // result code stays for the caller to return. Nothing when none is stored.
  void FireStoredError();

  // The stored message as a whole, to be set aside (TakeStored, which
  // leaves none stored) and put back later as it was.
  struct StoredMessage {
    qvcom::HRESULT resultCode = 0;
    utlBstring text;
    std::int32_t code = 0;
    std::uint32_t categoryWord = 0;
    bool reported = false;
  };
  StoredMessage TakeStored();
  void PutBackStored(StoredMessage message);

  // The component's numbered texts; an id added twice keeps its first text.
  void AddMessage(std::int32_t id, const char16_t* text);
  const utlBstring& GetMessageText(std::int32_t id) const;

  void SetMessageCategory(int category);
  int GetMessageCategory() const { return static_cast<int>((categoryWord_ & kCategoryMask) >> kCategoryShift); }
  std::uint32_t GetCategoryWord() const { return categoryWord_; }

  qvcom::HRESULT GetResultCode() const { return resultCode_; }
  // Category word OR number of the last error, negated when it carried the error flag.
  std::int32_t GetStoredCode() const { return storedCode_; }
  bool IsReported() const { return reported_; }
  const utlBstring& LastMsgText() const { return messageText_; }

 protected:
  // The localized category name of a category or kind word, with "!" and a
  // line feed for the twelve named categories; empty for 12 to 15.
  utlBstring CategoryHeading(std::uint32_t word);
  // Heading of the kind word followed by the localized format.
  utlBstring ComposeMessage(int kind, const char16_t* format, const char16_t* a1, const char16_t* a2,
                            const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                            const char16_t* a7);
  // For a reporter that takes over the code of an error another component reported.
  void SetStoredCode(std::int32_t code) { storedCode_ = code; }
  // Called when a stored error has gone to the error hook.
  void ForgetReported() {
    reported_ = false;
    categoryWord_ = 0;
  }

 private:
  void FileCodes(int isError, int number);
  void PublishErrorInfo();
  const utlBstring& LocalizedCategoryName(std::uint32_t word);

  qvcom::HRESULT resultCode_ = 0;
  utlBstring messageText_;
  std::int32_t storedCode_ = 0;
  std::uint32_t categoryWord_ = 0;
  bool reported_ = false;
  qvcom::ComPtr<ILocaleManager> locale_;
  std::int32_t cookie_ = 0;
  utlBstring scratch_;
  std::map<std::int32_t, utlBstring> messageTable_;
  const utlBstring emptyText_{};
};
