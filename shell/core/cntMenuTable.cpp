/*
 * Builds the main menu with its numeric ids and translates those ids into action codes.
 * LoadMainMenu assembles the tree from the small builders Command, Separator and Popup and returns
 * a fresh copy on each call. RemapMenuCommandIds then walks that tree and replaces each command's
 * id through MenuIdToActionCode, which searches the id table. The two steps are separate, so the
 * caller must run the remapping once after loading, before anything looks for an item by action
 * code.
 */
#include "shell/core/cntMenuTable.h"

#include <initializer_list>

namespace {

// One row of the id table: a menu id and the two letters that ActionCode packs into its action
// code.
struct MenuId {
  std::uint32_t id;
  char first, second;
};

// Menu ids before remapping and the action codes they stand for.
constexpr MenuId kMenuIds[] = {
    {222, 'S', 'N'},   {225, 'O', 'N'},   {223, 'S', 'L'},   {32834, 'F', 'O'}, {228, 'O', 'L'},   {32830, 'S', 'S'},
    {224, 'S', 'A'},   {32832, 'S', 'F'}, {313, 'S', 'P'},   {226, 'O', 'S'},   {227, 'O', 'A'},   {229, 'C', 'L'},
    {261, 'C', 'F'},   {231, 'C', 'U'},   {233, 'F', 'E'},   {234, 'E', 'U'},   {235, 'E', 'R'},   {32840, 'A', 'I'},
    {32841, 'A', 'B'}, {32842, 'A', 'T'}, {273, 'A', 'C'},   {274, 'A', 'P'},   {275, 'A', 'G'},   {276, 'A', 'F'},
    {277, 'A', 'A'},   {278, 'A', 'S'},   {32838, 'A', 'D'}, {32771, 'E', 'F'}, {32774, 'G', 'B'}, {32775, 'G', 'F'},
    {280, 'G', 'H'},   {281, 'G', 'T'},   {282, 'G', 'I'},   {283, 'G', 'S'},   {251, 'G', 'O'},   {247, 'V', 'M'},
    {241, 'P', 'S'},   {242, 'P', 'D'},   {243, 'P', 'A'},   {252, 'O', 'C'},   {245, 'P', 'W'},   {232, 'F', 'P'},
    {249, 'H', 'T'},   {250, 'H', 'A'},   {253, 'M', 'R'},   {254, 'M', 'S'},   {255, 'D', 'T'},   {292, 'D', 'B'},
    {256, 'D', 'A'},   {257, 'D', 'F'},   {32836, 'D', 'C'}, {239, 'E', 'D'},
};

// Starting states of a command, one bit each so that they can be combined; later changes are made
// on the loaded items.
enum Flags { kPlain = 0, kGrayed = 1, kChecked = 2 };

cntMenuItem Command(std::uint32_t id, const char16_t* caption, int flags = kPlain) {
  cntMenuItem item;
  item.caption = caption;
  item.id = id;
  // The masked bit converts to bool: kChecked (2) masked with kGrayed (1) gives 0, so a checked
  // item is not greyed.
  item.grayed = flags & kGrayed;
  item.checked = flags & kChecked;
  return item;
}

cntMenuItem Separator() {
  cntMenuItem item;
  item.separator = true;
  return item;
}

// The items are copied out of the initializer list into the submenu, so nested Popup calls can
// pass temporaries.
cntMenuItem Popup(const char16_t* caption, std::initializer_list<cntMenuItem> items) {
  cntMenuItem item;
  item.caption = caption;
  item.popup = true;
  item.submenu = items;
  return item;
}

}  // namespace

// Each command id used here needs a row in kMenuIds, or remapping turns it into 0 and lookups by
// action code no longer reach the item. The captions are also the texts handed to the translator,
// so rewording one changes its translation key. The order of the top-level popups matters to
// callers that remove one by position: File is 0 and Debug, the last, is 5, so taking Debug away
// shifts no other.
std::vector<cntMenuItem> LoadMainMenu() {
  return {
      Popup(u"&File", {Popup(u"New", {Command(222, u"&Session"), Command(225, u"&Option File")}),
                       Popup(u"Open", {Command(223, u"&Session..."), Command(32834, u"Session Folder..."),
                                       Command(228, u"&Option File...")}),
                       Separator(), Command(32830, u"&Save Session"), Command(224, u"Save Session File &As..."),
                       Command(32832, u"Save Session Folder As..."), Command(313, u"Properties"), Separator(),
                       Command(226, u"&Save Option File", kGrayed), Command(227, u"Save Option File &As...", kGrayed),
                       Separator(), Command(229, u"&Load CLDATA..."), Command(261, u"Load CLDATA &Folder..."),
                       Command(231, u"&Unload CLDATA", kGrayed), Separator(), Command(233, u"&Exit")}),
      Popup(u"&Edit",
            {Command(234, u"&Undo"), Command(235, u"&Redo", kGrayed), Separator(),
             Popup(u"&Add", {Command(32840, u"Parameter"), Command(32841, u"Block Number"),
                             Command(32842, u"Text Block"), Separator(), Command(273, u"&Command"),
                             Command(274, u"S&tandard Parameter", kGrayed), Command(275, u"&Group Parameter", kGrayed),
                             Separator(), Command(276, u"&Format", kGrayed), Command(277, u"Format &As...", kGrayed),
                             Separator(), Command(278, u"&Structure", kGrayed), Command(32838, u"Table", kGrayed)}),
             Command(32771, u"Find")}),
      Popup(u"&View", {Command(32774, u"Back"), Command(32775, u"Forward"), Separator(), Command(280, u"&History"),
                       Command(281, u"Settin&gs", kGrayed), Command(282, u"&Initialisation", kGrayed),
                       Command(283, u"&Script", kGrayed), Separator(), Command(251, u"&Output File"), Separator(),
                       Command(247, u"&Messages", kChecked)}),
      Popup(u"&Tools",
            {Command(241, u"&Process"), Command(242, u"Process As &Debug", kGrayed),
             Command(243, u"Process &All", kGrayed), Separator(), Command(252, u"&Integrity Checks...", kGrayed),
             Command(245, u"Postprocessing &Wizard...", kGrayed), Separator(), Command(232, u"&Options...")}),
      Popup(u"&Help", {Command(249, u"&Topics"), Command(250, u"&About Quorvel")}),
      Popup(u"&Debug",
            {Command(253, u"&Record Macro..."), Command(254, u"&Stop Recording", kGrayed), Separator(),
             Command(255, u"Run &Test..."), Command(292, u"Run Test &Step mode"), Command(256, u"Run &All Tests"),
             Command(257, u"Run &Failed Tests"), Command(32836, u"Collect Failed Tests", kChecked)}),
  };
}

cntActionCode MenuIdToActionCode(std::uint32_t menuId) {
  // The first matching row wins, so an id should stand in the table once. Id 222 gives S and N,
  // packed as 0x4E53.
  for (const MenuId& m : kMenuIds)
    if (m.id == menuId) return ActionCode(m.first, m.second);
  return 0;
}

// Changes the tree in place and must run only once per load: action codes are not menu ids, so a
// second run would find no rows and set the commands to 0.
void RemapMenuCommandIds(std::vector<cntMenuItem>& menu) {
  for (cntMenuItem& item : menu) {
    // A popup keeps its own id and only its contents are remapped. Separators take the other
    // branch, find no row and end with 0.
    if (item.popup) RemapMenuCommandIds(item.submenu);
    else
      item.id = MenuIdToActionCode(item.id);
  }
}
