// Not a test: loads documents whose elements carry many attributes and
// prints each load's time, its multiple of the 2,000-attribute case's and of
// 2 MB of ordinary elements, measured in the same run. Loading stays linear
// in the input: an element of 200,000 attributes (2.3 MB) costs no more than
// a hundred times one of 2,000, and 2 MB of elements at the limit a small
// multiple of 2 MB of ordinary ones. The documents that the parser would
// take time quadratic in their size for (namespace declarations nested in
// scope, attribute defaults of the document type, the same attributes in
// UTF-7, a 128 MB attribute value) are refused within a small multiple of
// reading them.
//
//   build-release/tests/xml_attributes_bench [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/xml/attribute_guard.h"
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
  // 2 MB of elements of `attributes` each.
  const auto filled = [](std::size_t attributes) {
    std::string text = "<PROGRAM>";
    while (text.size() < (std::size_t{2} << 20)) text += Element(attributes);
    return text + "</PROGRAM>";
  };
  const auto nestedNamespaces = [] {
    std::string text;
    for (int depth = 0; depth < 256; ++depth) {
      text += "<e";
      for (int i = 0; i < 256; ++i) text += " xmlns:p" + std::to_string(depth) + "_" + std::to_string(i) + "='u'";
      text += ">";
    }
    return text;
  };
  const auto defaults = [] {
    std::string text = "<!DOCTYPE r [<!ATTLIST r";
    for (int i = 0; i < 200000; ++i) text += " a" + std::to_string(i) + " CDATA 'x'";
    return text + ">]><r/>";
  };
  const auto utf7 = [] {
    std::string text = "<?xml version='1.0' encoding='UTF-7'?><r+ACA-";
    for (int i = 0; i < 200000; ++i) text += "a" + std::to_string(i) + "+AD0AIg-1+ACIAIA-";
    return text + "/>";
  };
  const std::vector<Row> rows = {
      {"2,000 attributes", "<PROGRAM>" + Element(2000) + "</PROGRAM>"},
      {"20,000 attributes", "<PROGRAM>" + Element(20000) + "</PROGRAM>"},
      {"200,000 attributes", "<PROGRAM>" + Element(200000) + "</PROGRAM>"},
      {"2 MB, elements of 20 attributes", filled(20)},
      {"2 MB, elements of 256 attributes", filled(qvxml::detail::AttributeGuard::kMaxAttributes)},
      {"namespaces nested 256 deep", nestedNamespaces()},
      {"200,000 attribute defaults", defaults()},
      {"200,000 attributes in UTF-7", utf7()},
      {"a 128 MB attribute value", "<r a='" + std::string(std::size_t{128} << 20, 'v') + "'/>"},
  };
  // Each load against the smallest element's, and against 2 MB of ordinary
  // elements: both stay within a small multiple of their input's size.
  std::vector<double> seconds(rows.size());
  std::vector<bool> loaded(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool ok = false;
    seconds[i] = BestSeconds(rows[i].document, repeats, ok);
    loaded[i] = ok;
  }
  std::printf("%-34s %10s %10s %10s %12s %s\n", "document", "bytes", "seconds", "x 2,000", "x ordinary", "result");
  for (std::size_t i = 0; i < rows.size(); ++i)
    std::printf("%-34s %10zu %10.4f %10.1f %12.2f %s\n", rows[i].what, rows[i].document.size(), seconds[i],
                seconds[i] / seconds[0], seconds[i] / seconds[3], loaded[i] ? "loaded" : "refused");
  return 0;
}
