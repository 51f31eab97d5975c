#pragma once
// An outline model with its events recorded, a clock that fires due sorts
// at the test's word, and a readable dump of the tree, for the model tests.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/common/silent_output.h"
#include "controls/common/testing/EventRecorder.h"
#include "controls/settingsoutline/OutlineModel.h"

namespace qvtest {

// The delayed sorts' timers, armed and fired by hand.
class ManualTimers final : public OutlineTimerSource {
 public:
  ManualTimers(Due due, std::set<int>* armed) : due_(std::move(due)), armed_(armed) {}
  void Arm(int timer, int) override { armed_->insert(timer); }
  void Disarm(int timer) override { armed_->erase(timer); }
  Due due_;
  std::set<int>* armed_;
};

class OutlineFixture : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void Link() { model.LinkLocale(nullptr, 0); }
  // Every armed sort, fired.
  void FireTimers() {
    const std::set<int> due = armed;
    armed.clear();
    for (int timer : due) model.TimerDue(timer);
  }
  OutlineItem Item(std::u16string_view label) {
    const OutlineItem item = model.FindByLabel(label);
    EXPECT_NE(item, 0u) << utlBstring(label).ToUtf8();
    return item;
  }
  // The labels of a row's children, in order.
  Lines Children(std::u16string_view label) {
    Lines out;
    for (OutlineItem child : model.ChildrenOf(Item(label))) out.push_back(model.Row(child)->node.name.ToUtf8());
    return out;
  }
  // The labels of a row and its siblings, in order.
  Lines Siblings(std::u16string_view label) {
    Lines out;
    for (OutlineItem child : model.ChildrenOf(model.Row(Item(label))->parent))
      out.push_back(model.Row(child)->node.name.ToUtf8());
    return out;
  }
  // "label kind code image user state" of one row, with "grey" and "open".
  std::string Describe(OutlineItem item) {
    const OutlineRow* row = model.Row(item);
    if (!row) return "none";
    std::string s = row->node.name.ToUtf8() + " " + std::to_string(row->node.kind) + " " +
                    row->node.CodeText().ToUtf8() + " " + std::to_string(row->image) + (row->node.user ? " user" : "");
    if (row->node.kind == kBlockNode) s += " state" + std::to_string(row->node.state);
    if (row->Greyed()) s += " grey";
    if (row->expanded) s += " open";
    return s;
  }
  std::string Describe(std::u16string_view label) { return Describe(Item(label)); }
  std::string Selected() { return Describe(model.Selected()); }
  // Runs a member as the control's frame does: a failure gives its text.
  template <class Body>
  std::string Run(Body&& body) {
    output.Clear();
    try {
      body();
    } catch (...) {
      output.ReportCaughtError();
    }
    return output.IsReported() ? output.LastMsgText().ToUtf8() : "ok";
  }

  qvctl::SilentOutput output;
  Lines events;
  std::set<int> armed;
  OutlineModel model{
      output, [this](qvcom::DISPID id, std::vector<qvcom::Variant> args) { events.push_back(EventLine(id, args)); },
      [this](OutlineTimerSource::Due due) { return std::make_unique<ManualTimers>(std::move(due), &armed); }};
};

}  // namespace qvtest
