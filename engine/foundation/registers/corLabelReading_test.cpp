// A label read kept while the register's text stays must answer, check and
// commit exactly as ReadsText does, through every kind of change.
#include "engine/foundation/registers/corLabelReading.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using qvtest::RecordingOutput;

// What a read leaves to be seen: the answer (or the error raised), the last
// output and whether the machine has the value.
struct Seen {
  std::string answer;
  std::u16string previous;
  int updated = 0;
  bool operator==(const Seen&) const = default;
};

Seen Read(corRegBase& reg, const std::function<bool()>& read) {
  Seen seen;
  try {
    seen.answer = read() ? "yes" : "no";
  } catch (const utlReportedError&) {
    seen.answer = "raised";
  }
  if (reg.GetValueType() == qvcom::VT_BSTR) seen.previous = reg.GetPrevString();
  seen.updated = reg.IsUpdated(0);
  return seen;
}

// Two registers get the same steps; after each, one is read by ReadsText,
// the other through a kept reading, several times over.
template <class Register, class... Args>
void ExpectSameReads(const char* name, const std::vector<std::function<void(corRegBase&)>>& steps,
                     std::u16string_view label, Args&&... args) {
  corSharedData shared;
  RecordingOutput output;
  Register direct(args..., &shared, &output);
  Register kept(args..., &shared, &output);
  corLabelReading reading(label);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i](direct);
    steps[i](kept);
    for (int again = 0; again < 2; ++again) {
      const Seen byText = Read(direct, [&] { return direct.ReadsText(label); });
      const Seen byReading = Read(kept, [&] { return reading.Reads(kept); });
      EXPECT_EQ(byReading, byText) << name << ", step " << i << ", read " << again;
    }
  }
}

// A text register whose value can be marked output without being read, as
// an output read of the engine leaves it until the next read commits it.
class MarkingRegister : public corRegister {
 public:
  using corRegister::corRegister;
  void MarkOutputOnly() { MarkOutput(); }
};

TEST(corLabelReading, AnswersAndCommitsAsReadsText) {
  const auto set = [](const char16_t* text) { return [=](corRegBase& r) { r.SetString(text); }; };
  const auto output = [](corRegBase& r) { r.GetStringForOutput(); };  // the next read commits it
  const auto notOutput = [](corRegBase& r) { r.SetUpdated(0, 0); };
  const auto marked = [](corRegBase& r) { static_cast<MarkingRegister&>(r).MarkOutputOnly(); };
  const auto nothing = [](corRegBase&) {};

  const auto typed = [](corRegBase& r) { r.DefineType(corRegBase::kString); };
  // Untyped first: no text can be read (error 69) until the register is typed.
  ExpectSameReads<MarkingRegister>("text register",
                                   {nothing, typed, set(u"ON"), nothing, marked, output, set(u"OFF"), output,
                                    set(u"ON"), set(u"ON"), notOutput, marked, nothing},
                                   u"ON", u"MW");
}

TEST(corLabelReading, LabelRegistersAndKindsWithTextsOfTheirOwn) {
  const auto select = [](const char16_t* label) { return [=](corRegBase& r) { r.SetString(label); }; };
  const auto fill = [](corRegBase& r) {
    auto& labels = static_cast<corRegEnum&>(r);
    labels.SetLabelValue(u"LIN", u"G1");
    labels.SetLabelValue(u"RAP", u"G0");
    labels.SetString(u"LIN");
  };
  const auto output = [](corRegBase& r) { r.GetStringForOutput(); };
  ExpectSameReads<corRegEnum>("label register", {fill, output, select(u"RAP"), output, select(u"LIN"), output}, u"RAP",
                              u"MM");
  // A coordinate makes no text: every read fails alike.
  ExpectSameReads<corRegCoord>("coordinate", {[](corRegBase& r) { r.SetReal(1.0, 3, 0); }}, u"ON", u"X", 1);
}

// One reading asked of several registers in turn (a register map's reset
// makes new ones): the answer is each register's own, never one kept for
// another, whatever the order.
TEST(corLabelReading, AnswersEachRegisterItIsAskedOf) {
  corSharedData shared;
  RecordingOutput output;
  corRegister on(u"A", &shared, &output), off(u"B", &shared, &output), later(u"C", &shared, &output);
  for (corRegBase* reg : {&on, &off, &later}) reg->DefineType(corRegBase::kString);
  on.SetString(u"ON");
  off.SetString(u"OFF");
  corRegCoord coord(u"X", 1, &shared, &output);
  corLabelReading reading(u"ON");
  const struct {
    corRegBase* reg;
    bool expected;
  } reads[] = {{&on, true}, {&on, true}, {&off, false}, {&on, true}, {&later, false}, {&off, false}, {&on, true}};
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    EXPECT_EQ(reading.Reads(*reads[i].reg), reads[i].expected) << "read " << i;
    EXPECT_EQ(reading.Reads(*reads[i].reg), reads[i].reg->ReadsText(u"ON")) << "read " << i;
  }
  // A kind that makes its text anew is asked every time: its read fails (error 69) each time.
  for (int again = 0; again < 2; ++again) EXPECT_THROW(reading.Reads(coord), utlReportedError);
  EXPECT_TRUE(reading.Reads(on));
}

}  // namespace
