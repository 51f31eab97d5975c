/*
 * Sends the meshes of a kinematic chain to OpenGL in immediate mode and keeps them in display
 * lists. A draw passes from the chain to its joints, their mesh files and the blocks of each; a
 * file that is only named is loaded on the way. What lasts between draws is the model's state and
 * the block's displayList, where 0 means no list. Lists have to be deleted while the context that
 * made them is current.
 */
#include "kinematics/mtkMeshDrawing.h"

#include <GL/gl.h>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "kinematics/mtkKbfReader.h"

namespace {

// Must come before any access to block.vertices, which does not check its index. With four
// vertices, 0 to 3 pass and 4 fails.
bool IndicesInside(const mtkMeshBlock& block, const std::array<std::uint32_t, 3>& triangle) {
  for (const std::uint32_t index : triangle)
    if (index >= block.vertices.size()) return false;
  return true;
}

void Normal(const matVector3D& n) {
  glNormal3f(static_cast<GLfloat>(n.x), static_cast<GLfloat>(n.y), static_cast<GLfloat>(n.z));
}

void Vertex(const matVector3D& p) {
  glVertex3f(static_cast<GLfloat>(p.x), static_cast<GLfloat>(p.y), static_cast<GLfloat>(p.z));
}

void DrawWithNormals(const mtkMeshBlock& block) {
  for (const auto& triangle : block.triangles) {
    // Checked before the first corner is sent: OpenGL groups vertices in threes, so a triangle
    // broken off halfway would shift all that follow.
    if (!IndicesInside(block, triangle)) continue;
    for (const std::uint32_t index : triangle) {
      const mtkMeshVertex& vertex = block.vertices[index];
      Normal(vertex.normal);
      Vertex(vertex.point);
    }
  }
}

// One normal per triangle, from the two edges leaving its first corner.
void DrawWithFaceNormals(const mtkMeshBlock& block) {
  for (const auto& triangle : block.triangles) {
    if (!IndicesInside(block, triangle)) continue;
    const matVector3D& p0 = block.vertices[triangle[0]].point;
    const matVector3D& p1 = block.vertices[triangle[1]].point;
    const matVector3D& p2 = block.vertices[triangle[2]].point;
    const matVector3D e1 = p0 - p1, e2 = p0 - p2;
    const double l1 = e1.Length(), l2 = e2.Length();
    // Keeps the divisions below from dividing by a zero length.
    if (l1 < matZeroTolerance || l2 < matZeroTolerance) continue;
    // With both edges at unit length, the length of n is the sine of the angle between them, so
    // the next test does not depend on the triangle's size. The normal is sent without being
    // normalised.
    const matVector3D n = (e1 / l1).Cross(e2 / l2);
    if (n.Length() < matZeroTolerance) continue;
    Normal(n);
    Vertex(p0);
    Vertex(p1);
    Vertex(p2);
  }
}

}  // namespace

void BuildMeshDisplayList(mtkMeshBlock& block) {
  if (block.displayList != 0 && (glIsList(block.displayList) != 0u)) {
    glCallList(block.displayList);
    return;
  }
  // A name the context does not know (a new block, or another context) is
  // replaced; without one the block is drawn directly, at every draw.
  block.displayList = glGenLists(1);
  if (block.displayList != 0) glNewList(block.displayList, GL_COMPILE_AND_EXECUTE);
  glBegin(GL_TRIANGLES);
  if (block.hasNormals != 0) DrawWithNormals(block);
  else
    DrawWithFaceNormals(block);
  glEnd();
  if (block.displayList != 0) glEndList();
}

qvcom::HRESULT DrawPartModels(mtkMeshFile& model) {
  if (model.state == mtkMeshFile::kNamed)
    if (const qvcom::HRESULT hr = LoadKbfFile(model); qvcom::Failed(hr)) return hr;
  if (model.state != mtkMeshFile::kLoaded) return qvcom::S_OK;
  const GLfloat colour[3] = {static_cast<GLfloat>(model.colour[0] / 255.0),
                             static_cast<GLfloat>(model.colour[1] / 255.0),
                             static_cast<GLfloat>(model.colour[2] / 255.0)};
  // Set outside the display lists, so a replayed list takes the model's present colour.
  glColor3fv(colour);
  for (mtkMeshBlock& block : model.blocks) BuildMeshDisplayList(block);
  return qvcom::S_OK;
}

void DeleteDisplayList(mtkMeshBlock& block) {
  if (block.displayList == 0) return;
  glDeleteLists(block.displayList, 1);
  block.displayList = 0;
}

void DeleteDisplayLists(mtkKinematicChain& chain) {
  for (const auto& joint : chain.joints)
    for (mtkMeshFile& model : joint->models)
      for (mtkMeshBlock& block : model.blocks) DeleteDisplayList(block);
}

void mtkJoint::DrawModels() {
  for (mtkMeshFile& model : models) DrawPartModels(model);  // a model that cannot be read is skipped
}

void mtkKinematicChain::Draw() {
  for (const auto& joint : joints) joint->DrawModels();
}
