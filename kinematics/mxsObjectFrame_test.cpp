// The frame of the transformer library's methods: opening it leaves the
// message output exactly as clearing it and choosing the category would,
// whatever the calls before left in it.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kinematics/mxsObjectFrame.h"

namespace {

// Both outputs in a pass get these same identifiers, and Seen leaves them out of the comparison.
constexpr qvcom::IID kIid{};
constexpr qvcom::CLSID kClsid{};

// Holds the five values OpenFrame tests before it skips the clearing. The defaulted == compares
// them all, and the text is an owned copy.
struct Seen {
  qvcom::HRESULT result;
  std::int32_t stored;
  std::uint32_t category;
  bool reported;
  std::u16string text;
  bool operator==(const Seen&) const = default;
};

Seen SeenIn(const utlInfoOutput& messages) {
  return {messages.GetResultCode(), messages.GetStoredCode(), messages.GetCategoryWord(), messages.IsReported(),
          std::u16string(messages.LastMsgText())};
}

// Runs each history on two outputs, then opens one with OpenFrame and clears the other by hand.
// Nine histories times two categories make 18 passes.
TEST(ObjectFrameTest, OpeningIsClearingAndChoosingTheCategory) {
  constexpr int kMultiaxis = utlInfoOutput::kMultiaxisError, kKinematics = utlInfoOutput::kMachineKinematicsError;
  // "Same" and "another" category are meant for the kMultiaxis pass; in the kKinematics pass the
  // second and third entries swap roles.
  const struct {
    const char* what;
    std::function<void(mxsSilentMessages&)> history;
  } histories[] = {
      {"nothing", [](mxsSilentMessages&) {}},
      {"a cleared frame of the same category", [](mxsSilentMessages& m) { m.OpenFrame(kMultiaxis); }},
      {"a cleared frame of another category", [](mxsSilentMessages& m) { m.OpenFrame(kKinematics); }},
      {"an error",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.Error(1, 212, u"Invalid parameter in function %1", u"SetPosition");
       }},
      {"a report without the error flag",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.Error(0, 2, u"Wrong setting");
       }},
      {"an error handed to the hook",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.Error(1, 219, u"Negative tool length is not allowed");
         m.FireStoredError();
       }},
      {"codes reset, the text kept, the category chosen again",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.Error(1, 213, u"Toolvector can't be zero");
         // With the codes reset and the category matching again, the leftover text alone must keep
         // OpenFrame from returning early in the kMultiaxis pass.
         m.Reset();
         m.SetMessageCategory(kMultiaxis);
       }},
      {"a text set as it stands",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.SetErrorText(u"set");
       }},
      {"an unexpected error",
       [](mxsSilentMessages& m) {
         m.OpenFrame(kMultiaxis);
         m.ReportUnexpectedError();
       }},
  };
  for (const auto& each : histories) {
    for (const int category : {kMultiaxis, kKinematics}) {
      // A failed EXPECT_TRUE doesn't show which case differed, so the trace names it.
      SCOPED_TRACE(std::string(each.what) + ", category " + std::to_string(category));
      // Built anew in each pass, so nothing carries over from an earlier history or category.
      mxsSilentMessages opened(kIid, kClsid), cleared(kIid, kClsid);
      each.history(opened);
      each.history(cleared);
      opened.OpenFrame(category);
      cleared.Clear();
      cleared.SetMessageCategory(category);
      EXPECT_TRUE(SeenIn(opened) == SeenIn(cleared));
      // What the frame's body reports comes out alike.
      opened.Error(1, 230, u"Can't find linear machine coordinates to reach the aim tool position");
      cleared.Error(1, 230, u"Can't find linear machine coordinates to reach the aim tool position");
      // Compared again after an equal error, since a difference in state that Seen doesn't read
      // could still show in the next report.
      EXPECT_TRUE(SeenIn(opened) == SeenIn(cleared));
    }
  }
}

}  // namespace
