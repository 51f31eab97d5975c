/*
 * Holds the constant tables of built-in registers and label sets and joins them into one
 * ready-split list. The list is built on first use by walking the groups, splitting their ids and
 * looking up each id's label row. Its entries point back into the tables, which live as long as
 * the program, so those pointers stay valid.
 */
#include "engine/foundation/registers/corBuiltInRegisters.h"

#include <algorithm>
#include <iterator>

namespace {

// These must agree with the value type codes documented at corBuiltInGroup.
constexpr int kInt = 1, kReal = 2, kString = 3, kLabel = 4;

// A string continued on the next line needs its trailing blank: without it "BW " and "CW" would
// become the single id BWCW. A doubled blank would yield an empty id. Each kLabel id also needs a
// row in kLabels, or it ends up with no labels.
constexpr corBuiltInGroup kGroups[] = {
    {0, kInt, 0, 0, u"SO SM DQ GY GM GD GH GT GS SN NO PR"},
    {0, kReal, 0, 0,
     u"NX NY NZ DE S FI FJ FK GI GJ GK HI HJ HK II IJ IK DW PN TN TB TR TF TM SG VE O1 O2 O3 O4 O5 O6 O7 O8 O9 AW BW "
     u"CW UX UY UZ U1 U2 U3 U4 U5 U6 U7 U8 U9"},
    {0, kReal, 0, 1,
     u"DA DR DC DO DM FD DI DT CP CF BT HD RT PT DU PD MP RF RE RD AT TL TD TI TX RO TG SQ TE RX RY RL DL CL XO YO ZO "
     u"WX WY WZ ZS SZ X1 Y1 Z1 X2 Y2 Z2 RM MF ET OT TK HT"},
    {0, kString, 0, 0, u"OI PP ST SP TS TT PA TP PG MN VA CN CS QV FV AU UC CM CR LM VB VC SF NC WN WI PC DN"},
    {1, kReal, 1, 1, u"X Y Z"},
    {1, kReal, 2, 1, u"XF YF ZF"},
    {1, kReal, 3, 1, u"XB YB ZB"},
    {1, kReal, 4, 1, u"I J K"},
    {1, kReal, 5, 0, u"XA YA ZA"},
    {1, kReal, 6, 1, u"BX BY BZ"},
    {1, kReal, 7, 1, u"CX CY CZ"},
    {1, kReal, 8, 0, u"VI VJ VK"},
    {1, kReal, 9, 0, u"IT JT KT"},
    {1, kReal, 10, 0, u"IF JF KF"},
    {2, kReal, 0, 0, u"N"},
    {3, kReal, 0, 0, u"AA"},
    {4, kLabel, 0, 0, u"MM SE CO CU UE SC SD WM TA MK ZT DB SJ FC PL TO SR"},
    {5, kReal, 0, 1, u"F RS RP RC"},
    {7, kString, 0, 0, u"EU WU"},
    {8, kLabel, 0, 0, u"MZ XP MW TC"},
    {9, kString, 0, 0, u"CD"},
    {10, kString, 0, 0, u"CT"},
    {11, kString, 0, 0, u"DV"},
};

// The initial label has to be one of the row's labels but need not be the first: CO lists ON first
// and starts on OFF. Nothing here checks this.
constexpr corBuiltInLabels kLabels[] = {
    {u"MM", u"LIN RAP CW CCW SPL CYC", u"LIN"},
    {u"SE", u"OFF CW CCW", u"OFF"},
    {u"CO", u"ON OFF FLOOD MIST TAPPING VACUUM THROUGH AIR DOUBLE", u"OFF"},
    {u"CU", u"ON OFF LEFT RIGHT", u"OFF"},
    {u"UE", u"MM INCH", u"MM"},
    {u"SC", u"MM INCH", u"MM"},
    {u"SD", u"DEG RAD", u"DEG"},
    {u"MZ", u"TOOL_TIP PIVOT GAUGE_FACE", u"TOOL_TIP"},
    {u"XP", u"OFF ON", u"OFF"},
    {u"MW", u"ON OFF", u"OFF"},
    {u"WM", u"EULER MACHINE", u"EULER"},
    {u"TA", u"3AXIS 5AXIS 3+2", u"3AXIS"},
    {u"MK",
     u"CUTTING LINK APPROACH RETRACT PLUNGE LEAD_IN LEAD_OUT CYCLE_LINK CYCLE_PLUNGE CYCLE_RAPID CYCLE_OUTPUT "
     u"JOINUP_3AXIS JOINUP",
     u"CUTTING"},
    {u"TC", u"ON OFF", u"OFF"},
    {u"ZT", u"ON OFF", u"OFF"},
    {u"DB", u"ON OFF", u"OFF"},
    {u"SJ",
     u"NONE SINGLE_PECKING DEEP_DRILL DEEP_DRILL_2 BREAK_CHIP TAPPING RIGID_TAPPING HELICAL REVERSE_HELICAL REAM "
     u"COUNTER_BORE BORE_3 BORE_4 BORE_5 HELICAL_CLOCKWISE REVERSE_HELICAL_CW PROFILE PROFILE_CW FINE_BORING CYCLE_1 "
     u"CYCLE_2 CYCLE_3 CYCLE_4 CYCLE_5",
     u"NONE"},
    {u"FC", u"PARTIAL_RETRACT FULL_RETRACT", u"FULL_RETRACT"},
    {u"PL", u"XY XZ YZ", u"XY"},
    {u"TO", u"TIP CENTRE", u"TIP"},
    {u"SR", u"ROUGHING FINISHING DRILLING SEMIFINISHING PROBING", u"FINISHING"},
};

}  // namespace

std::span<const corBuiltInGroup> corBuiltInGroups() { return kGroups; }

const corBuiltInLabels* corFindBuiltInLabels(std::u16string_view id) {
  // The match is exact, including case, and the first row with the id wins.
  const auto found =
      std::find_if(std::begin(kLabels), std::end(kLabels), [&](const auto& row) { return row.id == id; });
  return found == std::end(kLabels) ? nullptr : found;
}

const std::vector<corBuiltInRegister>& corBuiltInRegisterList() {
  // A function-local static is initialised once, even if several threads make the first call
  // together.
  static const std::vector<corBuiltInRegister> list = [] {
    std::vector<corBuiltInRegister> built;
    // The loop variable must stay a reference: its address is stored in the entry, and a copy
    // would be gone after the iteration.
    for (const corBuiltInGroup& group : kGroups) {
      corForEachWord(group.ids, [&](std::u16string_view id) {
        // The reference holds only until the next emplace_back, which may move the entries, so
        // each one is completed within its own visit.
        corBuiltInRegister& reg =
            built.emplace_back(corBuiltInRegister{utlBstring(id), &group, corFindBuiltInLabels(id), {}, {}});
        // PL, for example, gets XY, XZ and YZ with XY as initial label; X has no row and keeps
        // both fields empty.
        if (const corBuiltInLabels* row = reg.labelRow) {
          corForEachWord(row->labels, [&](std::u16string_view label) { reg.labels.emplace_back(label); });
          reg.initialLabel = utlBstring(row->initial);
        }
      });
    }
    return built;
  }();
  return list;
}
