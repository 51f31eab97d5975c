/*
 * Exercises the services for word-format preview, table preview, delta workplanes, date text and
 * transformer reset, with a fresh ServiceEngine wherever a test needs one. A call that may fail is
 * wrapped in Raised, which gives the error number, or 0 when nothing was raised, and LastMsgText
 * then holds the filed text. The engine state and the pending workplane mode belong to the caller,
 * so the tests keep them in local ints, pass them from call to call and check that a refusal
 * leaves them unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "compat/testing/temp_folder.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"
#include "engine/processing/services/testing/ServiceEngine.h"

namespace {

using qvcom::Variant;
using qvtest::ServiceEngine;

// Fills in settings that are acceptable apart from the two arguments, so a refusal can only come
// from the value type or the units. Fields not assigned here keep the struct's defaults.
corFormatPreviewSettings Settings(const char16_t* valueType, const char16_t* units) {
  corFormatPreviewSettings s;
  s.outputToTape = 1;
  s.width = 9;
  s.leadingZeros = 0;
  s.trailingZeros = 0;
  s.decimalSeparator = 1;
  s.metricZeroText = qvcom::Bstr(u"0");
  s.metricDecimals = 3;
  s.imperialZeroText = qvcom::Bstr(u"0");
  s.imperialDecimals = 4;
  s.paramId = qvcom::Bstr(u"X");
  s.valueType = qvcom::Bstr(valueType);
  s.prefix = qvcom::Bstr(u"X");
  s.decimalSeparatorText = qvcom::Bstr(u".");
  s.exponentLetter = qvcom::Bstr(u"e");
  s.units = qvcom::Bstr(units);
  return s;
}

TEST(corEngineServices, FormatPreviewDefineChecksValueTypeAndUnits) {
  // The number is the position reported in the message: 19 for the value type, 23 for the units.
  // The value type is matched by case ("Real" is refused), while units such as "Inch" and "M"
  // pass. The last row has both wrong and expects 19, which fixes the value type as the first
  // check.
  const struct {
    const char16_t* valueType;
    const char16_t* units;
    int invalidParameter;  // 0: accepted
  } cases[] = {
      {u"real", u"mm", 0},  {u"r", u"Inch", 0}, {u"integer", u"M", 0}, {u"string", u"i", 0}, {u"g", u"metric", 0},
      {u"Real", u"mm", 19}, {u"", u"mm", 19},   {u"real", u"", 23},    {u"real", u"cm", 23}, {u"x", u"cm", 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.valueType).ToUtf8() + " / " + utlBstring(c.units).ToUtf8());
    ServiceEngine e;
    corWordFormatPreview preview(&e);
    int state = corEngineServices::kStateProcessing;
    const std::int32_t raised =
        e.Raised([&] { e.services.FormatPreviewDefine(Settings(c.valueType, c.units), preview, state); });
    if (c.invalidParameter) {
      EXPECT_EQ(raised, -47);
      EXPECT_EQ(e.LastMsgText(), u"Error!\n" + utlBstring::FromInt(c.invalidParameter) +
                                     u" parameter is invalid in method 'FormatPreviewDefine'");
      // A refused definition must not leave the engine in preview state, or a later
      // FormatPreviewGet would format with settings that were never accepted.
      EXPECT_EQ(state, corEngineServices::kStateProcessing);
    } else {
      EXPECT_EQ(raised, 0);
      EXPECT_EQ(state, corEngineServices::kStateFormatPreview);
    }
  }
}

TEST(corEngineServices, FormatPreviewFormatsOnlyInItsOwnState) {
  ServiceEngine e;
  corWordFormatPreview preview(&e);
  int state = corEngineServices::kStateProcessing;
  // The state is still processing here, so the getter refuses even though a preview object exists.
  EXPECT_EQ(e.Raised([&] { e.services.FormatPreviewGet(u"1.5", preview, state); }), -44);
  EXPECT_EQ(e.LastMsgText(),
            u"Error!\n'FormatPreviewGet' function can ONLY be used when the Core is in 'Format Preview' mode");

  // The option file is put in inches and the preview defined in mm, so a preview that wrote its
  // units into the shared data would show up in the last check.
  e.SharedData.Units = corLinearUnits::kInches;
  e.services.FormatPreviewDefine(Settings(u"real", u"mm"), preview, state);
  // The prefix "X" from Settings is put before the value, and 1.5 needs no padding because both
  // zero settings are 0.
  EXPECT_EQ(e.services.FormatPreviewGet(u"1.5", preview, state), u"X1.5");
  // The option file's own settings stay as they were.
  EXPECT_EQ(e.SharedData.Units, corLinearUnits::kInches);
}

TEST(corEngineServices, TheFlagWordPacksEachSettingInItsBits) {
  // Some values are deliberately too large for their field, to show that they do not spill into
  // the neighbouring bits: outputToTape 7 gives 0x3, and incremental 5 sets bit 2 alone.
  const struct {
    std::int32_t corFormatPreviewSettings::*field;
    std::int32_t value;
    int word;
  } cases[] = {
      {&corFormatPreviewSettings::outputToTape, 7, 0x3},
      {&corFormatPreviewSettings::incremental, 5, 1 << 2},
      {&corFormatPreviewSettings::sign, 2, 2 << 3},
      {&corFormatPreviewSettings::dependency, 3, 3 << 5},
      {&corFormatPreviewSettings::leadingZeros, 9, 1 << 7},
      {&corFormatPreviewSettings::trailingZeros, 1, 1 << 8},
      {&corFormatPreviewSettings::decZero, 2, 2 << 9},
      {&corFormatPreviewSettings::intZero, 3, 3 << 11},
      {&corFormatPreviewSettings::exponent, 1, 1 << 13},
      {&corFormatPreviewSettings::fieldWidthMode, 2, 2 << 15},
      {&corFormatPreviewSettings::decimalSeparator, 3, 1 << 17},
  };
  for (const auto& c : cases) {
    // One field is set on otherwise default settings and the whole word is compared, so the
    // defaults must contribute no bits of their own.
    corFormatPreviewSettings s;
    s.*c.field = c.value;
    EXPECT_EQ(corEngineServices::PackFormatFlags(s), c.word) << c.value;
  }
}

TEST(corEngineServices, PreviewTableNeedsAModelWithATableOfTheOptionFile) {
  ServiceEngine e;
  EXPECT_EQ(e.Raised([&] { e.services.PreviewTable(nullptr); }), -112);

  // A well-formed document is not enough: without a TABLE root it gets the same error as a null
  // model.
  qvxml::Document wrong;
  ASSERT_TRUE(wrong.LoadXml(u"<PROGRAM/>"));
  EXPECT_EQ(e.Raised([&] { e.services.PreviewTable(qvxml::MakeDocumentObject(wrong).Get()); }), -112);

  // This model passes the document check, so the failure moves on to the lookup of its id, which
  // this engine's option file does not define.
  qvxml::Document model;
  ASSERT_TRUE(model.LoadXml(u"<TABLE id='tools'/>"));
  EXPECT_EQ(e.Raised([&] { e.services.PreviewTable(qvxml::MakeDocumentObject(model).Get()); }), -113);
  EXPECT_EQ(e.LastMsgText(), u"Error!\nTable 'tools' is not defined in the option file");
}

TEST(corEngineServices, DeltaWorkplanesAreReadByExtensionOrFromADocument) {
  ServiceEngine e;
  qvtest::TempFolder folder;
  const auto file = folder.Path() / "shift.xmat";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the reader opens it.
  std::ofstream(file) << "<wp-euler-relative><ex>0</ex><ey>0</ey><ez>0</ez><x>3</x><y>4</y><z>5</z>"
                         "</wp-euler-relative>";
  matWorkplane3D pending;
  int mode = 0;
  e.services.ReadDeltaWorkplaneFile(utlBstring::FromUtf8(file.string()), pending, mode);
  // The mode tells how the workplane is to be applied: the relative element gives 1, the absolute
  // one further down gives 2.
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(pending.origin.x, 3.0);
  EXPECT_EQ(pending.origin.z, 5.0);

  // Set back to 0 so that a mode written by the refused call would be noticed. The name has no
  // extension, so no reader can be chosen for it.
  mode = 0;
  EXPECT_EQ(e.Raised([&] { e.services.ReadDeltaWorkplaneFile(u"shift", pending, mode); }), -80);
  EXPECT_EQ(mode, 0);

  e.Clear();
  EXPECT_EQ(e.Raised([&] { e.services.ReadDeltaWorkplaneDocument(Variant(), pending, mode); }), -82);
  EXPECT_EQ(e.LastMsgText(), u"Error!\nIncorrect data in DELTA-workplane definition");

  qvxml::Document xmat;
  ASSERT_TRUE(
      xmat.LoadXml(u"<wp-euler-absolute><ex>0</ex><ey>0</ey><ez>0</ez><x>7</x><y>0</y><z>0</z>"
                   u"</wp-euler-absolute>"));
  const auto object = qvxml::MakeDocumentObject(xmat);
  // The origin's x was 3 from the file, so reading 7 afterwards proves that the document replaced
  // the pending workplane.
  e.services.ReadDeltaWorkplaneDocument(Variant(static_cast<qvcom::IUnknown*>(object.Get())), pending, mode);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(pending.origin.x, 7.0);
}

TEST(corEngineServices, GetCurDateFormatsNowAndKeepsTheFormatForTheDateRegister) {
  ServiceEngine e;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const utlBstring year = utlBstring::FromInt(local.tm_year + 1900);
  // The trailing percent sign is literal text. In the stored strftime-style format it has to be
  // doubled, "%Y%%", or it would start a conversion.
  const utlBstring text = e.services.GetCurDate(u"yyyy%");
  EXPECT_EQ(text, year + u"%");
  EXPECT_EQ(e.SharedData.DateFormat, u"%Y%%");
}

TEST(corEngineServices, ResettingTheMachineNeedsATransformerAndReportsItsRefusal) {
  ServiceEngine e;
  // Without a transformer the reset is no error and answers 0.
  EXPECT_EQ(e.services.ResetMachineCoordinates(), 0);

  auto transformer = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  e.SharedData.Transformer = transformer;
  // Two WillOnce actions mean exactly two calls are expected: the first succeeds with result 1,
  // the second fails with 612 in the low 16 bits of its result code, the part that is raised as
  // the error number.
  EXPECT_CALL(*transformer, ResetMachineCoordinates(::testing::_))
      .WillOnce([](int* ok) { return *ok = 1, qvcom::S_OK; })
      .WillOnce([](int*) { return qvcom::MakeResult(0x80040000u | 612); });
  EXPECT_CALL(*transformer, get_LastMsgText(::testing::_)).WillRepeatedly([](qvcom::Bstr* text) {
    return *text = qvcom::Bstr(u"axis limit"), qvcom::S_OK;
  });
  EXPECT_EQ(e.services.ResetMachineCoordinates(), 1);
  EXPECT_EQ(e.Raised([&] { e.services.ResetMachineCoordinates(); }), 612);
  EXPECT_NE(e.LastMsgText().find(u"axis limit"), std::u16string::npos);
  // The mock is declared after the engine and so leaves scope first; with the link dropped here,
  // the engine is torn down with no transformer set.
  e.SharedData.Transformer = nullptr;
}

}  // namespace
