#pragma once
// The CLDATA record a command came from, where it travels as text: the
// program model's `record` attribute and the record parameter of a held or
// spilled command.
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

#include "compat/text/numbers.h"

// The parameter that carries a held command's record; not a register name.
inline constexpr std::u16string_view utlRecordParam = u"#record";

// The record number of that text; 0 for text that is no record number.
inline std::int32_t utlRecordNumber(std::u16string_view text) {
  const std::optional<std::int64_t> number = qvtext::ParseInt(text);
  return number && *number > 0 && *number <= INT32_MAX ? static_cast<std::int32_t>(*number) : 0;
}
