#pragma once
// The translator's message output: the reporting base shared by the readers
// and, through the translator, by its events. Besides the stored error it
// keeps where a run's progress stands and the state of a stop request.
#include <cstdint>

#include "engine/foundation/util/utlInfoOutput.h"

class trdInfoOutput : public utlInfoOutput {
 public:
  trdInfoOutput() = default;
  ~trdInfoOutput() override = default;

  // The base reset, and the progress and stop state back to a new run's.
  int Reset() override;
  // Keeps the position and total; the translator fires its event on top.
  void fire_on_progress(std::uint32_t position, std::uint32_t total) override;
  // Polled by the readers before every record. Reports and throws when a
  // stop was asked; the translator answers it from its stop event.
  virtual void CheckTerminate() {}

  std::uint32_t progressPosition = 0;
  std::uint32_t progressTotal = 1;
  std::int32_t stopSeen = 0;
  std::int32_t terminate = 0;
  // The next progress threshold in percent; raised by 5 per progress report.
  std::int32_t progressStep = 0;
  // Set for both passes of a two-pass run, whose progress spans both passes.
  bool twoPass = false;
  // 0 for a run's only or first pass, 1 for the second.
  std::int32_t pass = 0;
};
