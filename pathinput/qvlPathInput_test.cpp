// The qvlPathInput component as programs use it: registered from the staged
// library, created by ProgID, and driven through its interface.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"
#include "pathinput/ItrdCLDataTranslator.h"
#include "pathinput/testing/RecordingEngine.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;

// Loads the built library under temporary user settings, checks the entries registered there, then
// sends one input file down both roads of the translator. The first gives a document whose opening
// commands are compared; the second drives a recording engine whose trace must begin and end as a
// complete run does. Both ProgIDs go through the whole sequence, each with its own translator and
// engine.
const std::string kLibrary = QV_PATH_INPUT;

class PathInputComponent : public ::testing::Test {
 protected:
  // The temporary settings already exist here, as fixture members are built before SetUp; a failed
  // load keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLibrary)); }
  qvtest::TempUserSettings settings_;
};

TEST_F(PathInputComponent, TheClassIsRegisteredAtTheStagedLibrary) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string classKey = qvcom::ClassKeyPath(kCLDataTranslatorClass.clsid);
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLibrary));
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(store.ReadString(classKey, u""), u"trdCLDataTranslator Class");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\QvlPathInput.trdCLDataTranslator\\CurVer", u""),
            u"QvlPathInput.trdCLDataTranslator.1");
  EXPECT_NE(kLibrary.find("/stage/sys/ocx/qvlPathInput.so"), std::string::npos);
}

TEST_F(PathInputComponent, CreatedByProgIdItReadsIntoADocumentAndIntoAnEngine) {
  for (std::u16string_view name : {std::u16string_view(u"QvlPathInput.trdCLDataTranslator"),
                                   std::u16string_view(u"QvlPathInput.trdCLDataTranslator.1")}) {
    ComPtr<ItrdCLDataTranslator> translator;
    ASSERT_EQ(qvcom::CreateInstance(name, ItrdCLDataTranslator::iid, translator.PutVoid()), S_OK);
    EXPECT_TRUE(translator.As<qvcom::IConnectionPointContainer>());
    Bstr path;
    ASSERT_EQ(translator->GetModulePath(&path), S_OK);
    EXPECT_EQ(path.ToUtf8(), kLibrary);
    Bstr version;
    translator->get_Version(&version);
    EXPECT_EQ(version, u"3, 0");

    const Bstr input = Bstr::FromUtf8(std::string(QV_TEST_DATA_DIR) + "/golden/program_3axis/input.cut");
    ComPtr<qvcom::IUnknown> object;
    ASSERT_EQ(translator->ReadCLDATA2XML(input, object.Put()), S_OK);
    const auto document = qvxml::DocumentOf(object.Get());
    ASSERT_TRUE(document);
    // Nine characters cover the first three commands, each with a space before it.
    EXPECT_EQ(trdtest::CommandsOf(*document).substr(0, 9), " PS LF ON");

    const auto engine = qvcom::MakeObject<trdtest::RecordingEngine>();
    // The trace is read right after this call, so the streaming pass has to run inside it; a
    // non-zero put_Threading would let the call return at once.
    ASSERT_EQ(translator->ReadCLDATA(input, ItrdCLDataTranslator::kOutputNone, engine.Get()), S_OK);
    // A backward search from position 0 can match only at the start, so a result of 0 means the
    // trace has this prefix.
    EXPECT_EQ(engine->trace.rfind("StartProcessing name=\"BRACKET 12\"", 0), 0u);
    // "EndProcessing" and its line break make 14 characters.
    EXPECT_EQ(engine->trace.substr(engine->trace.size() - 14), "EndProcessing\n");
  }
}

}  // namespace
