/*
 * Decides whether a keyboard action may fire, asking the toolbar before the menu.
 */
#include "shell/core/cntActionEnabling.h"

bool IsActionEnabled(cntActionCode action, const cntContainerToolbar& toolbar, const cntContainerMenu& menu) {
  for (cntActionCode always : {ActionCode('E', 'T'), ActionCode('E', 'C'), ActionCode('E', 'P'), ActionCode('E', 'D'),
                               ActionCode('E', 'S'), ActionCode('M', 'U'), ActionCode('M', 'D')})
    if (action == always) return true;
  const cntToolbarEntry* button = toolbar.FindEntry(action);
  if (button && button->Has(cntToolbarEntry::kEnabled)) return true;
  // A disabled button does not refuse by itself: an ungreyed menu item still lets the action
  // through.
  if (const cntMenuItem* item = menu.FindItem(action)) return !item->grayed;
  return button == nullptr;
}
