#pragma once
// The graphical program's message output. Besides reporting the program's
// own errors it links the program to the locale manager and holds the
// message catalogue, localized once, in the language current at start.
#include <optional>
#include <string>

#include "engine/foundation/util/utlInfoOutput.h"

class cntInfoOutput : public utlInfoOutput {
 public:
  // `debugLanguage`: the program's Debug switch, which localizes the
  // catalogue in English (United Kingdom) whatever the user's language.
  explicit cntInfoOutput(bool debugLanguage = false);
  ~cntInfoOutput() override = default;

  // Links a newly created locale manager with the program's translations;
  // without one the object stays unlinked and the texts stay English.
  void ConnectLocaleManager();
  void FillMessageTable() override;

  // A text of the user interface (a menu caption, the English text as the
  // key) in the current language: nothing when no locale manager is
  // linked; empty when the manager gives no text.
  std::optional<std::u16string> TranslateText(const std::u16string& text);
};
