// What the mesh drawing sends to OpenGL: this program defines the OpenGL
// calls the drawing makes, so the library's calls land here and are
// recorded. Display lists are compiled once and replayed, colours are set
// per mesh file, degenerate and out-of-range triangles are skipped, lists go
// with their blocks, and files that cannot be read are skipped.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/temp_folder.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "kinematics/mtkKbfReader.h"
#include "kinematics/mtkMeshDrawing.h"
#include "kinematics/testing/KbfWriter.h"

namespace {

// The calls received, one line each ("Vertex 1 2 3"), and the lists the
// context knows.
struct RecordingContext {
  std::vector<std::string> calls;
  std::set<GLuint> lists;
  // Starts at 1 because 0 is the name that stands for no list.
  GLuint nextList = 1;
  // Set to false, it makes glGenLists return 0, as OpenGL does when it cannot provide a list.
  bool canMakeLists = true;
  float colour[3] = {};

  // Nine significant digits are enough to tell any two single-precision values apart, so comparing
  // the lines as text is as strict as comparing the floats.
  void Record(const char* name, std::initializer_list<double> values = {}) {
    std::ostringstream line;
    line << name << std::setprecision(9);
    for (double value : values) line << ' ' << value;
    calls.push_back(line.str());
  }
};

// Global because the OpenGL functions below have fixed signatures and no other way to reach a
// test's data.
RecordingContext context;

}  // namespace

extern "C" {
// The call is recorded even when no list is given out. One name is reserved per call, which suits
// the drawing code, as it asks for one list at a time.
GLAPI GLuint GLAPIENTRY glGenLists(GLsizei range) {
  context.Record("GenLists", {double(range)});
  if (!context.canMakeLists) return 0;
  context.lists.insert(context.nextList);
  return context.nextList++;
}
GLAPI void GLAPIENTRY glNewList(GLuint list, GLenum mode) {
  // The mode becomes part of the recorded name, so a list that is only compiled and not drawn at
  // once would not match the expected calls.
  context.Record(mode == GL_COMPILE_AND_EXECUTE ? "NewList+Execute" : "NewList", {double(list)});
}
GLAPI void GLAPIENTRY glEndList() { context.Record("EndList"); }
// Records the replay alone and does not repeat the list's contents, so a replayed block shows no
// vertices.
GLAPI void GLAPIENTRY glCallList(GLuint list) { context.Record("CallList", {double(list)}); }
GLAPI GLboolean GLAPIENTRY glIsList(GLuint list) {
  context.Record("IsList", {double(list)});
  return context.lists.count(list) ? GL_TRUE : GL_FALSE;
}
GLAPI void GLAPIENTRY glDeleteLists(GLuint list, GLsizei range) {
  context.Record("DeleteLists", {double(list), double(range)});
  for (GLsizei i = 0; i < range; ++i) context.lists.erase(list + GLuint(i));
}
// Any primitive other than triangles is recorded under a different name and so fails the
// comparison.
GLAPI void GLAPIENTRY glBegin(GLenum mode) { context.Record(mode == GL_TRIANGLES ? "Begin" : "Begin?"); }
GLAPI void GLAPIENTRY glEnd() { context.Record("End"); }
GLAPI void GLAPIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z) { context.Record("Normal", {x, y, z}); }
GLAPI void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) { context.Record("Vertex", {x, y, z}); }
GLAPI void GLAPIENTRY glColor3fv(const GLfloat* v) {
  // The raw floats are kept beside the text line for an exact comparison.
  std::copy(v, v + 3, context.colour);
  context.Record("Color", {v[0], v[1], v[2]});
}
}

namespace {

using qvtest::KbfBlock;
using qvtest::KbfFile;
using Calls = std::vector<std::string>;

// The unit square's lower right half: with (0, 0, 0) first, its normal from
// the two edges leaving that corner is (0, 0, 1/√2), left as it is.
const std::vector<matVector3D> kCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
// The edges from the first corner are (-1, 0, 0) and (-1, -1, 0); at unit length their cross
// product is (0, 0, 0.7071). The normal is sent once and holds for all three corners.
const Calls kHalfSquare = {"Normal 0 0 0.707106769", "Vertex 0 0 0", "Vertex 1 0 0", "Vertex 1 1 0"};

class MeshDrawingTest : public ::testing::Test {
 protected:
  // Each test starts with no calls, no lists and list names counting from 1, which the expected
  // names rely on.
  void SetUp() override { context = RecordingContext(); }

  // A model read from the bytes of `file`, as its first draw leaves it.
  static mtkMeshFile Loaded(const KbfFile& file, std::array<std::uint8_t, 3> colour = {255, 255, 255}) {
    mtkMeshFile model;
    EXPECT_EQ(ParseKbfData(model, file.Bytes()), qvcom::S_OK);
    // The bytes were parsed without a file, so the state is set by hand. As kNamed the model would
    // be read from disk at its first draw, and in any other state but kLoaded it would draw
    // nothing.
    model.state = mtkMeshFile::kLoaded;
    model.colour = colour;
    return model;
  }
  static KbfFile OneBlock(KbfBlock block) {
    KbfFile file;
    file.blocks.push_back(std::move(block));
    return file;
  }
  static Calls Drawn(mtkMeshFile& model) {
    // Dropping the earlier calls makes the result cover this draw alone. It is returned as a copy,
    // so later calls do not alter it.
    context.calls.clear();
    EXPECT_EQ(DrawPartModels(model), qvcom::S_OK);
    return context.calls;
  }
  static Calls Concat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
};

TEST_F(MeshDrawingTest, EachBlockIsCompiledAtItsFirstDrawAndOnlyReplayedAfterwards) {
  // The first block has no normals and gets one per triangle; the second brings its own. Its
  // triangle lists the corners as 2, 1, 0, which shows that the index order is followed and not
  // the storage order.
  KbfFile file;
  file.blocks.push_back(KbfBlock{kCorners, {}, {{0, 1, 2}}, std::nullopt});
  file.blocks.push_back(
      KbfBlock{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{2, 1, 0}}, std::nullopt});
  mtkMeshFile model = Loaded(file, {255, 128, 0});

  EXPECT_EQ(Drawn(model),
            Concat({{"Color 1 0.501960814 0", "GenLists 1", "NewList+Execute 1", "Begin"},
                    kHalfSquare,
                    {"End", "EndList", "GenLists 1", "NewList+Execute 2", "Begin", "Normal 0 0 1", "Vertex 0 0 1",
                     "Normal 0 1 0", "Vertex 0 1 0", "Normal 1 0 0", "Vertex 0 0 0", "End", "EndList"}}));
  // The colour is each byte over 255, as a single-precision float.
  EXPECT_EQ(context.colour[1], static_cast<float>(128 / 255.0));
  // Each block keeps a list name of its own, which the second draw uses to replay it.
  EXPECT_EQ(model.blocks[0].displayList, 1u);
  EXPECT_EQ(model.blocks[1].displayList, 2u);

  // The colour is sent again because it is not part of the lists. No new list is made and no
  // vertex is sent.
  EXPECT_EQ(Drawn(model), (Calls{"Color 1 0.501960814 0", "IsList 1", "CallList 1", "IsList 2", "CallList 2"}));
}

TEST_F(MeshDrawingTest, TrianglesThatGiveNoDirectionOrPointPastTheVerticesAreLeftOut) {
  const struct {
    const char* what;
    std::array<std::uint32_t, 3> triangle;
    bool drawn;
  } cases[] = {
      {"a proper triangle", {0, 1, 2}, true},
      {"two equal corners", {0, 0, 2}, false},
      {"the last two corners equal", {0, 2, 2}, false},
      {"three corners on a line", {0, 1, 3}, false},
      {"an index at the vertex count", {0, 1, 4}, false},
      {"an index far past it", {0xFFFFFFFFu, 1, 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mtkMeshFile model = Loaded(OneBlock(KbfBlock{kCorners, {}, {c.triangle}, std::nullopt}));
    const Calls expected = c.drawn ? Concat({{"Begin"}, kHalfSquare, {"End"}}) : Calls{"Begin", "End"};
    const Calls calls = Drawn(model);
    // The three calls skipped at the front are Color, GenLists and NewList+Execute; the one
    // dropped at the end is EndList.
    EXPECT_EQ(Calls(calls.begin() + 3, calls.end() - 1), expected);  // between the list's start and end
  }

  // With normals from the file, an index past the vertices drops its triangle too.
  const std::vector<matVector3D> up(4, matVector3D(0, 0, 1));
  // The bad index 4 stands last in one triangle and first in the next. In the first case two valid
  // corners precede it, and they must not be sent either. Only 3, 2, 1 is drawn.
  mtkMeshFile model = Loaded(OneBlock(KbfBlock{kCorners, up, {{0, 1, 4}, {4, 0, 1}, {3, 2, 1}}, std::nullopt}));
  const Calls calls = Drawn(model);
  EXPECT_EQ(Calls(calls.begin() + 3, calls.end() - 1), (Calls{"Begin", "Normal 0 0 1", "Vertex 2 0 0", "Normal 0 0 1",
                                                              "Vertex 1 1 0", "Normal 0 0 1", "Vertex 1 0 0", "End"}));
}

TEST_F(MeshDrawingTest, WithoutAListTheBlockIsDrawnDirectlyAtEveryDraw) {
  // The block's list name stays 0, so every draw asks for a list again and never reaches IsList or
  // CallList.
  context.canMakeLists = false;
  mtkMeshFile model = Loaded(OneBlock(KbfBlock{kCorners, {}, {{0, 1, 2}}, std::nullopt}));
  const Calls direct = Concat({{"Color 1 1 1", "GenLists 1", "Begin"}, kHalfSquare, {"End"}});
  EXPECT_EQ(Drawn(model), direct);
  EXPECT_EQ(Drawn(model), direct);
}

TEST_F(MeshDrawingTest, AListTheContextDoesNotKnowIsMadeAgain) {
  mtkMeshFile model = Loaded(OneBlock(KbfBlock{kCorners, {}, {{0, 1, 2}}, std::nullopt}));
  Drawn(model);
  context.lists.clear();  // another context
  // A new name other than 1 makes it visible that the block's old name is replaced.
  context.nextList = 7;
  EXPECT_EQ(Drawn(model), Concat({{"Color 1 1 1", "IsList 1", "GenLists 1", "NewList+Execute 7", "Begin"},
                                  kHalfSquare,
                                  {"End", "EndList"}}));
  EXPECT_EQ(model.blocks[0].displayList, 7u);
}

TEST_F(MeshDrawingTest, ListsGoWithTheirBlocks) {
  KbfFile file;
  // Two equal blocks still get a list each, so two deletions are expected.
  file.blocks.assign(2, KbfBlock{kCorners, {}, {{0, 1, 2}}, std::nullopt});
  mtkMeshFile model = Loaded(file);
  Drawn(model);
  context.calls.clear();
  // Clearing the model deletes its lists as well as its blocks, so the context has to be current
  // at that point.
  ClearPartModels(model);
  EXPECT_EQ(context.calls, (Calls{"DeleteLists 1 1", "DeleteLists 2 1"}));
  EXPECT_TRUE(model.blocks.empty());
  EXPECT_TRUE(context.lists.empty());

  // Before the chain lets its joints go: every list deleted, none named any more.
  mtkKinematicChain chain;
  qvtest::AddJoints(chain, {{u"A", mtkJointRigid, mtkLocationBase, {}, {0, 0, 1}},
                            {u"B", mtkJointRigid, mtkLocationBase, {}, {0, 0, 1}}});
  // Two joints with two blocks each need four lists. Names 1 and 2 were used above and the counter
  // runs on, so these are 3 to 6.
  for (const auto& joint : chain.joints) joint->models.push_back(Loaded(file));
  chain.joints[1]->models.push_back(mtkMeshFile());  // never drawn: nothing to delete
  chain.Draw();
  context.calls.clear();
  DeleteDisplayLists(chain);
  EXPECT_EQ(context.calls, (Calls{"DeleteLists 3 1", "DeleteLists 4 1", "DeleteLists 5 1", "DeleteLists 6 1"}));
  for (const auto& joint : chain.joints)
    for (const mtkMeshFile& model : joint->models)
      for (const mtkMeshBlock& block : model.blocks) EXPECT_EQ(block.displayList, 0u);
  // The first pass set every name to 0, so a second pass makes no OpenGL call and does no harm.
  context.calls.clear();
  DeleteDisplayLists(chain);
  EXPECT_TRUE(context.calls.empty());
}

TEST_F(MeshDrawingTest, ModelsAreReadAtTheirFirstDrawAndThoseThatCannotBeAreSkipped) {
  qvtest::TempFolder folder;
  const std::filesystem::path good = folder.Path() / "good.kbf", damaged = folder.Path() / "damaged.kbf";
  OneBlock(KbfBlock{kCorners, {}, {{0, 1, 2}}, std::nullopt}).Write(good);
  OneBlock(KbfBlock{kCorners, {}, {{0, 1, 2}}, std::uint16_t{999}}).Write(damaged);  // a wrong end mark

  mtkJoint joint;
  // The low byte of the colour number is red and the third byte blue: 0xFF0000 is expected as the
  // colour 0 0 1 below.
  joint.AddModelFile(utlBstring::FromUtf8((folder.Path() / "missing.kbf").string()), 0x0000FF);
  joint.AddModelFile(utlBstring::FromUtf8(damaged.string()), 0x00FF00);
  joint.AddModelFile(utlBstring::FromUtf8(good.string()), 0xFF0000);

  EXPECT_EQ(DrawPartModels(joint.models[0]), qvcom::E_FAIL);
  EXPECT_EQ(joint.models[0].state, mtkMeshFile::kNamed);  // tried again at the next draw
  // A file that is there but cannot be parsed ends in another state than a missing one. Later
  // draws return S_OK for it and draw nothing.
  EXPECT_EQ(DrawPartModels(joint.models[1]), qvcom::E_FAIL);
  EXPECT_EQ(joint.models[1].state, mtkMeshFile::kEmpty);  // never again
  // Loading comes before the colour is set, so a failed model does not even change the caller's
  // colour.
  EXPECT_TRUE(context.calls.empty());

  joint.ComputeBounds();
  EXPECT_EQ(joint.bounds.empty, 1);  // nothing read yet
  // The two failures before the good model must not end the loop over the joint's models.
  joint.DrawModels();
  EXPECT_EQ(context.calls.front(), "Color 0 0 1");  // only the good one, in blue
  EXPECT_EQ(std::count(context.calls.begin(), context.calls.end(), "Begin"), 1);
  EXPECT_EQ(joint.models[2].state, mtkMeshFile::kLoaded);
  joint.ComputeBounds();
  // The maximum of 2 in x comes from the fourth corner, which no triangle uses: the box covers all
  // vertices, drawn or not.
  EXPECT_EQ((std::array{joint.bounds.minX, joint.bounds.maxX, joint.bounds.maxY}), (std::array{0.0, 2.0, 1.0}));
}

TEST_F(MeshDrawingTest, TheChainDrawsItsJointsInOrderAndBoxesTheirMeshes) {
  mtkKinematicChain chain;
  qvtest::AddJoints(chain, {{u"A", mtkJointRigid, mtkLocationBase, {}, {0, 0, 1}},
                            {u"B", mtkJointRigid, mtkLocationBase, {}, {0, 0, 1}},
                            {u"C", mtkJointRigid, mtkLocationBase, {}, {0, 0, 1}}});
  // These blocks have vertices but no triangles, which is enough for the boxes. A colour is still
  // sent for each model and serves to identify it in the recorded calls.
  chain.joints[0]->models.push_back(
      Loaded(OneBlock(KbfBlock{{{-3, 0, 1}, {0, 4, 1}, {0, 0, 2}}, {}, {}, {}}), {0, 0, 255}));
  chain.joints[2]->models.push_back(
      Loaded(OneBlock(KbfBlock{{{5, -1, 0}, {6, 0, 0}, {5, 0, 9}}, {}, {}, {}}), {255, 0, 0}));
  chain.joints[2]->models.push_back(Loaded(OneBlock(KbfBlock{{{7, 2, -4}}, {}, {}, {}}), {0, 255, 0}));
  chain.Draw();
  Calls colours;
  for (const std::string& call : context.calls)
    if (call.starts_with("Color")) colours.push_back(call);
  // Joint B has no models and leaves no trace. The two models of joint C follow in the order they
  // were added.
  EXPECT_EQ(colours, (Calls{"Color 0 0 1", "Color 1 0 0", "Color 0 1 0"}));

  chain.bounds.AddPoint({100, 100, 100});  // rebuilt from scratch
  chain.ComputeBounds();
  EXPECT_EQ(chain.joints[1]->bounds.empty, 1);
  // The box of C spans both its models: 5 comes from the first, 7 and -4 from the second.
  EXPECT_EQ((std::array{chain.joints[2]->bounds.minX, chain.joints[2]->bounds.maxX, chain.joints[2]->bounds.minZ}),
            (std::array{5.0, 7.0, -4.0}));
  const mtkBoundBox& box = chain.bounds;
  // Joint A gives the minimum x of -3 and the maximum y of 4, joint C the other four values. A
  // leftover of the point added above would show as a maximum of 100.
  EXPECT_EQ((std::array{box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}),
            (std::array{-3.0, -1.0, -4.0, 7.0, 4.0, 9.0}));
}

}  // namespace
