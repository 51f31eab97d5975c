#pragma once
// The locale manager's numbered errors: each fails its method with
// 0x80040000 | number and leaves error information with the manager's
// ProgID as source and the error's text as description.
#include <string_view>

#include "compat/object/hresult.h"

enum LocaleError : int {
  kLcidCannotBeUsed = 10000,
  kNoFileForPrefixes = 10001,
  kInvalidCookie = 10002,
  kEmptyPrefix = 10003,
};

// The text of an error number; "Unknown Error" for a number without one.
std::u16string_view LocaleErrorText(int number);

// Sets the calling thread's error information and returns the result code.
qvcom::HRESULT ReportLocaleError(int number);
