/*
 * Checks how the format map assigns indexes, keeps references and refuses bad indexes. The fixture
 * turns named fields into a flag word and settings, adds them, then prints through the stored
 * format to show which settings it holds.
 */
#include "engine/foundation/formats/corWordFormatMap.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::FormatFields;
using qvtest::kDefaultFormat;

class WordFormatMapTest : public ::testing::Test {
 protected:
  int Add(const FormatFields& f, int isDefault) {
    return formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, isDefault,
                             f.mScale, f.iScale);
  }
  std::u16string Print(int index, double value) {
    int status;
    // Not silent: a value that does not fit raises, so the status needs no check.
    return formats.GetFormat(index).FormatNumber(value, status, 0);
  }

  // The map points at both objects, so they are declared before it and outlive it.
  corSharedData shared;
  qvtest::RecordingOutput output;
  corWordFormatMap formats{nullptr, &shared, &output};
};

TEST_F(WordFormatMapTest, DefaultFormatComesFirstAndOthersAppend) {
  EXPECT_EQ(Add(kDefaultFormat, 1), 0);
  EXPECT_EQ(Add(FormatFields{.mDecPlaces = 1, .iDecPlaces = 2}, 0), 1);
  corWordFormat& first = formats.GetFormat(1);
  EXPECT_EQ(Add(FormatFields{.incremental = 1}, 0), 2);
  EXPECT_EQ(&formats.GetFormat(1), &first);  // appending leaves the formats in place
  EXPECT_EQ(formats.GetFormat(2).GetIncremental(), 1);

  // Redefining the default keeps the others and answers the count minus one.
  EXPECT_EQ(Print(0, 12.5), u"12.5");
  EXPECT_EQ(Add(FormatFields{.decSep = 1, .mDecPlaces = 2}, 1), 2);
  // The rounding constant leaves fraction bits even in 12.0 (21474835 * 100 is still below 2^32),
  // so two zeros are generated.
  EXPECT_EQ(Print(0, 12.0), u"12.00");
  EXPECT_EQ(formats.Size(), 3u);
  EXPECT_EQ(formats.GetFormat(1).GetDecPlaces(), 1);
}

TEST_F(WordFormatMapTest, IndexOutsideTheMapIsACallerError) {
  Add(kDefaultFormat, 1);
  EXPECT_THROW(formats.GetFormat(1), std::out_of_range);
  EXPECT_THROW(formats.GetFormat(-1), std::out_of_range);
  // Clearing drops the default too.
  formats.Clear();
  EXPECT_THROW(formats.GetFormat(0), std::out_of_range);
}

}  // namespace
