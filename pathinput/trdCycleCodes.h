#pragma once
// The drilling cycles of CLDATA: the cycle number of the CYCLE record, the
// command it becomes in the program model and the cycle's type name.
#include <array>
#include <cstdint>
#include <string_view>

struct trdCycleCode {
  std::int32_t number;
  std::u16string_view command;
  std::u16string_view typeName;
};

inline constexpr std::array<trdCycleCode, 23> kTrdCycleCodes = {{
    {153, u"CD", u"DEEP_DRILL"},
    {154, u"CE", u"DEEP_DRILL_2"},
    {163, u"CS", u"SINGLE_PECKING"},
    {168, u"CT", u"TAPPING"},
    {169, u"CA", u"RIGID_TAPPING"},
    {200, u"CH", u"HELICAL"},
    {201, u"CG", u"REVERSE_HELICAL"},
    {202, u"SA", u"HELICAL_CLOCKWISE"},
    {203, u"SC", u"REVERSE_HELICAL_CW"},
    {204, u"SD", u"PROFILE"},
    {205, u"SF", u"PROFILE_CW"},
    {209, u"BA", u"REAM"},
    {210, u"BB", u"COUNTER_BORE"},
    {211, u"BC", u"BORE_3"},
    {212, u"BD", u"BORE_4"},
    {213, u"BE", u"BORE_5"},
    {214, u"SH", u"CYCLE_1"},
    {215, u"SI", u"CYCLE_2"},
    {216, u"SJ", u"CYCLE_3"},
    {217, u"SK", u"CYCLE_4"},
    {218, u"SL", u"CYCLE_5"},
    {219, u"SG", u"FINE_BORING"},
    {288, u"CB", u"BREAK_CHIP"},
}};
