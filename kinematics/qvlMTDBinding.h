#pragma once
// The link from a chain or joint object to what it shows: the transformer's
// chain or one of its joints, which the object does not own. A token of the
// chain tells whether the target is still there, so that an object kept
// longer than the transformer, or than the joints of the machine it was made
// for, fails cleanly instead of reaching released memory.
#include <memory>
#include <utility>

#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlSafePointer.h"

template <class T>
class qvlMTDBinding {
 public:
  qvlMTDBinding() = default;
  qvlMTDBinding(T& target, std::weak_ptr<const void> lifetime) : target_(&target), lifetime_(std::move(lifetime)) {}

  // The target. Raises without a message (so "Unexpected error") when the
  // object was never bound; reports 226 and raises when the target is gone.
  T& Get(utlInfoOutput& messages) const {
    if (!target_) throw utlReportedError();
    if (lifetime_.expired()) {
      messages.Error(1, 226, u"Incorrect function call - no kinematics data available");
      throw utlReportedError();
    }
    return *target_;
  }

 private:
  utlSafePointer<T> target_;
  std::weak_ptr<const void> lifetime_;
};
