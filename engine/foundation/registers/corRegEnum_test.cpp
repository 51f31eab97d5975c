#include "engine/foundation/registers/corRegEnum.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

class LabelTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;

  // Labels with output texts, the first selected as the register map does.
  void Fill(corRegEnum& reg, std::initializer_list<std::pair<const char16_t*, const char16_t*>> labels) {
    for (const auto& [label, text] : labels) reg.SetLabelValue(label, text);
    reg.SetString(labels.begin()->first);
    reg.SetInitState(corRegBase::kDefined);
  }
};

TEST_F(LabelTest, SelectsLabelsAndWritesTheirOutputText) {
  corRegEnum mm(u"MM", &shared, &output);
  Fill(mm, {{u"LIN", u"G1"}, {u"RAP", u"G0"}, {u"CW", u"G2"}});
  EXPECT_EQ(mm.GetStringForOutput(), u"G1");
  EXPECT_EQ(mm.IsUpdated(0), 1);
  mm.SetString(u"RAP");
  EXPECT_EQ(mm.IsUpdated(0), 0);
  EXPECT_EQ(mm.GetString(0), u"RAP");
  EXPECT_EQ(mm.GetPrevString(), u"LIN");
  EXPECT_EQ(mm.GetText(), u"RAP");  // the label itself, marked output
  EXPECT_EQ(mm.GetPrevString(), u"RAP");
  mm.SetString(u"RAP");
  EXPECT_EQ(mm.IsUpdated(0), 1);

  mm.SetLabelValue(u"RAP", u"G00");  // a new output text for a label that is there
  EXPECT_EQ(mm.GetStringForOutput(), u"G00");
  // Only the first read warned: the initial label was never assigned by a command.
  EXPECT_EQ(output.MessageNumbers(), std::vector<int>{8});
}

TEST_F(LabelTest, OnlyTheToolOptionIgnoresCase) {
  corRegEnum to(u"TO", &shared, &output);
  Fill(to, {{u"PIVOT", u""}, {u"TIP", u""}});
  to.SetString(u"tip");
  EXPECT_EQ(to.GetString(0), u"TIP");
  // The map's own, made as it is for every run, and again after a reset.
  corRegisterMap map(&shared, &output, {});
  for (int reset = 0; reset < 2; ++reset) {
    map.GetRegister(u"TO")->SetString(u"centre");
    EXPECT_EQ(map.GetRegister(u"TO")->GetString(0), u"CENTRE");
    map.Reset();
  }

  corRegEnum mm(u"MM", &shared, &output);
  Fill(mm, {{u"LIN", u""}});
  const auto report = ExpectRaised(output, 41, [&] { mm.SetString(u"lin"); });
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"MM", u"lin"}));
  EXPECT_EQ(mm.GetString(0), u"LIN");
}

TEST_F(LabelTest, AStateWithoutLabelCannotBeOutput) {
  // A label register made from a plain id holds no label yet.
  corRegEnum q9(u"Q9", &shared, &output);
  EXPECT_EQ(q9.GetKind(), 4);
  EXPECT_EQ(q9.GetInitState(), corRegBase::kDefined);
  auto report = ExpectRaised(output, 28, [&] { q9.GetStringForOutput(); });
  EXPECT_EQ(report.args, (std::vector<std::u16string>{u"Q9", u""}));
  EXPECT_EQ(q9.IsUpdated(0), 0);
  EXPECT_EQ(output.MessageNumbers(), std::vector<int>{8});  // read before any selection
  ExpectRaised(output, 28, [&] { q9.GetText(); });
}

TEST_F(LabelTest, NumbersAreRefused) {
  corRegEnum sd(u"SD", &shared, &output);
  const struct {
    std::function<void()> action;
    int number;
    std::u16string requested;
  } guards[] = {
      {[&] { sd.SetReal(1, 3, 0); }, 70, u"real"},
      {[&] { sd.SetLong(1); }, 70, u"int"},
      {[&] { sd.GetLong(); }, 69, u"int"},
      {[&] { sd.GetReal(0); }, 69, u"real"},
  };
  for (const auto& g : guards) {
    const auto report = ExpectRaised(output, g.number, g.action);
    EXPECT_EQ(report.args, (std::vector<std::u16string>{u"SD", u"string", g.requested}));
  }
}

TEST_F(LabelTest, ControllerModelSwitchesMarkTheModelChanged) {
  corRegContrModel mw(u"MW", &shared, &output);
  Fill(mw, {{u"OFF", u"G49"}, {u"ON", u"G68"}});
  EXPECT_EQ(mw.GetKind(), 8);
  shared.ControllerModelChanged = 0;
  mw.SetString(u"ON");
  EXPECT_EQ(shared.ControllerModelChanged, 1);
  shared.ControllerModelChanged = 0;
  ExpectRaised(output, 41, [&] { mw.SetString(u"on"); });
  EXPECT_EQ(shared.ControllerModelChanged, 0);
  EXPECT_EQ(mw.GetStringForOutput(), u"G68");
}

}  // namespace
