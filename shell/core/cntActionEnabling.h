#pragma once
// Whether an action may fire from the keyboard: the editing and cursor
// actions always; otherwise an enabled toolbar button says yes, and failing
// that the action's menu item decides (plain or checked: yes; greyed: no).
// An action with neither button nor item (SC, the Debug actions without
// their menu) may fire.
#include "shell/core/cntContainerMenu.h"
#include "shell/core/cntContainerToolbar.h"

bool IsActionEnabled(cntActionCode action, const cntContainerToolbar& toolbar, const cntContainerMenu& menu);
