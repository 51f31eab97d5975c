#pragma once
// Whether a register reads one label ("ON", "RAP", ...), as ReadsText
// answers it, kept while the register's text serial stays: a modal switch
// asked several times a move compares its text once per change. The read
// itself still happens each time (it commits a pending output), so the
// register sees what ReadsText would do to it.
#include <cstdint>
#include <string_view>

#include "engine/foundation/registers/corRegBase.h"

class corLabelReading {
 public:
  explicit corLabelReading(std::u16string_view label) : label_(label) {}

  bool Reads(corRegBase& reg) {
    // Serials are unique across registers, and a changed text or type gets a
    // new one; TextSerial() answers 0 for a kind that makes its text anew at
    // each read, so a kept serial is never one of such a register.
    if (serial_ != 0 && reg.OwnTextSerial() == serial_) {
      reg.CommitPendingOutput();
      return answer_;
    }
    return ReadAgain(reg, reg.TextSerial());
  }
  // The same for a register that may be missing, which reads as nothing.
  bool Reads(corRegBase* reg) { return (reg != nullptr) && Reads(*reg); }

 private:
  // Out of line, so that a caller of the kept answer needs none of its stack.
  [[gnu::noinline]] bool ReadAgain(corRegBase& reg, std::uint64_t serial) {
    answer_ = reg.ReadsText(label_);
    serial_ = serial;
    return answer_;
  }

  std::u16string_view label_;
  std::uint64_t serial_ = 0;
  bool answer_ = false;
};
