// The definition listing: what it writes, and that every machine reads back
// from it into the same joints.
#include "engine/foundation/geometry/mtkDefinitionListing.h"

#include <filesystem>
#include <numbers>

#include "compat/testing/temp_folder.h"
#include "kinematics/mtkKbfReader.h"
#include "kinematics/testing/DefinitionTestSupport.h"
#include "kinematics/testing/KbfWriter.h"

namespace {

using qvtest::DefinitionTest;
using Names = std::vector<std::u16string>;
constexpr double pi = std::numbers::pi;

class ListingTest : public DefinitionTest {
 protected:
  // A failing GetListing is recorded with EXPECT and the text returned all the same, since ASSERT
  // cannot be used in a function that returns a value.
  std::string Listing() const {
    utlBstring text;
    EXPECT_EQ(chain.GetListing(text), 0);
    return text.ToUtf8();
  }

  // What the listing carries of a mesh file. Header, blocks, box and state are left out, so two
  // models compare equal whether or not their files have been read.
  struct Model {
    std::u16string joint;
    utlBstring path;
    std::array<std::uint8_t, 3> colour;
    bool operator==(const Model&) const = default;
  };
  // Every model in chain order; BASE_FRAME's count as the fixed parts'.
  std::vector<Model> Models() const {
    std::vector<Model> models;
    for (const auto& joint : chain.joints) {
      // The listing writes the models of both fixed joints into one unnamed part, and reading that
      // part gives them all to STATIC_BITS. Naming BASE_FRAME's models the same way here makes the
      // chain comparable before and after the round trip.
      const std::u16string name = joint->coordinate.name == u"BASE_FRAME" ? u"STATIC_BITS" : joint->coordinate.name;
      for (const mtkMeshFile& model : joint->models) models.push_back({name, model.path, model.colour});
    }
    // Brings the fixed parts' models to the front, where the listing writes them. The comparison
    // is true only when a is fixed and b is not, so models of the same group count as equal, and
    // the stable sort keeps their chain order.
    std::stable_sort(models.begin(), models.end(), [](const Model& a, const Model& b) {
      return (a.joint == u"STATIC_BITS") > (b.joint == u"STATIC_BITS");
    });
    return models;
  }

  // Reads the listing back and compares joints and models with the chain it came from.
  void ExpectRoundTrip() {
    // The joints are copied, not shared: a linear joint's point is cleared in the copy, which must
    // not touch the chain that is about to be listed, and the copies must outlast the load that
    // refills chain.
    mtkKinematicChain original;
    for (const auto& joint : chain.joints) {
      utlSmartPtr<mtkJoint> copy(new mtkJoint(*joint));
      // A linear axis's point is not written.
      if (copy->coordinate.type == mtkJointLinear) copy->definition.point = matVector3D();
      original.joints.push_back(copy);
    }
    // Models and text are both taken before LoadListing, because after it chain holds the machine
    // read back and no longer the one to compare with.
    const std::vector<Model> models = Models();
    const std::string listing = Listing();
    ASSERT_EQ(LoadListing(utlBstring::FromUtf8(listing)), 0) << LastError() << "\n" << listing;
    qvtest::ExpectSameJoints(chain, original);
    EXPECT_EQ(Models(), models);
    // The listing of a listing is a fixed point.
    const std::string again = Listing();
    ASSERT_EQ(LoadListing(utlBstring::FromUtf8(again)), 0) << LastError();
    EXPECT_EQ(Listing(), again);
  }
};

TEST_F(ListingTest, EveryMachineReadsBackFromItsListing) {
  // One fixture serves all four files, so the test relies on each load replacing the joints that
  // the round trip before it left behind.
  for (const char* file : {"example.mtd", "table_table_ac.mtd", "head_head_bc.mtd", "table_head.mtd"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(LoadFile(qvtest::DefinitionPath(file)), 0) << LastError();
    ExpectRoundTrip();
  }
}

TEST_F(ListingTest, WritesTheNormalisedDefinition) {
  // The input holds what the listing changes: a head direction of length 2, written with length 1;
  // part names other than table and head, which disappear; VALUE='0', dropped as the default; a
  // model without rgb, written with 0 0 0; and cover.kbf, which stands before base.kbf here but
  // after it in the listing. Angles are degrees in the text and radians in the joint, and must
  // come back as exactly -180, 180 and 30.
  const std::u16string text =
      uR"(<machine xmlns='x-schema:AstraneMachineTool'>
      <table_attach_point PART='table' X='1.5' Y='-2' Z='0.1'/>
      <head_attach_point PART='head' Z='100' I='0' J='0' K='2'/>
      <machine_part NAME='cover'><model_list><kbf_file><path FILE='cover.kbf'/><rgb R='1' G='2' B='3'/></kbf_file>
        </model_list></machine_part>
      <machine_part NAME='base'><model_list><kbf_file><path FILE='base.kbf'/></kbf_file></model_list>
        <machine_part NAME='cradle'><axis><control_info ADDRESS='A' MIN='-180' MAX='180' VALUE='0'/>
            <simple_rotary X='0' Y='0' Z='50' I='1' J='0' K='0'/></axis>
          <machine_part NAME='rotary table'><axis><control_info ADDRESS='C' VALUE='30'/><simple_rotary K='1'/></axis>
            <machine_part NAME='table'/></machine_part></machine_part></machine_part>
      <machine_part><axis><control_info ADDRESS='X' MIN='-500'/><simple_linear X='10' Y='20' Z='30' I='1'/></axis>
        <machine_part NAME='head'/></machine_part>
    </machine>)";
  ASSERT_EQ(LoadListing(text), 0) << LastError();
  // The A axis's limits are ±pi in the joint.
  EXPECT_NEAR(Joint(u"A").coordinate.minimum, -pi, 1e-15);
  // No namespace; the attach points; the fixed parts' models with the base
  // part's; the table axes from the base inwards, their directions reversed
  // back; limits and values only when they are not the defaults; no point
  // for a linear axis; no PIVOT.
  EXPECT_EQ(Listing(),
            "<?xml version=\"1.0\"?>\n"
            "<machine>"
            "<table_attach_point PART=\"table\" X=\"1.5\" Y=\"-2\" Z=\"0.1\"/>"
            "<head_attach_point PART=\"head\" X=\"0\" Y=\"0\" Z=\"100\" I=\"0\" J=\"0\" K=\"1\"/>"
            "<machine_part>"
            "<model_list><kbf_file><path FILE=\"base.kbf\"/><rgb R=\"0\" G=\"0\" B=\"0\"/></kbf_file></model_list>"
            "<model_list><kbf_file><path FILE=\"cover.kbf\"/><rgb R=\"1\" G=\"2\" B=\"3\"/></kbf_file></model_list>"
            "</machine_part>"
            "<machine_part><axis><control_info ADDRESS=\"A\" MIN=\"-180\" MAX=\"180\"/>"
            "<simple_rotary X=\"0\" Y=\"0\" Z=\"50\" I=\"1\" J=\"0\" K=\"0\"/></axis>"
            "<machine_part><axis><control_info ADDRESS=\"C\" VALUE=\"30\"/>"
            "<simple_rotary X=\"0\" Y=\"0\" Z=\"0\" I=\"0\" J=\"0\" K=\"1\"/></axis>"
            "<machine_part NAME=\"table\"/></machine_part></machine_part>"
            "<machine_part><axis><control_info ADDRESS=\"X\" MIN=\"-500\"/>"
            "<simple_linear I=\"1\" J=\"0\" K=\"0\"/></axis>"
            "<machine_part NAME=\"head\"/></machine_part>"
            "</machine>\n");

  // Leaves the machine read back in chain, so the checks below look at joints that have been
  // through the listing and not at those loaded from the text above.
  ExpectRoundTrip();
  // The linear axis's point is not written: read back, it is the origin.
  EXPECT_EQ(Joint(u"X").definition.point, matVector3D(0, 0, 0));
  // Both cover.kbf and base.kbf: the listing merged them into one unnamed part, so nothing is left
  // for BASE_FRAME.
  EXPECT_EQ(Joint(u"STATIC_BITS").models.size(), 2u);
  EXPECT_TRUE(Joint(u"BASE_FRAME").models.empty());
}

TEST_F(ListingTest, TheTemplatesReadBackFromTheirListings) {
  // The tool direction and the two table axes, one along Z and one along X, are set once; between
  // the loads only the number of axes changes.
  reader.configuration.initialToolVector = matVector3D(0, 0, 1);
  reader.configuration.firstAxis.place = mtkTemplateTiltedAxis::kOnTable;
  reader.configuration.firstAxis.SetVector({0, 0, 1});
  reader.configuration.secondAxis.place = mtkTemplateTiltedAxis::kOnTable;
  reader.configuration.secondAxis.SetVector({1, 0, 0});
  for (const int axes : {3, 4, 5}) {
    reader.configuration.axesNumber = axes;
    ASSERT_EQ(LoadTemplate(), 0) << LastError();
    ExpectRoundTrip();
  }
}

// Nothing is loaded first, so the listing is that of the chain as the fixture sets it up. The
// table and head parts are written even then, while the attach points and the unnamed part for
// models are left out.
TEST_F(ListingTest, AChainWithoutFixedJointsListsOnlyItsChainEnds) {
  EXPECT_EQ(Listing(),
            "<?xml version=\"1.0\"?>\n"
            "<machine><machine_part NAME=\"table\"/><machine_part NAME=\"head\"/></machine>\n");
}

TEST_F(ListingTest, AModelWhoseFileWasRefusedIsStillListed) {
  qvtest::TempFolder folder;
  qvtest::KbfFile damaged;
  damaged.blocks.push_back(qvtest::SmallBlock());
  // An end mark must repeat the file's version, and 1 is not even in the range of versions, so the
  // reader refuses the block.
  damaged.blocks[0].endMark = 1;
  damaged.Write(folder.Path() / "damaged.kbf");
  const std::string path = (folder.Path() / "damaged.kbf").string();
  ASSERT_EQ(LoadListing(utlBstring::FromUtf8("<machine><machine_part NAME='table'/><machine_part NAME='head'>"
                                             "<model_list><kbf_file><path FILE='" +
                                             path + "'/></kbf_file></model_list></machine_part></machine>")),
            0)
      << LastError();
  // A reference into the chain, not a copy: the refusal must change the very model that Listing
  // reads afterwards. LoadKbfFile drops its blocks and header but keeps the path.
  mtkMeshFile& model = chain.FindJoint(u"STATIC_BITS")->models.at(0);
  EXPECT_EQ(LoadKbfFile(model, std::nullopt), qvcom::E_FAIL);
  EXPECT_NE(Listing().find("<path FILE=\"" + path + "\"/>"), std::string::npos) << Listing();
}

}  // namespace
