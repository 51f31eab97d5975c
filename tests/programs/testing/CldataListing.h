#pragma once
// Test helper: the records of an ASCII CLDATA file written one a line in
// the manner of APT (`FROM/0,0,50`, `GOTO/10,10,5`), so that a golden case's
// input reads at a glance. The listing stands beside the case's input; the
// golden test writes it when it accepts a case and fails when it is stale.
#include <string>
#include <vector>

#include "tests/programs/testing/CldataRecords.h"

namespace qvtest {

// The listing of `records`, read from the file named `inputName`.
std::string CldataListing(const std::vector<CldataRecord>& records, const std::string& inputName);

}  // namespace qvtest
