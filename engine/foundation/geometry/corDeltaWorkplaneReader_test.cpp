/*
 * Runs the delta workplane reader on MAT and XMAT files written to a temporary folder and on XML
 * parsed from strings. The fixture wraps a read in a callable that fills axes, origin and mode,
 * and passes it to a helper that expects either success or one numbered error. Both helpers preset
 * the results with values no case expects, so a result left unwritten, or written by a failed
 * read, shows up. The reader reports into the fixture's recording output, which the helpers
 * inspect afterwards.
 */
#include "engine/foundation/geometry/corDeltaWorkplaneReader.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

const matMatrix3D kIdentity = matMatrix3D::Identity();
// The rows are the turned axes in parent coordinates: after a quarter turn about z, the x axis
// points along the parent's y, (0, 1, 0).
const matMatrix3D kQuarterTurnAboutZ(0, 1, 0, -1, 0, 0, 0, 0, 1);
const matMatrix3D kQuarterTurnAboutX(1, 0, 0, 0, 0, 1, 0, -1, 0);

// What a failed read must not touch.
const matMatrix3D kUntouchedAxes(9, 9, 9, 9, 9, 9, 9, 9, 9);
const matVector3D kUntouchedOrigin(9, 9, 9);

class DeltaWorkplaneReaderTest : public ::testing::Test {
 protected:
  // create_directories accepts a folder that already exists, so files of earlier tests may still
  // lie there; a test must write what it reads.
  DeltaWorkplaneReaderTest() : folder_(std::filesystem::path(testing::TempDir()) / "delta_workplane") {
    std::filesystem::create_directories(folder_);
  }

  // Binary mode keeps line breaks and NUL bytes as given. The stream is a temporary, so the file
  // is flushed and closed before its path is returned.
  utlBstring Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = folder_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return utlBstring::FromUtf8(file.string());
  }
  // Creates nothing, so it can also name a missing file; an empty name gives the folder itself.
  utlBstring PathOf(const std::string& name) { return utlBstring::FromUtf8((folder_ / name).string()); }

  // Reads into fresh results and expects a successful read.
  void ExpectRead(const std::function<void(matMatrix3D&, matVector3D&, int&)>& read, const matMatrix3D& axes,
                  const matVector3D& origin, int mode) {
    matMatrix3D a = kUntouchedAxes;
    matVector3D o = kUntouchedOrigin;
    // 0 is no Mode value, so the read has to set it.
    int m = 0;
    read(a, o, m);
    ExpectNear(a, axes, 1e-12);
    ExpectNear(o, origin, 1e-12);
    EXPECT_EQ(m, mode);
    EXPECT_FALSE(output.IsReported());
  }
  // Expects error `number` with the given argument (or none), raised as utlReportedError,
  // and the results untouched.
  void ExpectError(const std::function<void(matMatrix3D&, matVector3D&, int&)>& read, int number,
                   const std::u16string& argument) {
    matMatrix3D a = kUntouchedAxes;
    matVector3D o = kUntouchedOrigin;
    int m = 7;
    const auto report = ExpectRaised(output, number, [&] { read(a, o, m); });
    EXPECT_EQ(report.flagOrKind, 1);
    // An empty expected argument stands for none: the reader then passes a null argument, and the
    // recorded list must be empty.
    EXPECT_EQ(report.args, argument.empty() ? std::vector<std::u16string>{} : std::vector{argument});
    // Compared exactly, because the reader works on local copies and assigns the caller's values
    // only after the last step that can fail.
    EXPECT_EQ(a, kUntouchedAxes);
    EXPECT_EQ(o, kUntouchedOrigin);
    EXPECT_EQ(m, 7);
  }
  // The path is captured by value because the callable runs after this function has returned.
  auto Mat(const utlBstring& path) {
    return [this, path](matMatrix3D& a, matVector3D& o, int& m) { reader.ReadMatFile(path, a, o, m); };
  }
  auto Xmat(const std::u16string& text) {
    return [this, text](matMatrix3D& a, matVector3D& o, int& m) {
      qvxml::Document document;
      // A failed assertion only leaves the lambda; the results then keep their presets and the
      // calling helper fails too.
      ASSERT_TRUE(document.LoadXml(text));
      reader.ReadXmat(document, a, o, m);
    };
  }

  // Declared before the reader, which holds a pointer to it, and so destroyed after it.
  RecordingOutput output;
  corDeltaWorkplaneReader reader{&output};

 private:
  std::filesystem::path folder_;
};

// Order matters, because a turn also carries the origin gathered so far: (10, 0, 0) turned by 90
// degrees about z becomes (0, 10, 0), while a move after the turn stays (10, 0, 0). A line of
// blanks ends the reading, but an empty line is skipped. The strings with a NUL give their length,
// as they would otherwise end at it.
TEST_F(DeltaWorkplaneReaderTest, MatStatementsMoveTheWorkplaneInTheParentSystem) {
  const struct {
    const char* name;
    std::string text;
    matMatrix3D axes;
    matVector3D origin;
  } cases[] = {
      {"blank first line", "   \nT 1 2 3", kIdentity, {}},
      {"turn about z", "R Z 90", kQuarterTurnAboutZ, {}},
      {"lower case", "r z 90", kQuarterTurnAboutZ, {}},
      {"move then turn", "T 10 0 0\nR Z 90", kQuarterTurnAboutZ, {0, 10, 0}},
      {"turn then move", "R Z 90\nT 10 0 0", kQuarterTurnAboutZ, {10, 0, 0}},
      {"turn about x", "T 0 5 0\r\nR X 90", kQuarterTurnAboutX, {0, 0, 5}},
      {"no angle", "R Z", kIdentity, {}},
      {"empty lines between", "\r\n\r\nT 1 2 3\r\n\n\rT 1 1 1\n", kIdentity, {2, 3, 4}},
      {"surrounding white space", "  \tT 1 2 3 \t", kIdentity, {1, 2, 3}},
      {"further words ignored", "T 1 2 3 4 5\nR Z 90 7", kQuarterTurnAboutZ, {-2, 1, 3}},
      {"star ends the reading", "T 1 0 0\n*\nT 5 5 5", kIdentity, {1, 0, 0}},
      {"NUL ends the text", std::string("T 1 2 3\0T 5 5 5", 15), kIdentity, {1, 2, 3}},
      {"NUL first", std::string("\0T 1 2 3", 8), kIdentity, {}},
      {"number up to the comma", "T 1,5 0 0", kIdentity, {1, 0, 0}},
      {"no number is 0", "T abc 0 2e1", kIdentity, {0, 0, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRead(Mat(Write("case.mat", c.text)), c.axes, c.origin, corDeltaWorkplaneReader::kAbsolute);
  }
}

// A star ends the reading only when it stands alone; "* a b" is taken as an unknown modifier. Only
// blanks separate words, so the line with tabs is one word and is named whole. In "T 1 0 0\nS 1"
// the first statement has already been applied when the second fails, yet the caller's origin must
// stay untouched.
TEST_F(DeltaWorkplaneReaderTest, MalformedMatStatementsAreErrors78And79) {
  const struct {
    std::string text;
    int number;
    std::u16string argument;
  } cases[] = {
      {"R W 10", 78, u""},        {"R", 78, u""},          {"R XY 10", 78, u""}, {"T 1 2", 78, u""},
      {"T 1 0 0\nS 1", 79, u"S"}, {"move 1", 79, u"MOVE"}, {"* a b", 79, u"*"},  {"R\tZ\t90", 79, u"R\tZ\t90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectError(Mat(Write("bad.mat", c.text)), c.number, c.argument);
  }
}

TEST_F(DeltaWorkplaneReaderTest, AMatFileThatCannotBeReadOrIsEmptyIsAnErrorNotTheIdentity) {
  const struct {
    const char* name;
    utlBstring path;
    std::u16string format;
  } cases[] = {
      {"missing", PathOf("missing.mat"), u"Cannot read DELTA-workplane definition file '%1'"},
      {"a folder", PathOf(""), u"Cannot read DELTA-workplane definition file '%1'"},
      {"empty", Write("empty.mat", ""), u"DELTA-workplane definition file '%1' is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectError(Mat(c.path), 96, c.path);
    // The three cases share number 96, so only the format tells unreadable from empty.
    EXPECT_EQ(output.errors.back().format, c.format);
  }
}

TEST_F(DeltaWorkplaneReaderTest, XmatRootNamesGiveTheFormAndTheMode) {
  // Holds matrix cells and Euler angles together, so that only the root name decides which are
  // used. The unequal a12 and a21 would reveal swapped rows and columns.
  const std::u16string matrixValues =
      u"<a00>2</a00><a01>0</a01><a02>0</a02><a10>0</a10><a11>0</a11><a12>1</a12>"
      u"<a20>0</a20><a21>-1</a21><a22>0</a22><ex>0</ex><ey>0</ey><ez>90</ez><x>1</x><y>2</y><z>3</z>";
  const struct {
    std::u16string root;
    matMatrix3D axes;
    int mode;
  } cases[] = {
      // Taken as they stand, not normalised.
      {u"wp-matrix-relative", {2, 0, 0, 0, 0, 1, 0, -1, 0}, 1},
      {u"wp-matrix-absolute", {2, 0, 0, 0, 0, 1, 0, -1, 0}, 2},
      {u"wp-euler-relative", kQuarterTurnAboutZ, 1},
      {u"wp-euler-absolute", kQuarterTurnAboutZ, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.root).ToUtf8());
    ExpectRead(Xmat(u"<" + c.root + u">" + matrixValues + u"</" + c.root + u">"), c.axes, {1, 2, 3}, c.mode);
  }
}

// The nested ex of 90 comes before the later 45 and wins. Likewise the nested x, "abc", hides the
// 7 and reads as 0, since text without a leading number counts as 0.
TEST_F(DeltaWorkplaneReaderTest, XmatValuesAreFoundAtAnyDepthFirstInDocumentOrder) {
  ExpectRead(Xmat(u"<wp-euler-relative><g><ex>90</ex><h><x>abc</x></h></g><ey>0</ey><ez>0</ez><ex>45</ex>"
                  u"<x>7</x><y>1.5e1</y><z> -2xyz</z></wp-euler-relative>"),
             kQuarterTurnAboutX, {0, 15, -2}, 1);
}

TEST_F(DeltaWorkplaneReaderTest, MalformedXmatDocumentsAreErrors76And77) {
  // Leaves out a12 on purpose. Cells are read before the origin, so a document that also lacks x
  // still reports a12.
  const std::u16string fullMatrix =
      u"<a00>1</a00><a01>0</a01><a02>0</a02><a10>0</a10><a11>1</a11><a20>0</a20><a21>0</a21><a22>1</a22>";
  const struct {
    const char* name;
    std::u16string text;
    int number;
    std::u16string argument;
  } cases[] = {
      {"root in upper case", u"<WP-MATRIX-RELATIVE/>", 77, u""},
      {"unknown root", u"<workplane/>", 77, u""},
      {"prefixed root", u"<q:wp-euler-relative xmlns:q='urn:q'/>", 77, u""},
      {"a12 missing", u"<wp-matrix-relative>" + fullMatrix + u"<x>0</x><y>0</y><z>0</z></wp-matrix-relative>", 76,
       u"//a12"},
      {"a12 and x missing", u"<wp-matrix-relative>" + fullMatrix + u"<y>0</y><z>0</z></wp-matrix-relative>", 76,
       u"//a12"},
      {"angles missing", u"<wp-euler-absolute><ex>1</ex><x>0</x><y>0</y><z>0</z></wp-euler-absolute>", 76, u"//ey"},
      {"origin missing", u"<wp-euler-absolute><ex>1</ex><ey>0</ey><ez>0</ez><x>0</x><y>0</y></wp-euler-absolute>", 76,
       u"//z"},
      {"values in a namespace", u"<wp-euler-absolute xmlns='urn:q'><ex>1</ex></wp-euler-absolute>", 76, u"//ex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectError(Xmat(c.text), c.number, c.argument);
  }
  // A document with no root element at all.
  ExpectError([&](matMatrix3D& a, matVector3D& o, int& m) { reader.ReadXmat(qvxml::Document(), a, o, m); }, 77, u"");
}

// The broken file fails on its bytes; the missing one is loaded by name after the read fails, so
// that the parser supplies a reason. The wording is the parser's, so the test only requires some
// text.
TEST_F(DeltaWorkplaneReaderTest, XmatFilesThatDoNotParseAreError81WithTheReason) {
  for (const utlBstring& path :
       {Write("broken.xmat", "<wp-euler-absolute><ex>1</wp-euler-absolute>"), PathOf("missing.xmat")}) {
    SCOPED_TRACE(path.ToUtf8());
    matMatrix3D a = kUntouchedAxes;
    matVector3D o;
    int m = 0;
    const auto report = ExpectRaised(output, 81, [&] { reader.ReadXmatFile(path, a, o, m); });
    ASSERT_EQ(report.args.size(), 1u);
    EXPECT_FALSE(report.args[0].empty());
    EXPECT_EQ(a, kUntouchedAxes);
  }
}

// Two of the names differ only in case and hold different moves, so the test needs a file system
// that keeps them apart.
TEST_F(DeltaWorkplaneReaderTest, TheExtensionChoosesTheReader) {
  Write("plan.mat", "T 1 0 0");
  Write("PLAN.Mat", "T 2 0 0");
  Write("a.b.xmat", "<wp-euler-relative><ex>0</ex><ey>0</ey><ez>0</ez><x>3</x><y>0</y><z>0</z></wp-euler-relative>");
  const struct {
    const char* name;
    double x;
    int mode;
  } found[] = {{"plan.mat", 1, 2}, {"PLAN.Mat", 2, 2}, {"a.b.xmat", 3, 1}};
  for (const auto& c : found) {
    SCOPED_TRACE(c.name);
    ExpectRead([&](matMatrix3D& a, matVector3D& o, int& m) { reader.ReadFile(PathOf(c.name), a, o, m); }, kIdentity,
               {c.x, 0, 0}, c.mode);
  }
  // No extension, a dot as first character, and a last dot inside a folder name, which makes the
  // extension "OLD\PLAN". The error comes before any file is opened, so none of these has to
  // exist.
  for (const utlBstring& path : {utlBstring(u"plan"), utlBstring(u".mat"), utlBstring(u"C:\\jobs.old\\plan")}) {
    SCOPED_TRACE(path.ToUtf8());
    ExpectError([&](matMatrix3D& a, matVector3D& o, int& m) { reader.ReadFile(path, a, o, m); }, 80, u"");
  }
}

TEST_F(DeltaWorkplaneReaderTest, EulerXmatAndMatGiveTheSameTurn) {
  matMatrix3D fromMat, fromXmat;
  matVector3D origin;
  int mode = 0;
  reader.ReadMatFile(Write("turn.mat", "R Z 90"), fromMat, origin, mode);
  Xmat(u"<wp-euler-absolute><ex>0</ex><ey>0</ey><ez>90</ez><x>0</x><y>0</y><z>0</z></wp-euler-absolute>")(fromXmat,
                                                                                                          origin, mode);
  EXPECT_EQ(mode, 2);
  // Tighter than the 1e-12 used elsewhere, since both forms convert degrees with the same factor
  // and build the turn with FromAngles.
  ExpectNear(fromXmat, fromMat, 1e-15);
}

}  // namespace
