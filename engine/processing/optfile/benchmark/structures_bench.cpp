// Not a test: reads the example option file into an engine with a chain of
// structures that each hold the one before twice, of growing depth, and
// prints each read's time as a multiple of the plain example's, measured in
// the same run. The expansion is bounded (100,000 items): from depth 16 on
// (the LM block also serves LC, so it is expanded twice) the read is
// refused, and its time stays the same multiple of the example's however
// deep the chain goes (at depth 40 it grew to gigabytes).
//
//   build-release/tests/optfile_structures_bench [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/processing/engineobject/testing/FuzzEngine.h"

namespace {

std::string Example() {
  std::ifstream in(QV_SOURCE_DIR "/examples/mill3axis.qvopt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example with structures S0..S<depth> and the LM command holding the last.
std::string Doubling(const std::string& example, int depth) {
  if (depth < 0) return example;
  std::string structures = "<qvl:library>";
  for (int i = 0; i <= depth; ++i) {
    const std::string inner = i == 0 ? "<qvl:cmd-item-text><qvl:text>x</qvl:text></qvl:cmd-item-text>"
                                     : "<qvl:cmd-item-struct id=\"S" + std::to_string(i - 1) +
                                           "\"/><qvl:cmd-item-struct id=\"S" + std::to_string(i - 1) + "\"/>";
    structures += "<qvl:structure id=\"S" + std::to_string(i) + "\"><qvl:definition><qvl:block>" + inner +
                  "</qvl:block></qvl:definition></qvl:structure>\n";
  }
  structures += "</qvl:library>";
  std::string text = example;
  const std::string lm = "<qvl:command id=\"LM\">";
  const std::size_t block = text.find("<qvl:block>", text.find(lm));
  text.insert(block + 11, "<qvl:cmd-item-struct id=\"S" + std::to_string(depth) + "\"/>");
  const std::string commandsEnd = "</qvl:commands>";
  text.insert(text.find(commandsEnd) + commandsEnd.size(), structures);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string example = Example();
  qvfuzz::FuzzEngine& engine = qvfuzz::FuzzEngine::Shared();
  std::printf("%-22s %10s %10s %10s %s\n", "structures", "bytes", "seconds", "x example", "result");
  double base = 0;
  for (const int depth : {-1, 8, 12, 16, 17, 20, 30, 40}) {
    const std::string text = Doubling(example, depth);
    double best = 1e300;
    bool read = false;
    for (int i = 0; i < repeats; ++i) {
      const auto start = std::chrono::steady_clock::now();
      read = engine.SetOptionFile(text);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (depth < 0) base = best;
    const std::string what = depth < 0 ? "none (the example)" : "doubling, depth " + std::to_string(depth);
    std::printf("%-22s %10zu %10.4f %10.1f %s\n", what.c_str(), text.size(), best, best / base,
                read ? "read" : "refused");
  }
  return 0;
}
