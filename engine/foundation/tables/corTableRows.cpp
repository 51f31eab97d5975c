#include "engine/foundation/tables/corTableRows.h"

namespace {

// Constant-initialized, so an installation during static initialization
// cannot be undone by this file's own initialization.
const corTableRowOperations* installed = nullptr;

}  // namespace

void corInstallTableRowOperations(const corTableRowOperations& operations) { installed = &operations; }

const corTableRowOperations* corTableRows() { return installed; }
