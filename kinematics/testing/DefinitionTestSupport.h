#pragma once
// What the definition tests share: a reader with a chain and a message
// output that keeps every error number, the staged installation root, and
// comparisons of loaded joints with expected ones.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "kinematics/mtkKinematicsReader.h"

namespace qvtest {

// The staged installation tree, which holds the schema and the templates.
inline const std::optional<std::string> kStagedRoot = std::string(QV_STAGE_DIR "/");

inline std::string DefinitionPath(const std::string& name) { return QV_TEST_DATA_DIR "/mtd/" + name; }

// Keeps the number of every error filed, in order.
class RecordingMessages : public utlInfoOutput {
 public:
  std::vector<int> numbers;
  void Error(int isError, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
             const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
             const char16_t* a7) override {
    numbers.push_back(number);
    utlInfoOutput::Error(isError, number, format, a1, a2, a3, a4, a5, a6, a7);
  }
};

class DefinitionTest : public ::testing::Test {
 protected:
  DefinitionTest() {
    messages.SetLocale(locale.Get(), 1);  // puts the arguments in
    messages.SetMessageCategory(utlInfoOutput::kMachineKinematicsError);
    chain.messages = &messages;
    reader.messages = &messages;
  }

  int LoadFile(const std::string& path) {
    return reader.Load(utlBstring::FromUtf8(path), mtkKinematicsReader::kFromFile, kStagedRoot);
  }
  int LoadListing(const utlBstring& text) { return reader.Load(text, mtkKinematicsReader::kFromListing, kStagedRoot); }
  int LoadTemplate() { return reader.Load(u"", mtkKinematicsReader::kFromTemplate, kStagedRoot); }

  std::vector<std::u16string> JointNames() const {
    std::vector<std::u16string> names;
    for (const auto& joint : chain.joints) names.push_back(joint->coordinate.name);
    return names;
  }
  const mtkJoint& Joint(const char16_t* name) const {
    const utlSafePointer<mtkJoint> joint = chain.FindJoint(name);
    if (!joint) throw std::runtime_error("no joint " + utlBstring(name).ToUtf8());
    return *joint;
  }
  // The last error's text without its category line.
  std::string LastError() const {
    const std::string text = messages.LastMsgText().ToUtf8();
    const std::string heading = "Machine Kinematics error!\n";
    return text.starts_with(heading) ? text.substr(heading.size()) : text;
  }
  int LastErrorNumber() const { return -messages.GetStoredCode() & 0x7FF; }

  qvcom::ComPtr<RecordingLocale> locale = qvcom::MakeObject<RecordingLocale>();
  RecordingMessages messages;
  mtkKinematicChain chain;
  mtkKinematicsReader reader{&chain};
};

// The joint as the definition should have made it (angles in radians).
inline void ExpectJoint(const mtkJoint& joint, const JointDefinition& expected) {
  SCOPED_TRACE(utlBstring(expected.name).ToUtf8());
  EXPECT_EQ(joint.coordinate.name, utlBstring(expected.name));
  EXPECT_EQ(joint.coordinate.type, expected.type);
  EXPECT_EQ(joint.location, expected.location);
  ExpectNear(joint.definition.point, expected.origin, 1e-12);
  ExpectNear(joint.definition.vector, expected.direction, 1e-12);
  EXPECT_NEAR(joint.coordinate.minimum, expected.minimum, 1e-12);
  EXPECT_NEAR(joint.coordinate.maximum, expected.maximum, 1e-12);
  EXPECT_NEAR(joint.initialValue, expected.initial, 1e-12);
}

// Two chains with the same joints in the same order.
inline void ExpectSameJoints(const mtkKinematicChain& actual, const mtkKinematicChain& expected) {
  ASSERT_EQ(actual.joints.size(), expected.joints.size());
  for (std::size_t i = 0; i < actual.joints.size(); ++i) {
    const mtkJoint& e = *expected.joints[i];
    ExpectJoint(*actual.joints[i], {e.coordinate.name.c_str(), e.coordinate.type, e.location, e.definition.point,
                                    e.definition.vector, e.coordinate.minimum, e.coordinate.maximum, e.initialValue});
  }
}

}  // namespace qvtest
