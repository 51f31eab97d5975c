/*
 * Maps the locale manager's error numbers to their texts and turns a number into a failed result,
 * leaving the text behind as error information for the caller to fetch.
 */
#include "locale/LocaleErrors.h"

#include "compat/object/errorinfo.h"
#include "locale/LocaleManagerClass.h"

std::u16string_view LocaleErrorText(int number) {
  switch (number) {
    case kLcidCannotBeUsed:
      return u"Specified LCID cannot be used on this comuter.\nPlese install support for the requested language "
             u"before.";
    case kNoFileForPrefixes:
      return u"Cannot find any file for the specified prefix(es)!\nPlease check that the files exist and you have "
             u"specified the correct prefix(es)";
    case kInvalidCookie: return u"The cookie is invalid";
    case kEmptyPrefix: return u"The provided prefix string is empty. Please provide some prefix.";
    default: return u"Unknown Error";
  }
}

qvcom::HRESULT ReportLocaleError(int number) {
  qvcom::ErrorInfo info;
  info.source = qvcom::Bstr(kLocaleManagerClass.progId);
  info.description = qvcom::Bstr(LocaleErrorText(number));
  qvcom::SetErrorInfo(std::move(info));
  // The number fills the low word below the failure bit and the interface facility: 10002 is
  // 0x2712, so an invalid cookie returns 0x80042712.
  return qvcom::MakeResult(0x80040000u | static_cast<std::uint32_t>(number));
}
