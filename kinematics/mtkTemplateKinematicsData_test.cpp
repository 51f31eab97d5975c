// The configuration record and the installed templates: which template a
// set-up chooses, what is written into it, and the chains it gives.
#include "kinematics/mtkTemplateKinematicsData.h"

#include <numbers>

#include "compat/xml/document.h"
#include "kinematics/testing/DefinitionTestSupport.h"

namespace {

using qvtest::ExpectJoint;
using Names = std::vector<std::u16string>;
constexpr double pi = std::numbers::pi;
constexpr auto kTable = mtkTemplateTiltedAxis::kOnTable;
constexpr auto kHead = mtkTemplateTiltedAxis::kOnHead;
constexpr auto kNowhere = mtkTemplateTiltedAxis::kNotPlaced;

// Builds an axis with its direction normalised by SetVector. The limits are in degrees and default
// to a full turn either way.
mtkTemplateTiltedAxis Axis(const char16_t* name, std::int32_t place, const matVector3D& direction,
                           const matVector3D& origin = {}, double minimum = -360, double maximum = 360) {
  mtkTemplateTiltedAxis axis;
  axis.name = name;
  axis.place = place;
  axis.SetVector(direction);
  axis.origin = origin;
  axis.minimum = minimum;
  axis.maximum = maximum;
  return axis;
}

// The rows also pin down which inputs do not count: three axes ignore both places, and four axes
// ignore the second. The empty names cover an unplaced first axis, a head axis before a table
// axis, an unplaced second axis, and the axis counts 0 and 6.
TEST(TemplateKinematicsData, TheAxesNumberAndPlacesChooseTheTemplate) {
  const struct {
    int axes;
    std::int32_t first, second;
    const char* file;
  } cases[] = {
      {3, kNowhere, kNowhere, "3-axis.xmtd"},
      {3, kHead, kTable, "3-axis.xmtd"},
      {4, kTable, kHead, "4-axis_table.xmtd"},
      {4, kHead, kNowhere, "4-axis_head.xmtd"},
      {4, kNowhere, kTable, ""},
      {5, kTable, kTable, "5-axis_table_table.xmtd"},
      {5, kTable, kHead, "5-axis_table_head.xmtd"},
      {5, kHead, kHead, "5-axis_head_head.xmtd"},
      {5, kHead, kTable, ""},
      {5, kTable, kNowhere, ""},
      {6, kTable, kTable, ""},
      {0, kTable, kTable, ""},
  };
  for (const auto& c : cases) {
    mtkTemplateKinematicsData data;
    data.axesNumber = c.axes;
    data.firstAxis.place = c.first;
    data.secondAxis.place = c.second;
    EXPECT_EQ(data.TemplateFileName(), c.file) << c.axes << " " << c.first << " " << c.second;
  }
}

// Each member of the record first gets a value other than its reset value, so one that Reset left
// out would fail its check below.
TEST(TemplateKinematicsData, ResetGivesEveryMemberItsFirstValue) {
  mtkTemplateKinematicsData data;
  data.axesNumber = 5;
  data.firstAxis = Axis(u"A", kTable, {1, 0, 0}, {1, 2, 3}, -10, 10);
  data.secondAxis = Axis(u"C", kHead, {0, 0, 1});
  data.initialToolVector = data.modelOrigin = data.xyzMinimum = data.xyzMaximum = matVector3D(1, 1, 1);
  data.feedrateMode = 3;
  data.feedrateLimits = {1, 2};
  data.feedrateCoefficient = 5;
  data.configurationLocked = 1;
  data.toolLength = 10;
  data.toolLengthMode = 2;
  data.Reset();
  for (const mtkTemplateTiltedAxis* axis : {&data.firstAxis, &data.secondAxis}) {
    EXPECT_EQ(axis->direction, matVector3D());
    EXPECT_EQ(axis->origin, matVector3D());
    EXPECT_EQ(axis->place, kNowhere);
    EXPECT_EQ(axis->minimum, 0.0);
    EXPECT_EQ(axis->maximum, 0.0);
    EXPECT_TRUE(axis->name.empty());
  }
  EXPECT_EQ(data.axesNumber, 0);
  EXPECT_EQ(data.initialToolVector, matVector3D());
  EXPECT_EQ(data.modelOrigin, matVector3D());
  EXPECT_EQ(data.xyzMinimum, matVector3D());
  EXPECT_EQ(data.xyzMaximum, matVector3D());
  EXPECT_EQ(data.feedrateMode, 0);
  // The outer parentheses keep the macro from taking the commas inside the type and the braces as
  // argument separators.
  EXPECT_EQ(data.feedrateLimits, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(data.feedrateCoefficient, 1.0);
  EXPECT_EQ(data.configurationLocked, 0);
  EXPECT_EQ(data.toolLength, 0.0);
  EXPECT_EQ(data.toolLengthMode, 0);
}

TEST(TemplateKinematicsData, AxisDirectionsAreKeptNormalisedUnlessZero) {
  mtkTemplateTiltedAxis axis;
  axis.SetVector({0, 3, 4});
  EXPECT_EQ(axis.direction, matVector3D(0, 0.6, 0.8));
  // No component is larger than 1e-12 in size, and the bound itself still counts as zero, so the
  // vector must come back unscaled.
  axis.SetVector({1e-13, 0, -1e-12});
  EXPECT_EQ(axis.direction, matVector3D(1e-13, 0, -1e-12));

  mtkTemplateTiltedAxis raw;
  // Written straight to the field, the direction keeps its length of 5; the unit vector expected
  // in the copy can then come only from Assign.
  raw.direction = matVector3D(0, 0, 5);
  raw.name = u"B";
  raw.place = kHead;
  mtkTemplateTiltedAxis copy;
  copy.Assign(raw);
  EXPECT_EQ(copy.direction, matVector3D(0, 0, 1));
  EXPECT_EQ(copy.name, u"B");
  EXPECT_EQ(copy.place, kHead);
}

TEST(TemplateKinematicsData, OnlyAttributesTheTemplateHasAreWritten) {
  qvxml::Document document;
  ASSERT_TRUE(
      document.LoadXml(uR"(<machine><head_attach_point PART='head' K='1'/>
      <machine_part><axis><control_info ADDRESS='first_rot' MIN='0'/><simple_rotary X='0' I='0'/></axis></machine_part>
      <machine_part><axis><control_info ADDRESS='sec_rot'/></axis></machine_part></machine>)"));
  mtkTemplateKinematicsData data;
  // A vector of length 2 shows that the template receives it unscaled, as K="2".
  data.initialToolVector = matVector3D(0, 0, 2);
  data.firstAxis = Axis(u"C", kTable, {1, 0, 0}, {7, 8, 9}, -120, 30);
  data.secondAxis = Axis(u"B", kHead, {0, 1, 0});
  EXPECT_EQ(data.WriteToTemplate(document.DocumentElement()), 0);
  EXPECT_EQ(utlBstring(document.DocumentElement().Xml()).ToUtf8(),
            "<machine><head_attach_point PART=\"head\" K=\"2\"/>\n"
            "      <machine_part><axis><control_info ADDRESS=\"C\" MIN=\"-120\"/>"
            "<simple_rotary X=\"7\" I=\"-1\"/></axis></machine_part>\n"
            "      <machine_part><axis><control_info ADDRESS=\"B\"/></axis></machine_part></machine>");
}

// Runs set-ups through the reader instead of the record alone. Configure returns a reference to
// the reader's own configuration, so what a test changes through it is what the next LoadTemplate
// works from.
class TemplateTest : public qvtest::DefinitionTest {
 protected:
  // The reader refuses a zero tool vector, so each test starts with a usable one.
  void SetUp() override { reader.configuration.initialToolVector = matVector3D(0, 0, 2); }
  mtkTemplateKinematicsData& Configure(int axes) {
    reader.configuration.axesNumber = axes;
    return reader.configuration;
  }
};

// Loads every template and checks the order of its joints, which runs from the table side to the
// tool. Table axes come before X, Y and Z and head axes after them. Where both rotary axes are on
// the same side, R1 is the one nearer to the linear axes: R2, R1 on the table, but R1, PIVOT, R2
// on the head.
TEST_F(TemplateTest, EachTemplateGivesItsChain) {
  const struct {
    int axes;
    std::int32_t first, second;
    Names joints;
  } cases[] = {
      {3, kNowhere, kNowhere, {u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"X", u"Y", u"Z", u"PIVOT", u"GAUGE_FACE"}},
      {4,
       kTable,
       kNowhere,
       {u"BASE_FRAME", u"TABLE", u"R1", u"STATIC_BITS", u"X", u"Y", u"Z", u"PIVOT", u"GAUGE_FACE"}},
      {4, kHead, kNowhere, {u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"X", u"Y", u"Z", u"R1", u"PIVOT", u"GAUGE_FACE"}},
      {5,
       kTable,
       kTable,
       {u"BASE_FRAME", u"TABLE", u"R2", u"R1", u"STATIC_BITS", u"X", u"Y", u"Z", u"PIVOT", u"GAUGE_FACE"}},
      {5,
       kTable,
       kHead,
       {u"BASE_FRAME", u"TABLE", u"R1", u"STATIC_BITS", u"X", u"Y", u"Z", u"R2", u"PIVOT", u"GAUGE_FACE"}},
      {5,
       kHead,
       kHead,
       {u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"X", u"Y", u"Z", u"R1", u"PIVOT", u"R2", u"GAUGE_FACE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axes << " axes, places " << c.first << " " << c.second);
    mtkTemplateKinematicsData& data = Configure(c.axes);
    data.firstAxis = Axis(u"R1", c.first, {0, 0, 1}, {1, 2, 3}, -120, 30);
    // R2 is filled in even for rows with fewer than five axes; the joint list then shows that it
    // does not get into the chain.
    data.secondAxis = Axis(u"R2", c.second, {1, 0, 0}, {0, 0, 50});
    // A failed load ends the whole test here, as the checks below look up joints by name in the
    // loaded chain.
    ASSERT_EQ(LoadTemplate(), 0) << LastError();
    EXPECT_EQ(JointNames(), c.joints);
    // The tool vector is written as given and normalised in the joint.
    ExpectJoint(Joint(u"GAUGE_FACE"), {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {}, {0, 0, 1}, 0, 0});
    ExpectJoint(Joint(u"X"), {u"X", mtkJointLinear, mtkLocationHead, {}, {1, 0, 0}, -10000, 10000});
    ExpectJoint(Joint(u"Z"), {u"Z", mtkJointLinear, mtkLocationHead, {}, {0, 0, 1}, -10000, 10000});
    // Each rotary axis keeps the direction it was given, wherever it stands.
    if (c.axes >= 4) {
      // In every row with a rotary axis the first place is table or head, so two outcomes are
      // enough.
      const std::int32_t location = c.first == kTable ? mtkLocationTable : mtkLocationHead;
      // The limits go in as degrees and are held in radians: -120 becomes -2π/3, about -2.0944,
      // and 30 becomes π/6, about 0.5236.
      ExpectJoint(Joint(u"R1"),
                  {u"R1", mtkJointRotary, location, {1, 2, 3}, {0, 0, 1}, -2.0943951023931953, 0.5235987755982988});
    }
    if (c.axes == 5) {
      const std::int32_t location = c.second == kTable ? mtkLocationTable : mtkLocationHead;
      // The default limits of -360 and 360 degrees come back as one full turn each way in radians.
      ExpectJoint(Joint(u"R2"), {u"R2", mtkJointRotary, location, {0, 0, 50}, {1, 0, 0}, -2 * pi, 2 * pi});
    }
    EXPECT_EQ(chain.Update(), 1);
    EXPECT_EQ(chain.CheckLimits(), 1);
    // The expected type is 1 without rotary axes, 2 with one and 5 with two, whichever side they
    // are on.
    EXPECT_EQ(chain.kinematicType, c.axes == 3 ? 1 : c.axes == 4 ? 2 : 5);
  }
}

TEST_F(TemplateTest, ASetUpWithoutATemplateLoadsNothing) {
  const struct {
    int axes;
    std::int32_t first, second;
  } cases[] = {{4, kNowhere, kNowhere}, {5, kHead, kTable}, {6, kTable, kTable}};
  for (const auto& c : cases) {
    mtkTemplateKinematicsData& data = Configure(c.axes);
    data.firstAxis.place = c.first;
    data.secondAxis.place = c.second;
    // The recorded numbers belong to the fixture and would otherwise pile up from row to row.
    messages.numbers.clear();
    EXPECT_EQ(LoadTemplate(), qvcom::E_FAIL);
    EXPECT_EQ(messages.numbers, std::vector<int>{600});
    // Nothing stands between the colon and the full stop because TemplateFileName is empty for
    // these set-ups.
    EXPECT_EQ(LastError(), "Cannot load the machine kinematics file: .");
  }
}

// Three axes do have a template, so here the failure comes from the empty root. It reports 603
// before 600, where a set-up without a template reports 600 alone.
TEST_F(TemplateTest, WithoutAnInstallationRootTheTemplateCannotBeFound) {
  Configure(3);
  EXPECT_EQ(reader.Load(u"", mtkKinematicsReader::kFromTemplate), qvcom::E_FAIL);
  EXPECT_EQ(messages.numbers, (std::vector<int>{603, 600}));
  // The stage directory macro has to be a string literal, since it is joined to the path at
  // compile time.
  EXPECT_EQ(reader.GetTemplatePath(qvtest::kStagedRoot), QV_STAGE_DIR "/file/browser/mtd_templates/3-axis.xmtd");
}

TEST_F(TemplateTest, AZeroToolVectorIsRefused) {
  // Replaces the non-zero vector that SetUp stored.
  Configure(3).initialToolVector = matVector3D();
  EXPECT_EQ(LoadTemplate(), qvcom::E_FAIL);
  EXPECT_EQ(LastErrorNumber(), 620);
}

// Loading a definition file leaves the stored set-up alone; Reset clears the set-up but keeps the
// chain that was loaded.
TEST_F(TemplateTest, TheConfigurationOutlastsLoadsUntilReset) {
  Configure(4).firstAxis = Axis(u"C", kTable, {0, 0, 1});
  ASSERT_EQ(LoadFile(qvtest::DefinitionPath("table_head.mtd")), 0) << LastError();
  EXPECT_EQ(reader.configuration.axesNumber, 4);
  EXPECT_EQ(reader.configuration.firstAxis.name, u"C");
  reader.Reset();
  EXPECT_EQ(reader.configuration.axesNumber, 0);
  EXPECT_EQ(reader.configuration.initialToolVector, matVector3D());
  // The machine stays.
  EXPECT_EQ(chain.joints.size(), 10u);
}

}  // namespace
