#pragma once
// The add-as prompt of qvlCommonDialogs: a name and a format from a list.
// The page's texts come as seven fields joined by "<!!!>" (title, list
// label, name label, OK, Cancel, preset format, empty-name message; the
// last runs to the end, markers included), the formats one per line. The
// result is name, "<!!!>" and the selected format.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "controls/popups/qvlPopupViews.h"

inline constexpr std::u16string_view kTextMarker = u"<!!!>";

// The seven fields; where a marker is missing, its field and those after
// it are empty.
std::array<std::u16string, 7> SplitAddAsTexts(std::u16string_view texts);
// The formats in list order: empty lines skipped, sorted ignoring case,
// equal entries in the given order.
std::vector<std::u16string> SortedFormats(std::u16string_view formats);
// The entry that begins with `prefix` ignoring case, searched from the
// second entry to the last and then the first; -1 when none.
int FindFormat(const std::vector<std::u16string>& formats, std::u16string_view prefix);

class qvlCreateAsDialog final : private qvlpopups::PromptEvents {
 public:
  std::u16string Run(qvlpopups::PopupViews& views, std::u16string_view texts, std::u16string_view formats);
  bool IsOpen() const { return open_ != nullptr; }
  // The test hook: the name and the format found by FindFormat into the
  // open prompt, then OK; nothing when none is open.
  void EnterNameAndFormat(std::u16string_view name, std::u16string_view format);

 private:
  void OnPromptCommand(qvlpopups::DialogCommand command) override;

  std::array<std::u16string, 7> texts_;
  std::vector<std::u16string> formats_;
  std::u16string result_;
  qvlpopups::PopupViews* views_ = nullptr;
  qvlpopups::PromptWindow* open_ = nullptr;
};
