#pragma once
// The graphical program's message output. Besides reporting the program's
// own errors it links the program to the locale manager and holds the
// message catalogue, localized once, in the language current at start.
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
};
