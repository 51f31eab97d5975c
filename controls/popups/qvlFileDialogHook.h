#pragma once
// What the open and save dialogs check while they run. With the hook flags
// in force (enable-hook and Explorer style), the default extension follows
// the selected filter, and the save dialog refuses to overwrite a template
// (".qvt") and asks before it overwrites any other file. The default
// extension is appended to a save name without "." in its base name.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/popups/qvlFileMask.h"
#include "controls/popups/qvlPopupViews.h"

// Flags of the dialogs, as the pages give them.
inline constexpr std::uint32_t kFileOverwritePrompt = 0x2;
inline constexpr std::uint32_t kFileEnableHook = 0x20;
inline constexpr std::uint32_t kFileNoReadOnlyReturn = 0x8000;
inline constexpr std::uint32_t kFileExplorer = 0x80000;
inline constexpr std::uint32_t kFileDefaultFlags = 0x88182C;

class qvlFileDialogHook final : public qvlpopups::FileDialogEvents {
 public:
  qvlFileDialogHook(qvlpopups::PopupViews& views, std::vector<qvlFileMaskPair> pairs, int index, bool save,
                    std::uint32_t flags);

  bool HookActive() const { return hookActive_; }
  const std::u16string& DefaultExtension() const { return defaultExtension_; }

  void OnFilterChanged(int index) override;
  bool OnFileAccepted(std::u16string& path) override;

 private:
  qvlpopups::PopupViews& views_;
  std::vector<qvlFileMaskPair> pairs_;
  bool save_;
  bool hookActive_;
  std::u16string defaultExtension_;
};
