#pragma once
// The text editor and block notes: a GtkSourceView without highlighting,
// OK, Cancel (or Close) and, for the block notes, the Autosave box; its
// context menu is the edit menu below, opened by the right button.
#include <cstdint>

#include "controls/popups/qvlPopupViews.h"

namespace qvlviews {

// The edit menu's command numbers.
enum EditCommand : std::int32_t {
  kEditCut = 32773,
  kEditCopy = 32774,
  kEditPaste = 32775,
  kEditDelete = 32776,
  kEditSelectAll = 32777,
  kEditUndo = 32778,
};

void RunEditorDialog(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                     qvlpopups::EditorWindow** open);

}  // namespace qvlviews
