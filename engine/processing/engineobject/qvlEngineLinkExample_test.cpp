// The example option file through the engine object: one program model by
// the document walk, by the stream and fed command by command gives the
// same NC file.
#include <gtest/gtest.h>

#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/testing/EngineRunFixture.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"

namespace {

using qvcom::S_OK;

// The roads see the same values here: the MS carries no parameters, no
// parameter is empty, and the model document travels with the stream and
// the fed commands.
const std::u16string kPart =
    u"<PROGRAM name='part' units='MM' multiaxis='0' commtotal='12'>"
    u"<PS/><LF><TN>1</TN></LF><TP><TP><![CDATA[ROUGH]]></TP></TP><ON><S>1200</S></ON><MS/>"
    u"<RM><X>0</X><Y>0</Y><Z>5</Z></RM><LM><X>10</X><Y>0</Y><Z>0</Z><F>300</F></LM>"
    u"<LM><X>10</X><Y>10.5</Y></LM><LM><X>0</X></LM><RM><Z>50</Z></RM><OF/><PE/></PROGRAM>";

class EngineExampleTest : public qvtest::EngineRunFixture {
 protected:
  void LoadExample() {
    qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
    ASSERT_EQ(engine->SetMultiaxisTransformerPtr(&link, nullptr), S_OK);
    const auto document = qvxml::MakeDocumentObject(qvtest::ExampleOptionFile());
    std::int32_t access = -1;
    ASSERT_EQ(engine->SetOptionFile(document.Get(), &access), S_OK) << events->LastText(kEventOnError);
    ASSERT_EQ(access, 3);
  }
  void SetUp() override {
    EngineRunFixture::SetUp();
    transformer->SetVersion(u"3, 0");
  }
  qvcom::ComPtr<qvtest::IdentityTrsLink> transformer = qvcom::MakeObject<qvtest::IdentityTrsLink>();
};

TEST_F(EngineExampleTest, TheDocumentTheStreamAndTheFedCommandsGiveTheSameFile) {
  std::string files[3];
  for (int road = 0; road < 3; ++road) {
    SCOPED_TRACE(road);
    LoadExample();
    const qvcom::HRESULT hr = road == 0 ? RunDocument(kPart) : road == 1 ? RunStream(kPart) : RunFed(kPart);
    EXPECT_EQ(hr, S_OK) << events->LastText(kEventOnError);
    files[road] = ReadFile();
  }
  EXPECT_NE(files[0].find("ROUGH"), std::string::npos) << files[0];
  EXPECT_NE(files[0].find("X10."), std::string::npos) << files[0];
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(files[2], files[0]);
}

}  // namespace
