#pragma once
// The example option file with more user parameters, for the tests and the
// benchmark that compare a larger file's outline with the example's.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qvtest {

inline const std::filesystem::path kOutlineExample = std::filesystem::path(QV_SOURCE_DIR) / "examples/mill3axis.qvopt";

// The example with `count` more user parameters in its first format,
// written into `folder`.
inline std::filesystem::path ExampleWithMoreParameters(int count, const std::filesystem::path& folder) {
  std::ifstream in(kOutlineExample);
  std::stringstream text;
  text << in.rdbuf();
  std::string xml = text.str(), more;
  for (int i = 0; i < count; ++i)
    more += "\n      <qvl:user-param id=\"UP" + std::to_string(i) + "\" name=\"User parameter " + std::to_string(i) +
            "\"/>";
  xml.insert(xml.find('>', xml.find("<qvl:format ")) + 1, more);
  const std::filesystem::path out = folder / ("mill3axis_more" + std::to_string(count) + ".qvopt");
  std::ofstream(out) << xml;
  return out;
}

}  // namespace qvtest
