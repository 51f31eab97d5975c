#pragma once
// The engine's processing state and the base of the processors and of the
// option-file reader. The engine object is its own message output, so the
// processors report through the context of corInfoOutput.
#include "engine/processing/messages/corInfoOutput.h"

class corProcessorBase : public corInfoOutput {
 public:
  ~corProcessorBase() override = default;

  // Back to the state before any option file: shared state, register map,
  // default word format, standard blocks and tables. Run at construction,
  // after every run and before an option file is read; never fails.
  virtual void ResetState() = 0;
};
