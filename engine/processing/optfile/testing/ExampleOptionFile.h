#pragma once
// The example option file of the repository (examples/mill3axis.qvopt) as a
// document, for tests that read it.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/processing/optfile/testing/OptfileEngine.h"

namespace qvtest {

inline std::string ExampleOptionFileText() {
  std::ifstream in(QV_SOURCE_DIR "/examples/mill3axis.qvopt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << "examples/mill3axis.qvopt not found";
  return text.str();
}

inline qvxml::Document ExampleOptionFile() {
  qvxml::Document document;
  EXPECT_TRUE(document.LoadBytes(ExampleOptionFileText()));
  EXPECT_EQ(document.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  return document;
}

}  // namespace qvtest
