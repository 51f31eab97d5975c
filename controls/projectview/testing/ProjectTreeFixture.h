#pragma once
// A project tree model with its events recorded, a folder of real files and
// a readable dump of the tree, for the model tests.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/object/diagnostics.h"
#include "compat/testing/temp_folder.h"
#include "controls/common/silent_output.h"
#include "controls/common/testing/EventRecorder.h"
#include "controls/projectview/ProjectTreeModel.h"

namespace qvtest {

using qvctl::SilentOutput;

class ProjectTreeFixture : public ::testing::Test {
 protected:
  ProjectTreeFixture() {
    previousSink_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices.push_back(utlBstring(caption).ToUtf8() + ": " + utlBstring(text).ToUtf8());
    });
  }
  ~ProjectTreeFixture() override { qvcom::SetNoticeSink(previousSink_); }

  // A file of the test folder, made on disk; its full path.
  utlBstring File(const std::string& name, bool create = true) {
    const auto path = folder_.Path() / name;
    if (create) std::ofstream(path) << "x\n";
    return utlBstring::FromUtf8(path.string());
  }
  std::string Path(const std::string& name) { return (folder_.Path() / name).string(); }

  void Link() { model.LinkLocale(nullptr, 0); }
  // A session with part1.cut (NC files part1.tap, kind 6, and part1b.tap,
  // kind 7) and part2.cut (part2.tap), all with m.qvopt.
  void Session() {
    Link();
    model.AddItem(u"", File("part1.cut"), 5, u"");
    model.AddItem(File("part1.cut"), File("part1.tap"), 6, File("m.qvopt"));
    model.AddItem(File("part1.cut"), File("part1b.tap"), 7, File("m.qvopt"));
    model.AddItem(u"", File("part2.cut"), 5, u"");
    model.AddItem(File("part2.cut"), File("part2.tap"), 6, File("m.qvopt"));
    events.clear();
  }
  ProjectItemHandle Item(std::u16string_view labelEnd) {
    const ProjectItemHandle item = model.FindItemByLabelEnd(labelEnd);
    EXPECT_NE(item, 0u) << utlBstring(labelEnd).ToUtf8();
    return item;
  }

  // Every item, indented by depth: label, picture, then marks: "sel" shown
  // selected, "caret", "hi" highlighted, "open" expanded, "bold", "red",
  // "old" out of date.
  std::vector<std::string> Dump() const {
    std::vector<std::string> lines;
    DumpLevel(0, 0, lines);
    return lines;
  }
  std::string Marks(ProjectItemHandle item) const {
    const ProjectTreeNode* n = model.Node(item);
    std::string m;
    if (model.ShownSelected(item)) m += " sel";
    if (model.Caret() == item) m += " caret";
    if (n->highlighted) m += " hi";
    if (n->expanded) m += " open";
    if (n->bold) m += " bold";
    if (n->record.kind & kRedLabelFlag) m += " red";
    if (n->record.kind & kOutOfDateFlag) m += " old";
    return m;
  }

  SilentOutput output;
  std::vector<std::string> events;
  std::vector<std::string> notices;
  ProjectTreeModel model{
      output, [this](qvcom::DISPID id, std::vector<qvcom::Variant> args) { events.push_back(EventLine(id, args)); }};

 private:
  void DumpLevel(ProjectItemHandle parent, int depth, std::vector<std::string>& lines) const {
    for (ProjectItemHandle child : model.ChildrenOf(parent)) {
      const ProjectTreeNode* n = model.Node(child);
      lines.push_back(std::string(depth * 2, ' ') + n->label.ToUtf8() + " " + std::to_string(n->image) + Marks(child));
      DumpLevel(child, depth + 1, lines);
    }
  }
  TempFolder folder_;
  qvcom::NoticeSink previousSink_;
};

}  // namespace qvtest
