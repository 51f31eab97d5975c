#include "engine/foundation/registers/corRegEnum.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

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
  shared.ControllerModelChanged = false;
  mw.SetString(u"ON");
  EXPECT_TRUE(shared.ControllerModelChanged);
  shared.ControllerModelChanged = false;
  ExpectRaised(output, 41, [&] { mw.SetString(u"on"); });
  EXPECT_FALSE(shared.ControllerModelChanged);
  EXPECT_EQ(mw.GetStringForOutput(), u"G68");
}

// The input sets a text parameter through SetStringView, without a copy.
// For every kind it must leave what SetString leaves: twins of each kind
// take the same texts, one each way, and must show the same state after
// every step (errors, value, last output, update and init state, whether
// the text changed, the controller model's change flag).
TEST(StringViewTest, EveryKindTakesAViewAsItTakesTheText) {
  struct Twin {
    corSharedData shared;
    RecordingOutput output;
    std::unique_ptr<corRegBase> reg;
  };
  struct Kind {
    const char* name;
    std::function<corRegBase*(Twin&)> make;
  };
  const auto labels = [](corRegEnum* reg) {
    for (const char16_t* label : {u"LIN", u"RAP", u"CW", u"TIP"}) reg->SetLabelValue(label, u"");
    reg->SetString(u"LIN");
    reg->SetInitState(corRegBase::kDefined);
    return reg;
  };
  const Kind kinds[] = {
      {"label register", [&](Twin& t) { return labels(new corRegEnum(u"MM", &t.shared, &t.output)); }},
      {"tool attach option", [&](Twin& t) { return labels(new corRegEnum(u"TO", &t.shared, &t.output)); }},
      {"controller model", [&](Twin& t) { return labels(new corRegContrModel(u"MW", &t.shared, &t.output)); }},
      {"text register",
       [](Twin& t) {
         auto* reg = new corRegister(u"Q1", &t.shared, &t.output);
         reg->DefineType(corRegBase::kString);
         return reg;
       }},
      {"plain register become label",
       [&](Twin& t) {
         auto* reg = new corRegister(u"Q2", &t.shared, &t.output);
         reg->BecomeLabelRegister();
         return labels(reg);
       }},
      {"untyped register", [](Twin& t) { return new corRegister(u"Q3", &t.shared, &t.output); }},
  };
  // Known and unknown labels, in and out of case, the same one again; each
  // round after the value was output.
  const char16_t* const texts[] = {u"LIN", u"RAP", u"RAP", u"lin", u"XYZ", u"", u"CW", u"tip", u"TIP", u"RAP"};
  for (const Kind& kind : kinds) {
    Twin byText, byView;
    byText.reg.reset(kind.make(byText));
    byView.reg.reset(kind.make(byView));
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(std::string(kind.name) + ", round " + std::to_string(round) + ", step " + std::to_string(i));
        const auto seen = [&](Twin& t, bool view) {
          t.shared.ControllerModelChanged = false;
          t.output.errors.clear();
          const std::uint64_t serial = t.reg->TextSerial();
          std::vector<std::u16string> state;
          try {
            view ? t.reg->SetStringView(texts[i]) : t.reg->SetString(texts[i]);
          } catch (const utlReportedError& code) {
            state.push_back(u"raised " + utlBstring::FromInt(code.FiledBy()));
          }
          for (const auto& e : t.output.errors) state.push_back(u"error " + utlBstring::FromInt(e.number));
          state.push_back(t.reg->TextSerial() == serial ? u"same serial" : u"new serial");
          state.push_back(utlBstring::FromInt(t.reg->IsUpdated(0)) + utlBstring::FromInt(t.reg->GetInitState()) +
                          utlBstring::FromInt(t.shared.ControllerModelChanged));
          if (t.reg->GetValueType() == qvcom::VT_BSTR) {
            state.push_back(t.reg->GetString(0));
            state.push_back(t.reg->GetPrevString());
          }
          return state;
        };
        EXPECT_EQ(seen(byView, true), seen(byText, false));
      }
      // Output the value, so that the next round compares against a last output.
      for (Twin* t : {&byText, &byView})
        if (t->reg->GetValueType() == qvcom::VT_BSTR) t->reg->GetStringForOutput();
    }
  }
}

}  // namespace
