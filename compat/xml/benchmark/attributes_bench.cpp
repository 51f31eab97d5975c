// Not a test: loads documents whose elements carry many attributes and
// prints each load's time and its multiple of the 2,000-attribute case's,
// measured in the same run. Loading must stay linear in the input: an
// element of 200,000 attributes (2.3 MB) costs no more than a hundred
// times the small case, however the parser itself fares with it.
//
//   build-release/tests/xml_attributes_bench [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/xml/document.h"

namespace {

std::string Element(std::size_t attributes) {
  std::string text = "<GO";
  for (std::size_t i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text + "/>";
}

struct Row {
  const char* what;
  std::string document;
};

double BestSeconds(const std::string& document, int repeats, bool& loaded) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    qvxml::Document doc;
    const auto start = std::chrono::steady_clock::now();
    loaded = doc.LoadBytes(document);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Elements of 1,000 attributes (the most one may carry) filling 2 MB.
  std::string atTheLimit = "<PROGRAM>";
  while (atTheLimit.size() < (std::size_t{2} << 20)) atTheLimit += Element(1000);
  atTheLimit += "</PROGRAM>";
  const std::vector<Row> rows = {
      {"2,000 attributes", "<PROGRAM>" + Element(2000) + "</PROGRAM>"},
      {"20,000 attributes", "<PROGRAM>" + Element(20000) + "</PROGRAM>"},
      {"200,000 attributes", "<PROGRAM>" + Element(200000) + "</PROGRAM>"},
      {"2 MB of 1,000-attribute elements", atTheLimit},
  };
  std::printf("%-34s %10s %10s %12s %s\n", "document", "bytes", "seconds", "x 2,000", "result");
  double base = 0.0;
  for (const Row& row : rows) {
    bool loaded = false;
    const double seconds = BestSeconds(row.document, repeats, loaded);
    if (base == 0.0) base = seconds;
    std::printf("%-34s %10zu %10.4f %12.1f %s\n", row.what, row.document.size(), seconds, seconds / base,
                loaded ? "loaded" : "refused");
  }
  return 0;
}
