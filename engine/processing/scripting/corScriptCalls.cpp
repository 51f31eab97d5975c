#include "engine/processing/scripting/corScriptCalls.h"

#include <atomic>

namespace {

// Scripts may be created by engines on different threads.
std::atomic<std::uint64_t> lastSerial{0};

}  // namespace

corScriptCalls::corScriptCalls() : serial_(++lastSerial) {}
