#pragma once
// The example option files of the repository (examples/mill3axis.qvopt
// first) as texts and documents, for tests that read them.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/processing/optfile/testing/OptfileEngine.h"

namespace qvtest {

// A file of the repository's examples folder by name.
inline std::string ExampleFileText(const std::string& name) {
  std::ifstream in(QV_SOURCE_DIR "/examples/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << "examples/" << name << " not found";
  return text.str();
}

inline std::string ExampleOptionFileText() { return ExampleFileText("mill3axis.qvopt"); }

inline qvxml::Document ExampleOptionFile() {
  qvxml::Document document;
  EXPECT_TRUE(document.LoadBytes(ExampleOptionFileText()));
  EXPECT_EQ(document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  return document;
}

}  // namespace qvtest
