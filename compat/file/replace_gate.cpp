#include "compat/file/replace_gate.h"

#include <time.h>

#include <atomic>

namespace qvfile::replace_gate {
namespace {

// The renames under way, with the top bit set once the end has begun.
constexpr std::uint64_t kEnding = std::uint64_t{1} << 63;
std::atomic<std::uint64_t> state{0};
std::atomic<std::uint64_t> finished{0};

}  // namespace

bool Enter() {
  std::uint64_t now = state.load();
  do {
    if (now & kEnding) return false;
  } while (!state.compare_exchange_weak(now, now + 1));
  return true;
}

void Leave(bool finishedFile) {
  if (finishedFile) finished.fetch_add(1);
  state.fetch_sub(1);
}

std::uint64_t Finished() { return finished.load(); }

std::uint64_t ClaimEnd() {
  state.fetch_or(kEnding);
  // A rename is one system call: a second is long past any that completes.
  const struct timespec step { 0, 1000000 };
  for (int waited = 0; (state.load() & ~kEnding) != 0 && waited < 1000; ++waited) ::nanosleep(&step, nullptr);
  return finished.load();
}

}  // namespace qvfile::replace_gate
