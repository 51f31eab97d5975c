#include "compat/file/settling_file.h"

#include <chrono>
#include <thread>

namespace qvfile {

bool ChangesOnAWatch(std::int64_t changedNs, const std::function<bool()>& changed) {
  if (changed()) return true;
  using namespace std::chrono;
  const std::int64_t nowNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  if (nowNs - changedNs > duration_cast<nanoseconds>(seconds(1)).count()) return false;
  for (const auto until = steady_clock::now() + milliseconds(100); steady_clock::now() < until;) {
    std::this_thread::sleep_for(milliseconds(5));
    if (changed()) return true;
  }
  return false;
}

}  // namespace qvfile
