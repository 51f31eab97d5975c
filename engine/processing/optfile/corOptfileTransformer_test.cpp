// The example option file set up on the real transformer: its machine-tool
// definition, feed limits and retract settings are accepted.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"

namespace {

TEST(corOptfileReaderWithTransformer, ExampleOptionFileIsAccepted) {
  qvtest::TempUserSettings settings;
  // The library is loaded before CreateInstance asks for a class by name; ASSERT stops the test
  // here, as nothing below can work without the transformer.
  ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY));
  qvcom::ComPtr<ImxsTrsLink> transformer;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, transformer.PutVoid()), qvcom::S_OK);

  qvtest::OptfileEngine e;
  // The fixture's constructor has linked its IdentityTrsLink in both places. Both are replaced, or
  // the registers and the shared data would work with different transformers.
  e.shared.Transformer = transformer;
  e.registers.Transformer = transformer;
  ASSERT_TRUE(e.Read(qvtest::ExampleOptionFile()))
      << e.LastError() << " / " << qvtext::Utf16ToUtf8(e.output.LastMsgText());
  // Initialising comes after Read, because reading the configuration is what hands the transformer
  // its machine definition, and the axis names are asked for last.
  int result = 0;
  EXPECT_EQ(transformer->InitializeMultiaxisProcessor(&result), qvcom::S_OK);
  qvcom::Bstr names;
  EXPECT_EQ(transformer->GetAxesNames(&names), qvcom::S_OK);
  EXPECT_NE(names.Str().find(u'X'), std::u16string_view::npos) << names.ToUtf8();
  EXPECT_NE(names.Str().find(u'Z'), std::u16string_view::npos) << names.ToUtf8();
  e.shared.Transformer = nullptr;
  e.registers.Transformer = nullptr;
}

}  // namespace
