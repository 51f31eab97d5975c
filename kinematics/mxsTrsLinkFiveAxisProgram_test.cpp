// A five-axis program as the engine drives the transformer: the machine and
// the retract-and-reconfigure settings from the example option file, the
// moves (GOTO records with I, J, K tool vectors after multi-axis on) from
// the example CLDATA file through the translator, and every position handed
// out checked for the rotary values that its NC block will carry. The
// transformer is the staged component, which finds its installation (the
// definition schema) from its own path. The option file also goes through
// the engine's option-file reader.
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"
#include "pathinput/trdCLDataTranslator.h"

namespace {

using qvcom::Bstr;
using qvcom::S_OK;

const std::string kExamples = QV_SOURCE_DIR "/examples/";

struct MachineValues {
  double a = 0.0, c = 0.0;  // degrees
};

double Real(const qvxml::Node& command, const char16_t* code) {
  return std::stod(command.SelectSingleNode(code).Text().ToUtf8());
}

class FiveAxisProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, link.PutVoid()), S_OK);
    ASSERT_EQ(link->GetTolerancesObjectPtr(&tolerances), S_OK);
  }
  void TearDown() override {
    if (link) link->Clean(nullptr);
  }

  // What the engine's option-file reader passes the transformer.
  void ConfigureFrom(const std::string& optionFile) {
    qvxml::Document option;
    ASSERT_TRUE(option.LoadFile(Bstr::FromUtf8(optionFile)));
    ASSERT_EQ(option.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), S_OK);
    const auto config = [&](const char16_t* element) {
      const qvxml::Node node =
          option.SelectSingleNode(u"/qvl:option-file/qvl:configuration/qvl:" + std::u16string(element));
      EXPECT_TRUE(node) << utlBstring(element).ToUtf8();
      return node;
    };
    Bstr info;
    ASSERT_EQ(link->LoadMTDListing(config(u"config-mtd-listing").GetAttribute(u"value"), &info), S_OK) << LastText();
    const qvxml::Node tolerance = config(u"config-multiaxis-tolerance");
    tolerances->SetLinear(std::stod(tolerance.GetAttribute(u"linear").ToUtf8()));

    const qvxml::Node retract = config(u"config-retract-reconfig");
    const auto text = [&](const char16_t* name) { return retract.GetAttribute(name).ToUtf8(); };
    const auto real = [&](const char16_t* name) { return std::stod(text(name)); };
    int result = 0;
    ASSERT_EQ(link->SetRetractAndReconfigure(
                  text(u"limitMode") != "stop_program", text(u"limitMode") == "reconfig_only", text(u"minMode") == "1",
                  std::stoi(text(u"rotateLimit")), retract.GetAttribute(u"reconfigMode"), real(u"withdrawal"),
                  real(u"plungeDistPerc") * 0.01, text(u"retractRateMode") == "0" ? -1.0 : real(u"retractRate"),
                  text(u"plungeRateMode") == "0" ? -1.0 : real(u"plungeRate"), &result),
              S_OK)
        << LastText();
    const bool linearize = config(u"config-multiaxis").GetAttribute(u"linearization") == u"1";
    ASSERT_EQ(link->SetLinTolerance(linearize ? 1 : 0, 0.0, 0.0, nullptr), S_OK);
  }

  // Every position handed out for each multi-axis move of the CLDATA file.
  std::vector<std::vector<MachineValues>> Run(const std::string& cldata) {
    const auto translator = qvcom::MakeObject<trdCLDataTranslator>();
    qvcom::ComPtr<qvcom::IUnknown> object;
    EXPECT_EQ(translator->ReadCLDATA2XML(Bstr::FromUtf8(cldata), object.Put()), S_OK);
    const auto program = qvxml::DocumentOf(object.Get());
    if (!program) return {};
    EXPECT_EQ(program->DocumentElement().GetAttribute(u"multiaxis").ToUtf8(), "1");

    std::vector<std::vector<MachineValues>> moves;
    bool first = true;
    for (const qvxml::Node& command : program->SelectNodes(u"/PROGRAM/LM")) {
      const double point[3] = {Real(command, u"X"), Real(command, u"Y"), Real(command, u"Z")};
      const double vector[3] = {Real(command, u"IT"), Real(command, u"JT"), Real(command, u"KT")};
      int reached = 0;
      EXPECT_EQ(link->SetDefaultFeedrate(1, 1000.0, nullptr), S_OK);
      EXPECT_EQ(link->SetGeometryCompensation(3, 0.0, nullptr), S_OK);
      const qvcom::HRESULT positioned =
          first ? link->Reset(point, vector, &reached) : link->SetPosition(point, vector, 1, &reached);
      first = false;
      EXPECT_EQ(positioned, S_OK) << LastText();
      EXPECT_EQ(reached, 1);
      std::vector<MachineValues>& handedOut = moves.emplace_back();
      HandOut([&](const mtkMachineCoordSet& axes, const double*) {
        EXPECT_EQ(axes.names, u"CAXYZ");
        handedOut.push_back({axes.values[1], axes.values[0]});
      });
    }
    return moves;
  }

  // Each position handed out for the current move: its machine axes and
  // its output point.
  template <class Each>
  void HandOut(Each each) {
    for (;;) {
      mtkMachineCoordSet axes;
      double output[3], tool[3], feed = 0;
      int got = 0;
      EXPECT_EQ(link->GoToNextLinearizedPosition(&axes, output, tool, &feed, &got), S_OK);
      if (!got) return;
      each(axes, output);
    }
  }

  std::string LastText() {
    Bstr text;
    link->get_LastMsgText(&text);
    return text.ToUtf8();
  }

  qvcom::ComPtr<ImxsTrsLink> link;
  matTolerances* tolerances = nullptr;  // the component's own
};

TEST_F(FiveAxisProgramTest, EveryMoveEndsAtTheRotaryValuesOfItsToolVector) {
  ConfigureFrom(kExamples + "mill5axis_ac.qvopt");
  const auto moves = Run(kExamples + "mill5axis_ac.cut");
  // The tool vectors of the file are (sin A·sin C, sin A·cos C, cos A).
  const MachineValues expected[] = {
      {0, 0},    {30, 0},   {30, 90}, {45, 180},
      {45, 270}, {45, 350}, {45, 20},  // C 380 lies beyond its maximum of 360: reconfigured one turn back
      {0, 20},                         // along C's own axis: C stays
  };
  ASSERT_EQ(moves.size(), std::size(expected));
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(moves[i].empty());
    EXPECT_NEAR(moves[i].back().a, expected[i].a, 1e-6);
    EXPECT_NEAR(moves[i].back().c, expected[i].c, 1e-6);
    for (const MachineValues& position : moves[i]) {
      EXPECT_LE(std::fabs(position.a), 120.0);
      EXPECT_LE(std::fabs(position.c), 360.0);
    }
  }

  // The move past C's limit stops at 360, turns C back by a whole turn with
  // the tool withdrawn, and goes on from 0.
  const std::vector<MachineValues>& crossing = moves[6];
  std::size_t turn = 0;
  while (turn + 1 < crossing.size() && !(crossing[turn].c > 359.999 && crossing[turn + 1].c < 0.001)) ++turn;
  ASSERT_LT(turn + 1, crossing.size()) << "no whole turn at the limit";
  EXPECT_NEAR(crossing[turn].a, crossing[turn + 1].a, 1e-9);
  // C never goes back, but by the whole turn.
  for (std::size_t i = 1; i < crossing.size(); ++i) {
    if (i == turn + 1) continue;
    EXPECT_GE(crossing[i].c, crossing[i - 1].c - 1e-9) << i;
  }
}

// The example's attach point is the tool tip: the output point names the
// tool tip, and the control applies the tool length. Every length, 0
// included, gives the same output, in either order; a tool change without a
// move keeps the tip and the rotary axes where they stand.
TEST_F(FiveAxisProgramTest, TheToolTipAttachPointGivesTheTipForEveryToolLength) {
  ConfigureFrom(kExamples + "mill5axis_ac.qvopt");
  int result = 0;
  // As a run: the start position's compensation comes before the program
  // start chooses the attach point.
  ASSERT_EQ(link->SetGeometryCompensation(3, 0.0, &result), S_OK);
  const double userPoint[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(link->SetMachineAttachPoint(1, userPoint, &result), S_OK);
  const auto outputAt = [&](double length, const double point[3], const double vector[3], bool reset) {
    int reached = 0;
    EXPECT_EQ(link->SetGeometryCompensation(3, length, nullptr), S_OK);
    EXPECT_EQ(reset ? link->Reset(point, vector, &reached) : link->SetPosition(point, vector, 1, &reached), S_OK)
        << LastText();
    matVector3D output;
    HandOut([&](const mtkMachineCoordSet&, const double* out) { output = matVector3D(out[0], out[1], out[2]); });
    return output;
  };
  const double point[3] = {10.0, 20.0, 50.0}, vertical[3] = {0.0, 0.0, 1.0};
  for (const double length : {0.0, 50.0, 0.0, 80.0}) {
    SCOPED_TRACE(length);
    const matVector3D output = outputAt(length, point, vertical, true);
    EXPECT_LT((output - matVector3D(10.0, 20.0, 50.0)).Length(), 1e-9);
  }

  // Tilted by A 30 with a tool of length 80, then a tool of length 20 and
  // the same point again: the machine stands where it stood.
  const double tilted[3] = {0.0, 0.5, std::sqrt(0.75)};
  const matVector3D before = outputAt(80.0, point, tilted, false);
  const matVector3D after = outputAt(20.0, point, tilted, false);
  EXPECT_LT((after - before).Length(), 1e-9);
}

TEST(FiveAxisOptionFile, ReadsAndSetsUpTheTransformerAndTheRotaryWords) {
  std::ifstream file(kExamples + "mill5axis_ac.qvopt");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  qvtest::OptfileEngine engine;
  ASSERT_TRUE(engine.Read(text)) << engine.LastError();
  EXPECT_TRUE(engine.output.errors.empty()) << engine.LastError();
  for (const char* call : {"LoadMTDListing", "SetRetractAndReconfigure"})
    EXPECT_EQ(engine.transformer->CountCalls(call), 1) << call;
  for (const char16_t* axis : {u"A", u"C"}) {
    corRegBase& reg = engine.Register(axis);
    ASSERT_EQ(reg.GetKind(), corRegisterMap::kDynamic);
    EXPECT_EQ(static_cast<corRegDynamic&>(reg).AxisName, utlBstring(axis));
  }
}

}  // namespace
