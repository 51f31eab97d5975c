/*
 * Turns an error into a text, two codes and the thread's error information, and passes messages
 * and progress to overridable hooks. Error and ErrorText file the codes, then the text, then
 * publish, since publishing reads both; the Report methods that file anything go through one of
 * these two. A filed error waits in the object until FireStoredError hands it to the hook.
 * Localized texts share the one buffer scratch_, which the next localization overwrites, so
 * callers copy them at once.
 */
#include "engine/foundation/util/utlInfoOutput.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "compat/object/diagnostics.h"
#include "compat/object/errorinfo.h"
#include "compat/object/safearray.h"
#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// The category names are also the English keys given to the locale manager.
constexpr std::array<const char16_t*, 12> kCategoryNames = {
    u"Error",
    u"Assertion",
    u"Option file reading error",
    u"CLDATA reading error",
    u"Multiaxis error",
    u"Command processing error",
    u"Script error",
    u"Machine Kinematics error",
    u"Warning",
    u"Information",
    u"User error",
    u"User warning",
};

// Only bits 11 to 14 count, so the result is 0 to 15: 0x4801 masked is 0x4800, and shifted down by
// 11 it is 9. The name table ends at 11, so callers check the index.
std::uint32_t CategoryOf(std::uint32_t word) {
  return (word & utlInfoOutput::kCategoryMask) >> utlInfoOutput::kCategoryShift;
}

// strerror_r comes in two forms (GNU returns the text, XSI fills the buffer).
[[maybe_unused]] const char* PickErrorText(int rc, const char* buffer) { return rc == 0 ? buffer : nullptr; }
// The type strerror_r returns selects the overload. The GNU form may return a fixed string and
// leave the buffer untouched, so its pointer is used and not the buffer.
[[maybe_unused]] const char* PickErrorText(const char* text, const char*) { return text; }

}  // namespace

int utlInfoOutput::Reset() {
  resultCode_ = 0;
  storedCode_ = 0;
  categoryWord_ = 0;
  reported_ = false;
  return 0;
}

int utlInfoOutput::Clear() {
  messageText_.clear();
  return Reset();
}

void utlInfoOutput::fire_on_error(std::int32_t, const utlBstring& text) { qvcom::ShowNotice(u"fire_on_error", text); }

void utlInfoOutput::fire_on_message(std::int32_t, const utlBstring& text) {
  qvcom::ShowNotice(u"fire_on_message", text);
}

void utlInfoOutput::fire_on_progress(std::uint32_t step, std::uint32_t total) {
  qvcom::ShowNotice(u"fire_on_progress", qvtext::FormatIntU16(step) + u"," + qvtext::FormatIntU16(total));
}

void utlInfoOutput::fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) {
  qvcom::ShowNotice(u"fire_on_completed", qvtext::FormatIntU16(step) + u"," + qvtext::FormatIntU16(total) + u"," +
                                              qvtext::FormatIntU16(code));
}

qvcom::IID utlInfoOutput::GetErrorIID() { return {}; }

qvcom::CLSID utlInfoOutput::GetErrorCLSID() { return {}; }

void utlInfoOutput::Error(int isError, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                          const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                          const char16_t* a7) {
  FileCodes(isError, number);
  // Assigns where ErrorText appends, so an earlier message is dropped. The category has to be set
  // before the call, as both the codes and the heading read it.
  messageText_ = CategoryHeading(categoryWord_);
  messageText_ += FormatLocalized(format, a1, a2, a3, a4, a5, a6, a7);
  PublishErrorInfo();
}

void utlInfoOutput::ErrorText(int isError, int number, const char16_t* text) {
  FileCodes(isError, number);
  if (text) messageText_ += text;
  PublishErrorInfo();
}

void utlInfoOutput::AppendErrorText(const utlBstring& text) {
  messageText_ += text;
  PublishErrorInfo();
}

void utlInfoOutput::ReportTransformerMessage(ImxsTrsLink* transformer, int isError, int code) {
  qvcom::Bstr text;
  if (transformer) transformer->get_LastMsgText(&text);
  // With a null transformer or a null text the codes are still filed; only the text stays as it
  // was.
  ErrorText(isError, mxsTrsMessageNumber(code), text.IsNull() ? nullptr : text.c_str());
}

void utlInfoOutput::Message(int kind, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                            const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                            const char16_t* a7) {
  fire_on_message(kind | number, ComposeMessage(kind, format, a1, a2, a3, a4, a5, a6, a7));
}

int utlInfoOutput::SetLocale(ILocaleManager* locale, std::int32_t cookie) {
  locale_.Reset();
  locale_ = qvcom::ComPtr<ILocaleManager>(locale);
  cookie_ = cookie;
  return 0;
}

const utlBstring& utlInfoOutput::FormatLocalized(const char16_t* format, const char16_t* a1, const char16_t* a2,
                                                 const char16_t* a3, const char16_t* a4, const char16_t* a5,
                                                 const char16_t* a6, const char16_t* a7) {
  if (!locale_) {
    scratch_ = utlBstring(format);
    return scratch_;
  }
  // Given arguments only, in order: a null one lets the next move up.
  std::array<const char16_t*, 7> given{};
  std::uint32_t count = 0;
  for (const char16_t* arg : {a1, a2, a3, a4, a5, a6, a7})
    if (arg) given[count++] = arg;
  // Stays null when there are no arguments, so the locale manager gets no array rather than an
  // empty one.
  std::unique_ptr<qvcom::SafeArray> args;
  if (count > 0) {
    args = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, count);
    for (std::uint32_t i = 0; i < count; ++i)
      args->Put(static_cast<std::int32_t>(i), qvcom::Variant(qvcom::Bstr(given[i])));
  }
  qvcom::Bstr result;
  locale_->LocalizeString(cookie_, format ? qvcom::Bstr(format) : qvcom::Bstr(), args.get(), &result);
  scratch_ = utlBstring(result);
  return scratch_;
}

utlBstring utlInfoOutput::SystemErrorText(int code) {
  char buffer[256] = {};
  const char* text = PickErrorText(strerror_r(code, buffer, sizeof buffer), buffer);
  // Without a system text the code itself says what failed.
  return text && (*text != 0) ? utlBstring::FromUtf8(text) : utlBstring::FromInt(code);
}

void utlInfoOutput::ReportSystemError() {
  // Reads errno first, since the localization inside Error may change it. The local also keeps the
  // characters alive while Error uses the pointer.
  const utlBstring reason = SystemErrorText(errno);
  Error(1, 1, u"Internal error: %1", reason.c_str());
}

void utlInfoOutput::ReportUnexpectedError() {
  if (reported_) return;
  // Error builds heading and codes from the category, so it is set first: 0x0800 | 2 = 2050,
  // stored as -2050.
  SetMessageCategory(kAssertion);
  Error(1, 2, u"Unexpected error");
}

void utlInfoOutput::ReportUnforeseenError() {
  // Drops the flag so that the guard in ReportUnexpectedError lets the call through; the old text
  // and category are replaced there.
  reported_ = false;
  ReportUnexpectedError();
}

void utlInfoOutput::ReportCaughtError() {
  if (utlHandlingReportedError()) return ReportUnexpectedError();
  ReportUnforeseenError();
}

void utlInfoOutput::FireStoredError() {
  if (!reported_) return;
  // Cleared before the hook runs: a hook that shows a box runs a main loop,
  // in which the object may be called again and report anew.
  const std::int32_t code = storedCode_;
  // A copy, since the hook gets a reference and a new report made while it runs would change
  // messageText_ under it.
  const utlBstring text = messageText_;
  ForgetReported();
  fire_on_error(code, text);
}

utlInfoOutput::StoredMessage utlInfoOutput::TakeStored() {
  StoredMessage taken{resultCode_, std::move(messageText_), storedCode_, categoryWord_, reported_};
  // Sets all five fields to their defaults, which also gives the moved-from text a defined, empty
  // value.
  PutBackStored({});
  return taken;
}

void utlInfoOutput::PutBackStored(StoredMessage message) {
  resultCode_ = message.resultCode;
  messageText_ = std::move(message.text);
  storedCode_ = message.code;
  categoryWord_ = message.categoryWord;
  reported_ = message.reported;
}

void utlInfoOutput::SetErrorText(const char16_t* text) {
  messageText_ = utlBstring(text);
  reported_ = true;
  PublishErrorInfo();
}

void utlInfoOutput::AddMessage(std::int32_t id, const char16_t* text) {
  // The text is localized now, so a locale manager linked later does not change it. An id already
  // present is left alone: 10 with Open, then 10 with Closed, keeps Open.
  messageTable_.emplace(id, FormatLocalized(text));
}

const utlBstring& utlInfoOutput::GetMessageText(std::int32_t id) const {
  const auto found = messageTable_.find(id);
  return found == messageTable_.end() ? emptyText_ : found->second;
}

void utlInfoOutput::SetMessageCategory(int category) {
  // Bits outside the mask survive, and a category above 15 is cut to its low four bits: 16 becomes
  // 0.
  categoryWord_ =
      (categoryWord_ & ~kCategoryMask) | ((static_cast<std::uint32_t>(category) << kCategoryShift) & kCategoryMask);
}

utlBstring utlInfoOutput::CategoryHeading(std::uint32_t word) {
  // Copied, because the name lies in scratch_ and the format localized next would overwrite it.
  utlBstring heading = LocalizedCategoryName(word);
  if (CategoryOf(word) < kCategoryNames.size()) heading += u"!\n";
  return heading;
}

utlBstring utlInfoOutput::ComposeMessage(int kind, const char16_t* format, const char16_t* a1, const char16_t* a2,
                                         const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                                         const char16_t* a7) {
  utlBstring text = CategoryHeading(static_cast<std::uint32_t>(kind));
  text += FormatLocalized(format, a1, a2, a3, a4, a5, a6, a7);
  return text;
}

void utlInfoOutput::FileCodes(int isError, int number) {
  reported_ = true;
  // The number has to stay below 2048, or it would run into the category bits. Category 2 with
  // number 73 gives 0x1000 | 0x49 = 0x1049, and with the error flag the result code is 0x80041049.
  const std::uint32_t code = categoryWord_ | static_cast<std::uint32_t>(number);
  resultCode_ = qvcom::MakeResult((isError != 0 ? 0x80000000u : 0u) | 0x00040000u | code);
  // The unsigned negation wraps and the cast reads it as a negative number: 0x1049 becomes
  // 0xFFFFEFB7, which is -4169.
  storedCode_ = static_cast<std::int32_t>(isError != 0 ? 0u - code : code);
}

void utlInfoOutput::PublishErrorInfo() {
  qvcom::ErrorInfo info;
  info.clsid = GetErrorCLSID();
  info.iid = GetErrorIID();
  info.description = messageText_.empty() ? qvcom::Bstr() : messageText_.ToBstr();
  info.helpContext = static_cast<std::uint32_t>(storedCode_);
  info.helpFile = qvcom::Bstr(u"");
  qvcom::SetErrorInfo(std::move(info));
}

const utlBstring& utlInfoOutput::LocalizedCategoryName(std::uint32_t word) {
  const std::uint32_t category = CategoryOf(word);
  const char16_t* name = category < kCategoryNames.size() ? kCategoryNames[category] : nullptr;
  return FormatLocalized(name);
}
