/*
 * Checks the kinematics report by comparing it with literal text, either whole or in telling
 * fragments. The machines come from the sample builders or from a few joints added by hand, and go
 * through Update before the report is read; one test sets the kinematic type directly instead. The
 * reports are converted to UTF-8 so that narrow string literals can be compared with them.
 */
#include <gtest/gtest.h>

#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"

namespace {

// Starts from an empty text, so the result is the report alone; the undefined case below checks
// the appending by calling GetInfoText itself.
std::string InfoText(const mtkKinematicChain& chain) {
  utlBstring text;
  chain.GetInfoText(text);
  return text.ToUtf8();
}

// Compares the complete report, so each space, sign and line end counts. The numbering runs on
// from the table's two rotary axes to the head's linear ones, 3 to 5, while the two point entries
// carry no number.
TEST(mtkKinematicChainInfo, TableTableMachine) {
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  // The table-chain directions show as the machine has them (their stored
  // reversal undone, zeros keeping the sign it leaves).
  EXPECT_EQ(InfoText(chain),
            "Machine Kinematics info:\r\n"
            "------------------------\r\n"
            "\r\n"
            "Kinematic type: 5 axis Table Table\r\n"
            "(2 tilted, 3 linear axes).\r\n"
            "\r\n"
            "Kinematic elements:\r\n"
            "\r\n\r\nTABLE\r\n-----\r\n"
            "\r\n1. 1st Rotary; \"Machine C\";\r\n"
            "     Direction: (-0.000 , -0.000 ,  1.000 );\r\n"
            "     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
            "     Min= -360.000;  Max= 360.000 Init val=  0.000.\r\n"
            "\r\n2. 2nd Rotary; \"Machine A\";\r\n"
            "     Direction: ( 1.000 , -0.000 , -0.000 );\r\n"
            "     Origin   : ( 0.000 ,  0.000 , 50.000 );\r\n"
            "     Min= -120.000;  Max= 120.000 Init val=  0.000.\r\n"
            "\r\n\r\nHEAD\r\n----\r\n"
            "\r\n3. 1st Linear; \"Machine X\";\r\n"
            "     Direction: ( 1.000 ,  0.000 ,  0.000 );\r\n"
            "     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
            "     Min= -500.000;  Max= 500.000 Init val=  0.000.\r\n"
            "\r\n4. 2nd Linear; \"Machine Y\";\r\n"
            "     Direction: ( 0.000 ,  1.000 ,  0.000 );\r\n"
            "     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
            "     Min= -500.000;  Max= 500.000 Init val=  0.000.\r\n"
            "\r\n5. 3rd Linear; \"Machine Z\";\r\n"
            "     Direction: ( 0.000 ,  0.000 ,  1.000 );\r\n"
            "     Origin   : ( 0.000 ,  0.000 ,  0.000 );\r\n"
            "     Min= -500.000;  Max= 500.000 Init val=  0.000.\r\n"
            "\r\nPIVOT point ( 0.000 ,  0.000 , 100.000 );\r\n"
            "\r\nGAUGE_FACE point ( 0.000 ,  0.000 , 100.000 );\r\n"
            "Initial tool vector ( 0.000 ,  0.000 ,  1.000 );\r\n"
            "\r\n=======================================================");
}

// Looks only for the fragments that differ from a table machine: the words in the type line, the
// empty table section and the place of the rotary axes.
TEST(mtkKinematicChainInfo, HeadHeadMachineListsItsRotaryAxesUnderHead) {
  mtkKinematicChain chain;
  qvtest::BuildHeadHeadBC(chain);
  chain.Update();
  const std::string text = InfoText(chain);
  EXPECT_NE(text.find("Kinematic type: 5 axis Head Head\r\n(2 tilted, 3 linear axes).\r\n"), std::string::npos);
  // With no axis on the table, the HEAD heading follows straight after the TABLE underline: one
  // line end closes the underline and two more open the next heading.
  EXPECT_NE(text.find("TABLE\r\n-----\r\n\r\n\r\nHEAD\r\n----\r\n\r\n1. 1st Linear; \"Machine X\";"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n4. 1st Rotary; \"Machine C\";"), std::string::npos);
  // PIVOT is printed where it stands in the chain, between the rotary axes, and does not use up a
  // number: C is 4 and B is 5.
  EXPECT_NE(text.find("\r\nPIVOT point ( 5.000 ,  0.000 ,  0.000 );\r\n\r\n5. 2nd Rotary; \"Machine B\";"),
            std::string::npos);
  EXPECT_NE(text.find("     Min= -90.000;  Max= 90.000 Init val=  0.000.\r\n"
                      "\r\nGAUGE_FACE point ( 5.000 ,  0.000 , -100.000 );\r\n"),
            std::string::npos);
}

// Tries the types at the edges of the ranges: 2 and 4 share one wording, 5 and 8 the next. Update
// yields only 0, 1, 2, 5 or 9, so 4 and 8 can be reached only by setting the field.
TEST(mtkKinematicChainInfo, TypeLinesByKinematicType) {
  const struct {
    std::int32_t type;
    const char* line;  // after "Kinematic type: ", up to the rotary axes' places
  } cases[] = {
      {1, "3 axis\r\n( tilted, 3 linear axes)."},  {2, "4 axis\r\n(1 tilted, 3 linear axes)."},
      {4, "4 axis\r\n(1 tilted, 3 linear axes)."}, {5, "5 axis\r\n(2 tilted, 3 linear axes)."},
      {8, "5 axis\r\n(2 tilted, 3 linear axes)."}, {9, "6 axis\r\n(3 tilted, 3 linear axes)."},
  };
  for (const auto& c : cases) {
    mtkKinematicChain chain;  // no joints: the type line stands alone
    // Set without calling Update, which would count no axes here and put the type back to 0.
    chain.kinematicType = c.type;
    EXPECT_EQ(InfoText(chain), std::string("Machine Kinematics info:\r\n------------------------\r\n\r\n"
                                           "Kinematic type: ") +
                                   c.line + "\r\n\r\nKinematic elements:\r\n\r\n\r\nTABLE\r\n-----\r\n\r\n" +
                                   std::string(55, '='))
        << "type " << c.type;
  }
}

TEST(mtkKinematicChainInfo, UndefinedKinematics) {
  mtkKinematicChain chain;
  const matVector3D zero;
  qvtest::AddJoints(chain, {{u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}},
                            {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}}});
  chain.Update();
  ASSERT_EQ(chain.kinematicType, 0);
  // The bar stands for text already in the string; it must still be in front of the report
  // afterwards.
  utlBstring text = u"|";
  chain.GetInfoText(text);
  EXPECT_EQ(text.ToUtf8(),
            "|Machine Kinematics info:\r\n------------------------\r\n\r\nKinematic type: Kinematics is undefined.");
  // The first value above the range must give the same text as 0; dropping one character takes the
  // bar off the expected string.
  chain.kinematicType = 10;
  EXPECT_EQ(InfoText(chain), text.ToUtf8().substr(1));
}

}  // namespace
