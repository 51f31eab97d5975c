// The reader's frame (a missing document or configuration, what a failed
// read leaves) and the example option file read into registers, formats and
// transformer settings.
#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegFrameNum.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/testing/ExampleOptionFile.h"
#include "engine/processing/optfile/testing/OptfileEngine.h"

namespace {

using qvtest::OptfileEngine;

// Every number of the file is read with a point, whatever the user's
// locale; a comma is no decimal separator there.
TEST(corOptfileReader, NumbersReadWithAPointWhateverTheLocale) {
  qvtest::CommaLocale comma;
  OptfileEngine e;
  ASSERT_TRUE(e.Read(qvtest::OptionFileText(qvtest::Configuration(
      {{"qvl:config-circular", R"(interpolation_xy="1" interpolation_xz="1" interpolation_yz="1" quadrant="0" )"
                               R"(linSource="0" maxRadius="1e3" minRadius="12.75")"}}))))
      << e.LastError();
  EXPECT_EQ(e.shared.MinArcRadius, 12.75);
  EXPECT_EQ(e.shared.MaxArcRadius, 1000.0);
  e.Reset();
  e.ReadFailing(qvtest::OptionFileText(qvtest::Configuration(
                    {{"qvl:config-circular", R"(interpolation_xy="1" maxRadius="5000" minRadius="12,75")"}})),
                corOptfileMessage::kNotANumber);
}

TEST(corOptfileReader, MissingDocumentOrConfigurationEndsWithUnexpectedError) {
  OptfileEngine e;
  EXPECT_THROW(e.reader.Read(nullptr), utlReportedError);
  EXPECT_FALSE(e.output.IsReported());

  // No configuration: nothing of its own is reported, so the engine's
  // boundary files "Unexpected error".
  EXPECT_FALSE(
      e.Read(std::string_view(R"(<qvl:option-file xmlns:qvl="urn:Kerrow"><qvl:parameters/></qvl:option-file>)")));
  EXPECT_FALSE(e.output.IsReported());
  e.output.ReportUnexpectedError();
  EXPECT_EQ(-e.output.GetStoredCode() & 0x3FF, 2);
  EXPECT_NE(e.output.LastMsgText().find(u"Unexpected error"), std::u16string::npos);
}

TEST(corOptfileReader, WhatWasReadBeforeAnErrorStays) {
  OptfileEngine e;
  e.ReadFailing(qvtest::ParametersFile(R"(<qvl:format mDecPlaces="2" mScale="1">
      <qvl:param id="P1" type="r"><qvl:init-value>4</qvl:init-value></qvl:param>
      <qvl:param id="P2"><qvl:init-value>4</qvl:init-value></qvl:param>
    </qvl:format>)"),
                61);
  EXPECT_EQ(e.shared.Units, corLinearUnits::kMillimetres);  // the configuration
  EXPECT_EQ(e.Register(u"P1").GetReal(0), 4.0);
  EXPECT_EQ(e.formats.Size(), 1u);
}

TEST(corOptfileReader, ExampleOptionFile) {
  OptfileEngine e;
  e.transformer->ClearCallLog();
  const qvxml::Document document = qvtest::ExampleOptionFile();
  ASSERT_TRUE(e.Read(document)) << e.LastError();
  EXPECT_TRUE(e.output.messages.empty());

  // Configuration.
  EXPECT_EQ(e.shared.Units, corLinearUnits::kMillimetres);
  EXPECT_EQ(e.Register(u"UE").GetText(), u"MM");
  EXPECT_EQ(e.shared.AngularUnits, corAngularUnits::kDegrees);
  EXPECT_EQ(e.Register(u"SD").GetText(), u"DEG");
  EXPECT_EQ(e.Register(u"WM").GetText(), u"EULER");
  EXPECT_EQ(e.shared.WordSeparator, u" ");
  EXPECT_EQ(e.shared.LineEnd, u"");
  EXPECT_TRUE(e.shared.CircularEnabled);
  EXPECT_FALSE(e.shared.LinearizeXY);
  EXPECT_FALSE(e.shared.LinearizeXZ);  // XZ and YZ arcs are G18 and G19 arcs
  EXPECT_EQ(dynamic_cast<corRegFrameNum&>(e.Register(u"N")).GetReal(0), 10.0);
  EXPECT_EQ(dynamic_cast<corRegRate&>(e.Register(u"F")).GetMaximumCutting(), 8000.0);
  EXPECT_EQ(e.Register(u"RM").GetReal(0), 15000.0);
  EXPECT_DOUBLE_EQ(e.transformer->Tolerances().linear, 0.001);
  EXPECT_EQ(e.CoordControl().AttachPointSetting, 1);
  EXPECT_EQ(e.CoordControl().IsEnabled(), 0);
  EXPECT_EQ(e.transformer->CountCalls("SetRetractAndReconfigure"), 1);

  // Parameters: eight formats, the first redefining format 0.
  ASSERT_EQ(e.formats.Size(), 8u);
  corRegBase& x = e.Register(u"X");
  EXPECT_EQ(x.GetFormatIndex(), 0);
  EXPECT_EQ(x.GetPrefix(), u"X");
  EXPECT_EQ(x.GetDecimals(), 3);
  EXPECT_EQ(e.formats.GetFormat(0).GetOutputToTape(), 2);
  EXPECT_EQ(e.Register(u"N").GetFormatIndex(), 1);
  EXPECT_EQ(e.Register(u"F").GetFormatIndex(), 2);
  EXPECT_EQ(e.Register(u"CF").GetFormatIndex(), 5);
  // Arc centres as offsets from the arc's start, cycle heights absolute.
  EXPECT_EQ(e.formats.GetFormat(e.Register(u"I").GetFormatIndex()).GetIncremental(), 1);
  EXPECT_EQ(e.formats.GetFormat(e.Register(u"CP").GetFormatIndex()).GetIncremental(), 0);
  EXPECT_EQ(e.Register(u"TP").GetPostfix(), u")");
  auto& motion = dynamic_cast<corRegEnum&>(e.Register(u"MM"));
  EXPECT_EQ(motion.Labels().at(u"RAP"), u"G0");
  EXPECT_EQ(motion.Labels().at(u"CCW"), u"G3");
  EXPECT_EQ(dynamic_cast<corRegEnum&>(e.Register(u"UE")).Labels().at(u"MM"), u"G21");
  corRegBase& program = e.Register(u"PNUM");
  EXPECT_EQ(program.GetLong(), 1000);
  EXPECT_EQ(program.GetPrefix(), u"O");
  EXPECT_EQ(e.registers.FindByParameterName(u"Program number").get(), &program);

  // Its script needs no access to the program model.
  EXPECT_EQ(e.access, corOptfileReader::kNone);
}

}  // namespace
