// The qvlKinematics component as programs use it: registered in the user's
// settings, created by class identifier or ProgID, finding its installation
// from its own path, and driven as the engine drives it.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/connection.h"
#include "compat/object/safearray.h"
#include "compat/settings/settings_store.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/IqvlMTDChain.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "kinematics/mxsTrsLinkClass.h"
#include "kinematics/qvlMTDClasses.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;

// The build passes this path in. The fixture loads the library from it and the tests compare the
// registered path with it character by character, so both must use the same spelling.
const std::string kLibrary = QV_KINEMATICS_LIBRARY;

// A file that cannot be opened gives empty text here and no failure, so check the path first when
// a test on a listing fails.
std::u16string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return qvtext::Utf8ToUtf16(text.str());
}

class ComponentTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on without its component.
  void SetUp() override { ASSERT_TRUE(qvtest::LoadComponent(kLibrary)); }
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one. After a failed creation the pointer may be null, so each caller
  // asserts it before use.
  ComPtr<ImxsTrsLink> Create(std::u16string_view name) {
    ComPtr<ImxsTrsLink> link;
    EXPECT_EQ(qvcom::CreateInstance(name, ImxsTrsLink::iid, link.PutVoid()), S_OK) << qvtext::Utf16ToUtf8(name);
    return link;
  }
  // What the engine does per position: feed and compensation, the aim, then
  // every position it hands out.
  std::vector<std::vector<double>> Position(ImxsTrsLink& link, const double point[3], const double vector[3]) {
    // The null argument declines the optional result; the return code alone is checked here and in
    // the set-up calls below.
    EXPECT_EQ(link.SetDefaultFeedrate(1, 100, nullptr), S_OK);
    int result = 0, isSet = 0;
    EXPECT_EQ(link.SetGeometryCompensation(3, 0.0, &result), S_OK);
    EXPECT_EQ(link.SetPosition(point, vector, 0, &isSet), S_OK) << LastText(link);
    std::vector<std::vector<double>> positions;
    mtkMachineCoordSet coords;
    double outputPoint[3], toolVector[3], feed = 0;
    // Starts at 1 so that the first call is made at all. The call that clears the flag adds
    // nothing: one position takes two calls, the first storing it and the second ending the loop.
    for (int got = 1; got;) {
      EXPECT_EQ(link.GoToNextLinearizedPosition(&coords, outputPoint, toolVector, &feed, &got), S_OK);
      // The values are copied out because the next call fills the same coords again.
      if (got) positions.emplace_back(coords.values.begin(), coords.values.end());
    }
    return positions;
  }
  // Streamed behind an assertion, this runs only when that assertion has failed, since gtest
  // evaluates the streamed part on failure alone. A passing test therefore makes no extra call on
  // the link.
  static std::string LastText(ImxsTrsLink& link) {
    Bstr text;
    link.get_LastMsgText(&text);
    return text.ToUtf8();
  }

  // As a member it is constructed before SetUp loads the component and destroyed after the test
  // body. gtest builds a new fixture for each test, so no test sees what another one registered.
  qvtest::TempUserSettings settings_;
};

TEST_F(ComponentTest, TheClassIsRegisteredAtTheLibrarysPathAndTheSecondIdentifierIsNot) {
  const auto store = qvsettings::SettingsStore::User();
  const std::u16string classKey = qvcom::ClassKeyPath(kTransformerClass.clsid);
  EXPECT_EQ(store.ReadString(classKey + u"\\InprocServer32", u""), qvtext::Utf8ToUtf16(kLibrary));
  EXPECT_EQ(store.ReadString(classKey, u""), u"mxsTrsLink2 Class");
  EXPECT_EQ(store.ReadString(u"Software\\Classes\\qvlMultiaxis.mxsTrsLink2\\CurVer", u""),
            u"qvlMultiaxis.mxsTrsLink2.1");
  // The class table marks this class as served only, so loading the library must leave no server
  // path for it: the value is absent, not merely empty.
  EXPECT_EQ(store.ReadString(qvcom::ClassKeyPath(kTransformerBatchClass.clsid) + u"\\InprocServer32", u""),
            std::nullopt);
  // The installation is found from the library's own location, so the other tests mean something
  // only if the library under test lies in the staged folder tree.
  EXPECT_NE(kLibrary.find("/stage/sys/ocx/qvlKinematics.so"), std::string::npos);
}

TEST_F(ComponentTest, CreatedByClassIdentifierAndByEachProgId) {
  // The batch program registers the second identifier itself.
  ASSERT_EQ(qvcom::RegisterClass(kTransformerBatchClass, qvtext::Utf8ToUtf16(kLibrary)), S_OK);
  for (std::u16string_view name :
       {std::u16string_view(u"{D797D526-F0E0-4f0f-882C-630493AA3692}"),
        std::u16string_view(u"qvlMultiaxis.mxsTrsLink2.1"), std::u16string_view(u"qvlMultiaxis.mxsTrsLink2"),
        std::u16string_view(u"{955E0C07-C8EF-4B59-B6AB-4DAF153DAAD2}"),
        std::u16string_view(u"qvlMultiaxis.mxs4Astrane")}) {
    auto link = Create(name);
    ASSERT_TRUE(link);
    // IDispatch is what scripts call through, and the connection point container is where clients
    // attach their event sinks. Both must be there whichever name created the object.
    EXPECT_TRUE(link.As<qvcom::IDispatch>());
    EXPECT_TRUE(link.As<qvcom::IConnectionPointContainer>());
    Bstr version;
    ASSERT_EQ(link->get_Version(&version), S_OK);
    EXPECT_EQ(version, u"3, 0");
  }
}

TEST_F(ComponentTest, FindsItsInstallationFromItsOwnPath) {
  auto link = Create(u"qvlMultiaxis.mxsTrsLink2");
  ASSERT_TRUE(link);
  qvcom::Variant path;
  ASSERT_EQ(link->GetModulePath(&path), S_OK);
  // The set-up below depends on this path, because the template is looked up in the installation
  // it points to.
  EXPECT_EQ(path.StringValue().ToUtf8(), QV_STAGE_DIR "/sys/ocx/qvlKinematics.so");

  // The simple set-up reads the installed template.
  ASSERT_EQ(link->SetAxesNumber(3, nullptr), S_OK);
  ASSERT_EQ(link->SetInitialToolvector(0, 0, 1, nullptr), S_OK);
  ASSERT_EQ(link->InitializeMultiaxisProcessor(nullptr), S_OK) << LastText(*link);
  const double up[3] = {0, 0, 1};
  const struct {
    // With three linear axes and the tool along Z the axis values equal the programmed point, so
    // (10, 20, 30) must come back as 10, 20, 30. The last move repeats the one before it and must
    // still give a position of its own.
    double point[3];
    std::vector<double> axes;
  } moves[] = {{{10, 20, 30}, {10, 20, 30}}, {{-1.5, 0, 2}, {-1.5, 0, 2}}, {{-1.5, 0, 2}, {-1.5, 0, 2}}};
  for (const auto& move : moves) {
    const auto positions = Position(*link, move.point, up);
    // Position drains the link each time, so a count above one would mean an extra point on the
    // way or one left over from the previous move.
    ASSERT_EQ(positions.size(), 1u);
    ASSERT_EQ(positions[0].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(positions[0][i], move.axes[i], 1e-12);
  }
}

TEST_F(ComponentTest, ReadsADefinitionListingAsTheEngineHandsItOver) {
  auto link = Create(u"qvlMultiaxis.mxsTrsLink2.1");
  ASSERT_TRUE(link);
  ASSERT_EQ(link->SetAxesNumber(6, nullptr), S_OK);
  Bstr info;
  ASSERT_EQ(link->LoadMTDListing(Bstr(ReadText(QV_TEST_DATA_DIR "/mtd/example.mtd")), &info), S_OK) << LastText(*link);
  EXPECT_NE(info.ToUtf8().find("Machine Kinematics info:"), std::string::npos);
  ASSERT_EQ(link->InitializeMultiaxisProcessor(nullptr), S_OK) << LastText(*link);
  mtkKinematicChain* chain = nullptr;
  ASSERT_EQ(link->GetKinematicChain(&chain), S_OK);
  // Finding C shows that the joints come from the listing and not from a default machine.
  ASSERT_TRUE(chain->FindJoint(u"C"));

  const double point[3] = {5, 6, 7}, up[3] = {0, 0, 1};
  const auto positions = Position(*link, point, up);
  ASSERT_EQ(positions.size(), 1u);
  double tip[3];
  // Runs the kinematics the other way: the axis values found for the point (5, 6, 7) must put the
  // tool tip back on it, whatever those values are.
  ASSERT_EQ(link->GetToolTipPoint(tip), S_OK);
  EXPECT_NEAR(tip[0], 5, 1e-9);
  EXPECT_NEAR(tip[1], 6, 1e-9);
  EXPECT_NEAR(tip[2], 7, 1e-9);

  // A definition that cannot be read: the reader's message, and no machine.
  info = Bstr(u"");
  // The return value packs the message number into a result code, so the number is taken out
  // before it is compared.
  EXPECT_EQ(mxsTrsMessageNumber(link->LoadMTDListing(Bstr(u"<machine"), &info)), 612);
  EXPECT_EQ(info, u"Model failed.");
  ASSERT_EQ(link->GetKinematicChain(&chain), S_OK);
  // The failed load must also drop the joints of the machine read before it; otherwise the link
  // would go on with a definition the caller meant to replace.
  EXPECT_TRUE(chain->joints.empty());
}

TEST_F(ComponentTest, AnswersByName) {
  auto link = Create(u"qvlMultiaxis.mxsTrsLink2");
  ASSERT_TRUE(link);
  auto dispatch = link.As<qvcom::IDispatch>();
  qvcom::Variant result;
  ASSERT_EQ(qvcom::GetProperty(dispatch.Get(), u"Version", &result), S_OK);
  EXPECT_EQ(result.ToBstr(), u"3, 0");
  EXPECT_EQ(qvcom::CallMethod(dispatch.Get(), u"SetAxesNumber", {qvcom::Variant(std::int32_t{3})}), S_OK);
  EXPECT_EQ(qvcom::CallMethod(dispatch.Get(), u"SetInitialToolvector", {0.0, 0.0, 1.0}), S_OK);
  EXPECT_EQ(qvcom::CallMethod(dispatch.Get(), u"InitializeMultiaxisProcessor", {}), S_OK);
  ASSERT_EQ(qvcom::CallMethod(dispatch.Get(), u"GetAxisInfo", {qvcom::Variant(u"Z")}, &result), S_OK);
  ASSERT_TRUE(result.ArrayValue());
  // Element 3 of the returned array holds the axis name, so asking for Z must give Z back.
  EXPECT_EQ(result.ArrayValue()->Elements()[3].ToBstr(), u"Z");
  ASSERT_EQ(qvcom::CallMethod(dispatch.Get(), u"GetToolVector", {}, &result), S_OK);
  ASSERT_TRUE(result.ArrayValue());
  // The third component is the Z of the tool vector (0, 0, 1) set by name above.
  EXPECT_EQ(result.ArrayValue()->Elements()[2].ToDouble(), 1.0);
  ASSERT_EQ(qvcom::CallMethod(dispatch.Get(), u"GetTolerancesObjectPtr", {}, &result), S_OK);
  // The tolerances object is handed over as a bare pointer inside the variant, so only its type
  // and that it is not null can be checked here.
  EXPECT_EQ(result.Type(), qvcom::VT_BYREF);
  EXPECT_NE(result.ByRefPointer(), nullptr);
  // Compares the two routes with each other and not with a fixed code: a call by name must pass on
  // the very result of the direct call, also for a negative feed.
  EXPECT_EQ(qvcom::CallMethod(dispatch.Get(), u"SetDefaultFeedrate", {qvcom::Variant(std::int32_t{1}), -3.0}),
            link->SetDefaultFeedrate(1, -3.0, nullptr));
}

TEST_F(ComponentTest, ServesTheChainAndJointClassesAndHandsOutTheMachinesJoints) {
  const auto store = qvsettings::SettingsStore::User();
  for (const qvcom::ClassInfo* info : {&kMTDChainClass, &kMTDJointClass}) {
    EXPECT_EQ(store.ReadString(qvcom::ClassKeyPath(info->clsid) + u"\\InprocServer32", u""),
              qvtext::Utf8ToUtf16(kLibrary));
    EXPECT_EQ(store.ReadString(qvcom::ProgIdKeyPath(info->versionIndependentProgId) + u"\\CurVer", u""),
              std::u16string(info->progId));
  }
  // Made directly by a client, they are bound to nothing.
  ComPtr<IqvlMTDChain> loose;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlKinematics.qvlMTDChain", IqvlMTDChain::iid, loose.PutVoid()), S_OK);
  std::int32_t count = -1;
  // An unbound object raises without reporting a message of its own, and the frame around the call
  // turns that into message 2.
  EXPECT_EQ(mxsTrsMessageNumber(loose->get_Count(&count)), 2);  // "Unexpected error"
  ComPtr<IqvlMTDJoint> looseJoint;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlKinematics.qvlMTDJoint.1", IqvlMTDJoint::iid, looseJoint.PutVoid()), S_OK);
  Bstr name;
  EXPECT_EQ(mxsTrsMessageNumber(looseJoint->get_Name(&name)), 2);

  auto link = Create(u"qvlMultiaxis.mxsTrsLink2");
  ASSERT_TRUE(link);
  ASSERT_EQ(link->LoadMTDListing(Bstr(ReadText(QV_TEST_DATA_DIR "/mtd/example.mtd")), nullptr), S_OK)
      << LastText(*link);
  IqvlMTDChain* raw = nullptr;
  ASSERT_EQ(link->GetMTDChain(&raw), S_OK);
  // Adopt takes over the reference that GetMTDChain handed out, so it is released once, at the end
  // of the test. The machine pointer below is a plain view of the transformer's own chain and is
  // not released.
  const auto chain = ComPtr<IqvlMTDChain>::Adopt(raw);
  mtkKinematicChain* machine = nullptr;
  ASSERT_EQ(link->GetKinematicChain(&machine), S_OK);
  ASSERT_EQ(chain->get_Count(&count), S_OK);
  EXPECT_EQ(count, static_cast<std::int32_t>(machine->joints.size()));
  for (std::int32_t i = 0; i < count; ++i) {
    IqvlMTDJoint* joint = nullptr;
    ASSERT_EQ(chain->get_Item(i, &joint), S_OK);
    const auto owned = ComPtr<IqvlMTDJoint>::Adopt(joint);
    ASSERT_EQ(joint->get_Name(&name), S_OK);
    // The collection must keep the order of the chain's joint list, so index i names the same
    // joint on both sides.
    EXPECT_EQ(name.View(), std::u16string_view(machine->joints[static_cast<std::size_t>(i)]->coordinate.name));
  }
  IqvlMTDJoint* c = nullptr;
  ASSERT_EQ(chain->get_ItemByName(Bstr(u"C"), &c), S_OK);
  const auto ownedC = ComPtr<IqvlMTDJoint>::Adopt(c);
  ASSERT_TRUE(c);
  std::int32_t location = 0;
  double maximum = 0;
  ASSERT_EQ(c->get_Location(&location), S_OK);
  ASSERT_EQ(c->get_MaximumValue(&maximum), S_OK);
  EXPECT_EQ(location, 1);  // the table chain
  // The joint stores a rotary limit in radians, so reading 360 also proves the conversion to
  // degrees on the way out.
  EXPECT_NEAR(maximum, 360, 1e-9);
}

}  // namespace
