/*
 * Gives the mock transformer its constructor and destructor, both defaulted.
 */
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace qvtest {

MockTrsLink::MockTrsLink() = default;
MockTrsLink::~MockTrsLink() = default;

}  // namespace qvtest
