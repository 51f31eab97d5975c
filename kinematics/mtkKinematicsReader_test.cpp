// Reading machine-tool definitions into chains: the chain orders of the
// machine families, the attach points, the axes, the model lists and the
// file rules of the reader.
#include "kinematics/mtkKinematicsReader.h"

#include <filesystem>
#include <fstream>
#include <numbers>

#include "compat/testing/temp_folder.h"
#include "kinematics/testing/DefinitionTestSupport.h"

namespace {

using qvtest::ExpectJoint;
using qvtest::kQuarterTurn;
using V = matVector3D;
using Names = std::vector<std::u16string>;
constexpr double pi = std::numbers::pi;

// Every load goes into the one inherited chain, which the tests then read back through JointNames,
// Joint and ModelPaths. Joints are looked up by name, so a joint with an empty or unusual name is
// better fetched by its position in chain.joints.
class ReaderTest : public qvtest::DefinitionTest {
 protected:
  // Hands over the definition text itself instead of a path. Such a listing has no folder, so
  // relative model names in it come back unchanged.
  int LoadText(const std::u16string& text) { return LoadListing(text); }
  // The name is taken relative to the folder of the definition files. The same folder, as
  // DefinitionPath("") gives it, is what the tests expect in front of relative model names.
  int LoadFileNamed(const std::string& name) { return LoadFile(qvtest::DefinitionPath(name)); }

  // Keeps the order and the repeats of the joint's models, so a comparison with the result also
  // catches a model that is added twice or in another place.
  std::vector<utlBstring> ModelPaths(const char16_t* joint) const {
    std::vector<utlBstring> paths;
    for (const mtkMeshFile& model : Joint(joint).models) paths.push_back(model.path);
    return paths;
  }
};

// The two sample machines of the chain tests, written as definition files.
TEST_F(ReaderTest, TableTableAndHeadHeadMachinesGiveTheSampleChains) {
  // Each definition file is paired with the function that builds the same machine in code; the two
  // chains must agree joint by joint.
  const struct {
    const char* file;
    void (*build)(mtkKinematicChain&);
  } cases[] = {{"table_table_ac.mtd", qvtest::BuildTableTableAC}, {"head_head_bc.mtd", qvtest::BuildHeadHeadBC}};
  // Both files are loaded into the same chain one after the other, so the second round also shows
  // that a load replaces the earlier machine instead of adding to it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(LoadFileNamed(c.file), 0) << LastError();
    mtkKinematicChain expected;
    c.build(expected);
    // The samples give their axes limits in radians; the files in degrees.
    for (auto& joint : expected.joints)
      if (joint->coordinate.type == mtkJointRotary) {
        // An upper limit within 1e-12 of four quarter turns marks an axis whose limits the file
        // gives as a full turn either way. The small tolerance absorbs rounding in the sample's
        // own value; other rotary limits stay as built.
        const bool turn = std::abs(joint->coordinate.maximum - 4 * kQuarterTurn) < 1e-12;
        // The comma joins both assignments into one statement, so the lower limit too is changed
        // only when the condition holds.
        if (turn) joint->coordinate.minimum = -2 * pi, joint->coordinate.maximum = 2 * pi;
      }
    // Joints are compared before Update is called, so that they are seen just as the reader left
    // them.
    qvtest::ExpectSameJoints(chain, expected);
    EXPECT_EQ(chain.Update(), 1);
    EXPECT_EQ(chain.kinematicType, 5);
    EXPECT_EQ(chain.CheckLimits(), 1);
  }
}

TEST_F(ReaderTest, TableHeadMachine) {
  ASSERT_EQ(LoadFileNamed("table_head.mtd"), 0) << LastError();
  // Table axes stand between TABLE and STATIC_BITS, head axes after STATIC_BITS. GAUGE_FACE closes
  // the chain.
  EXPECT_EQ(JointNames(),
            (Names{u"BASE_FRAME", u"TABLE", u"C", u"STATIC_BITS", u"X", u"Y", u"Z", u"A", u"PIVOT", u"GAUGE_FACE"}));
  ExpectJoint(Joint(u"TABLE"), {u"TABLE", mtkJointRigid, mtkLocationTable, {0, 0, 5}, {0, 0, 1}, 0, 0});
  // The last number is the axis's starting value, converted like the limits: 90 degrees become pi
  // / 2. The direction points down because a table axis is stored reversed.
  ExpectJoint(Joint(u"C"), {u"C", mtkJointRotary, mtkLocationTable, {0, 0, 0}, {0, 0, -1}, -pi, pi, pi / 2});
  ExpectJoint(Joint(u"Y"), {u"Y", mtkJointLinear, mtkLocationHead, {0, 0, 0}, {0, 1, 0}, -600, 600});
  ExpectJoint(Joint(u"A"),
              {u"A", mtkJointRotary, mtkLocationHead, {0, 0, 150}, {1, 0, 0}, -110 * pi / 180, 110 * pi / 180});
  // The pivot takes both its point and its direction from A, the rotary axis of the head.
  ExpectJoint(Joint(u"PIVOT"), {u"PIVOT", mtkJointRigid, mtkLocationHead, {0, 0, 150}, {1, 0, 0}, 0, 0});
  ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, 0}, {0, 0, 1}, 0, 0});
  ExpectJoint(Joint(u"BASE_FRAME"), {u"BASE_FRAME", mtkJointRigid, mtkLocationBase, {0, 0, 0}, {0, 0, 1}, 0, 0});
  // The axis-less base part's models belong to BASE_FRAME.
  const utlBstring folder = utlBstring::FromUtf8(qvtest::DefinitionPath(""));
  EXPECT_EQ(ModelPaths(u"BASE_FRAME"), std::vector<utlBstring>{folder + u"base.kbf"});
  EXPECT_EQ(ModelPaths(u"C"), std::vector<utlBstring>{folder + u"c.kbf"});
  EXPECT_EQ(Joint(u"C").models[0].colour, (std::array<std::uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ(Joint(u"C").models[0].state, mtkMeshFile::kNamed);
  // The joint for fixed parts is there even when no part supplies a model for it.
  EXPECT_TRUE(Joint(u"STATIC_BITS").models.empty());
  EXPECT_EQ(chain.Update(), 1);
  EXPECT_EQ(chain.kinematicType, 5);
}

// Y and C under the table, X and Z over the head, a fixed bed.
TEST_F(ReaderTest, TheExampleMachine) {
  ASSERT_EQ(LoadFileNamed("example.mtd"), 0) << LastError();
  // None of the head axes X and Z is rotary, so PIVOT comes after the last of them instead of
  // directly behind a rotary one.
  EXPECT_EQ(JointNames(),
            (Names{u"BASE_FRAME", u"TABLE", u"C", u"Y", u"STATIC_BITS", u"X", u"Z", u"PIVOT", u"GAUGE_FACE"}));
  ExpectJoint(Joint(u"C"), {u"C", mtkJointRotary, mtkLocationTable, {0, 0, 0}, {0, 0, -1}, -2 * pi, 2 * pi});
  // A linear axis keeps its reference point; a table axis its reversed direction.
  ExpectJoint(Joint(u"Y"), {u"Y", mtkJointLinear, mtkLocationTable, {10, 0, 0}, {0, -1, 0}, -300, 300});
  // The 50 at the end is the starting value; a linear axis keeps it, like its limits, without any
  // conversion.
  ExpectJoint(Joint(u"Z"), {u"Z", mtkJointLinear, mtkLocationHead, {0, 0, 0}, {0, 0, 1}, -400, 400, 50});
  ExpectJoint(Joint(u"PIVOT"), {u"PIVOT", mtkJointRigid, mtkLocationHead, {0, 0, 200}, {0, 0, 1}, 0, 0});
  ExpectJoint(Joint(u"TABLE"), {u"TABLE", mtkJointRigid, mtkLocationTable, {0, 0, 10}, {0, 0, 1}, 0, 0});

  const utlBstring folder = utlBstring::FromUtf8(qvtest::DefinitionPath(""));
  EXPECT_EQ(ModelPaths(u"STATIC_BITS"), std::vector<utlBstring>{folder + u"bed.kbf"});
  // Only the definition's folder is put in front; the subfolder in the name stays as it is.
  EXPECT_EQ(ModelPaths(u"Y"), std::vector<utlBstring>{folder + u"models/y.kbf"});
  // As written: the templates prefix, a drive letter, a leading '/'. A
  // kbf_file without a path is skipped.
  EXPECT_EQ(ModelPaths(u"C"), std::vector<utlBstring>{u"Quorvel:c.kbf"});
  // The doubled backslashes are C++ escapes for single ones. The path is expected with its
  // backslashes, not with forward slashes.
  EXPECT_EQ(ModelPaths(u"Z"), std::vector<utlBstring>{u"C:\\models\\z.kbf"});
  EXPECT_EQ(ModelPaths(u"X"), std::vector<utlBstring>{u"/models/x.kbf"});
  // 300 keeps its low eight bits.
  EXPECT_EQ(Joint(u"C").models[0].colour, (std::array<std::uint8_t, 3>{44, 1, 2}));
  EXPECT_EQ(Joint(u"Z").models[0].colour, (std::array<std::uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(Joint(u"X").models[0].colour, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(ReaderTest, AMachineWithoutAxesHasOnlyItsFixedJoints) {
  ASSERT_EQ(LoadText(u"<machine><machine_part NAME='head'/><machine_part NAME='table'/></machine>"), 0) << LastError();
  // These five joints come from the reader itself and are present in every machine it loads; the
  // parts named head and table only mark where the two branches end.
  EXPECT_EQ(JointNames(), (Names{u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"PIVOT", u"GAUGE_FACE"}));
  // Without a head attach point the tool points up from the origin.
  ExpectJoint(Joint(u"PIVOT"), {u"PIVOT", mtkJointRigid, mtkLocationHead, {0, 0, 0}, {0, 0, 1}, 0, 0});
  ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, 0}, {0, 0, 1}, 0, 0});
}

// Head axes C (outermost), A, then Z above the head: the pivot follows C.
TEST_F(ReaderTest, ThePivotFollowsTheOutermostRotaryHeadAxis) {
  // The parts are nested from the machine towards the tool: C carries A, A carries Z and Z carries
  // the head. C has a reference point of its own, which differs from the head attach point, so the
  // pivot's origin shows where it was taken from.
  const std::u16string text =
      uR"(<machine>
      <head_attach_point PART='head' Z='-50' I='0' J='0' K='2'/>
      <machine_part NAME='table'/>
      <machine_part><axis><control_info ADDRESS='C'/><simple_rotary X='1' Y='2' Z='3' I='0' J='0' K='1'/></axis>
        <machine_part><axis><control_info ADDRESS='A'/><simple_rotary I='1'/></axis>
          <machine_part><axis><control_info ADDRESS='Z'/><simple_linear K='1'/></axis>
            <machine_part NAME='head'/></machine_part></machine_part></machine_part>
    </machine>)";
  ASSERT_EQ(LoadText(text), 0) << LastError();
  // Going outwards from the machine, C is the first rotary axis met. PIVOT therefore stands right
  // behind it and before A, although A is rotary too.
  EXPECT_EQ(JointNames(), (Names{u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"C", u"PIVOT", u"A", u"Z", u"GAUGE_FACE"}));
  ExpectJoint(Joint(u"PIVOT"), {u"PIVOT", mtkJointRigid, mtkLocationHead, {1, 2, 3}, {0, 0, 1}, 0, 0});
  // The tool direction need not be of unit length.
  ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, -50}, {0, 0, 1}, 0, 0});
}

TEST_F(ReaderTest, AxisValuesAndTheirDefaults) {
  // Covers the loose forms of axis input at once: blanks and an exponent in a number, a direction
  // of length 3, an axis with two line elements, one without an address and one without limits.
  const std::u16string text =
      uR"(<machine>
      <machine_part NAME='table'/>
      <machine_part><axis><control_info ADDRESS='B' MIN='-90' MAX=' 90.0e0 ' VALUE='45'/>
                          <simple_rotary I='0' J='3' K='0'/><simple_linear I='1'/></axis>
        <machine_part><axis><control_info/><simple_linear I='1'/></axis>
          <machine_part><axis><control_info ADDRESS='W'/><simple_linear K='1'/></axis>
            <machine_part NAME='head'/></machine_part></machine_part></machine_part>
    </machine>)";
  ASSERT_EQ(LoadText(text), 0) << LastError();
  // Both line elements: the axis is rotary. Limits in degrees become radians.
  ExpectJoint(Joint(u"B"), {u"B", mtkJointRotary, mtkLocationHead, {0, 0, 0}, {0, 1, 0}, -pi / 2, pi / 2, pi / 4});
  // No address: an empty name and the default limits.
  EXPECT_EQ(JointNames(), (Names{u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"B", u"PIVOT", u"", u"W", u"GAUGE_FACE"}));
  // The nameless axis is fetched by position: BASE_FRAME, TABLE, STATIC_BITS, B and PIVOT take 0
  // to 4, so it is at 5.
  ExpectJoint(*chain.joints.at(5), {u"", mtkJointLinear, mtkLocationHead, {0, 0, 0}, {1, 0, 0}, -999999, 999999});
  // A value that is no number is refused (testdata/mtd/invalid).
  ExpectJoint(Joint(u"W"), {u"W", mtkJointLinear, mtkLocationHead, {0, 0, 0}, {0, 0, 1}, -999999, 999999, 0});
}

TEST_F(ReaderTest, AnAxislessPartAroundBothChainEndsGivesItsModelsTwice) {
  // The outer part has no axis and encloses both the table and the head, so it lies on the way to
  // either end of the chain.
  const std::u16string text =
      uR"(<machine>
      <machine_part><model_list><kbf_file><path FILE='frame.kbf'/></kbf_file></model_list>
        <machine_part NAME='table'/><machine_part NAME='head'/>
      </machine_part></machine>)";
  ASSERT_EQ(LoadText(text), 0) << LastError();
  // The repeat is expected: models are collected for each branch, and the same path is not
  // filtered out the second time.
  EXPECT_EQ(ModelPaths(u"BASE_FRAME"), (std::vector<utlBstring>{u"frame.kbf", u"frame.kbf"}));
}

TEST_F(ReaderTest, FixedPartsAreThePartsWithModelsAndNoPartsInside) {
  // The head part counts as fixed here, since it has a model and no part inside. The part with an
  // empty model_list and the table without one add nothing.
  const std::u16string text =
      uR"(<machine>
      <machine_part NAME='head'><model_list><kbf_file><path FILE='spindle.kbf'/></kbf_file></model_list></machine_part>
      <machine_part><model_list/></machine_part>
      <machine_part><model_list><kbf_file><path FILE='guard.kbf'/></kbf_file></model_list></machine_part>
      <machine_part NAME='table'/>
    </machine>)";
  ASSERT_EQ(LoadText(text), 0) << LastError();
  // A listing has no folder: names stay as written.
  EXPECT_EQ(ModelPaths(u"STATIC_BITS"), (std::vector<utlBstring>{u"spindle.kbf", u"guard.kbf"}));
}

TEST_F(ReaderTest, TheNamespaceDeclarationChangesNothing) {
  // The text starts with the bracket that closes the machine tag, so that a start tag with either
  // form of the declaration can be put in front.
  const std::u16string body =
      uR"(><head_attach_point PART='head' I='1' J='0' K='0'/>
      <machine_part NAME='table'/><machine_part NAME='head'/></machine>)";
  // The tool direction along X comes from the attach point inside the body. Finding it shows that
  // elements are still recognised under the declared namespace, with single quotes here and double
  // quotes below.
  ASSERT_EQ(LoadText(u"<machine xmlns='x-schema:AstraneMachineTool'" + body), 0) << LastError();
  ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, 0}, {1, 0, 0}, 0, 0});
  ASSERT_EQ(LoadText(u"<machine xmlns=\"x-schema:AstraneMachineTool\"" + body), 0) << LastError();
  ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {0, 0, 0}, {1, 0, 0}, 0, 0});
}

// Adds definitions written to disk at run time, for the rules that depend on a file's name, bytes
// or absence.
class ReaderFileTest : public ReaderTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder.Path() / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test loads the file. Binary mode keeps the bytes as given, including line ends.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  qvtest::TempFolder folder;
};

TEST_F(ReaderFileTest, FilesNeedTheExtensionMtdOrXml) {
  const std::string text = "<machine><machine_part NAME='table'/><machine_part NAME='head'/></machine>";
  EXPECT_EQ(LoadFile(Write("machine.mtd", text)), 0) << LastError();
  EXPECT_EQ(LoadFile(Write("machine.xml", text)), 0) << LastError();

  // The comparison is case-sensitive. The content is the same as before, so only the extension can
  // cause the failure, even where the file system treats both names as one file.
  const std::string upper = Write("machine.MTD", text);
  EXPECT_EQ(LoadFile(upper), qvcom::E_FAIL);
  EXPECT_EQ(LastError(), "Unsupported machine kinematics format. File: " + upper);
  // The extension is checked after the file is read: a missing file is 600.
  EXPECT_EQ(LoadFile((folder.Path() / "missing.MTD").string()), qvcom::E_FAIL);
  EXPECT_EQ(LastErrorNumber(), 600);

  // A name with no dot gets the general load error, not the message about an unsupported format.
  const std::string noDot = Write("machine", text);
  EXPECT_EQ(LoadFile(noDot), qvcom::E_FAIL);
  EXPECT_EQ(LastError(), "Cannot load the machine kinematics file: " + noDot + ".");
}

TEST_F(ReaderFileTest, AFileOfExactlyOneBlockIsReadWhole) {
  std::string text = "<machine><machine_part NAME='table'/><machine_part NAME='head'/></machine>";
  // Blanks after the root element are legal XML, so the padding changes only the size. The text
  // must be shorter than 1024 bytes, or the unsigned subtraction would wrap round.
  text += std::string(1024 - text.size(), ' ');
  ASSERT_EQ(text.size(), 1024u);
  EXPECT_EQ(LoadFile(Write("block.mtd", text)), 0) << LastError();
}

// Files are text in the platform's encoding (UTF-8), whatever their XML
// declaration names; a byte order mark is allowed.
TEST_F(ReaderFileTest, FileBytesAreUtf8WhateverTheDeclarationSays) {
  // The bytes C3 84 are one character in UTF-8 but two in windows-1252, so the axis name tells
  // which encoding was applied. The three bytes at the front are the byte order mark.
  const std::string text =
      "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252'?>\r\n<machine><machine_part NAME='table'/>"
      "<machine_part><axis><control_info ADDRESS='\xC3\x84'/><simple_linear I='1'/></axis>"
      "<machine_part NAME='head'/></machine_part></machine>";
  ASSERT_EQ(LoadFile(Write("encoded.mtd", text)), 0) << LastError();
  // Position 3 is the first head axis, behind BASE_FRAME, TABLE and STATIC_BITS.
  EXPECT_EQ(chain.joints.at(3)->coordinate.name, u"\u00C4");
}

TEST_F(ReaderFileTest, AFailedLoadLeavesThePreviousMachine) {
  ASSERT_EQ(LoadFileNamed("table_head.mtd"), 0);
  // A copy of the names, taken before the failures, so later changes to the chain cannot reach it.
  const Names before = JointNames();
  EXPECT_EQ(LoadFile((folder.Path() / "missing.mtd").string()), qvcom::E_FAIL);
  EXPECT_EQ(LastError(), "Cannot load the machine kinematics file: " + (folder.Path() / "missing.mtd").string() + ".");
  // This one fails later than the missing file: there is text to parse, but its root element is
  // never closed.
  EXPECT_EQ(LoadText(u"<machine>"), qvcom::E_FAIL);
  EXPECT_EQ(JointNames(), before);
}

TEST_F(ReaderFileTest, TheSchemaMustBeInstalled) {
  // The reader is called directly in order to pass another installation root. The root must end in
  // a slash, because the schema's relative path is appended to it as it stands.
  EXPECT_EQ(reader.Load(u"<machine/>", mtkKinematicsReader::kFromListing, folder.Path().string() + "/"), qvcom::E_FAIL);
  EXPECT_EQ(LastError(),
            "MTD schema corrupted or absent. Path: " + folder.Path().string() + "/file/browser/schema/astranemt.xsd.");
}

TEST_F(ReaderTest, WithoutAnInstallationRootNothingLoads) {
  // The test program is not below sys/ocx: its own path gives no root.
  EXPECT_EQ(reader.Load(u"<machine/>", mtkKinematicsReader::kFromListing), qvcom::E_FAIL);
  EXPECT_EQ(LastError(), "Wrong path to the Multi-Axis Transformer: 'qvlKinematics.dll'");
  EXPECT_EQ(LastErrorNumber(), 603);
}

TEST_F(ReaderTest, AnUnknownModeLoadsNothing) {
  // The root is the one with the schema, so the mode alone makes this fail. The source text is
  // then reported as if it were a file name.
  EXPECT_EQ(reader.Load(u"text", 7, qvtest::kStagedRoot), qvcom::E_FAIL);
  EXPECT_EQ(LastError(), "Cannot load the machine kinematics file: text.");
}

}  // namespace
