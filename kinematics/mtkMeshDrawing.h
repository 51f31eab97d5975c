#pragma once
// Drawing the machine parts' meshes into the caller's current OpenGL context:
// one display list per mesh block, compiled and executed at the block's first
// draw and replayed afterwards. Points go to OpenGL as stored in their files;
// matrices, lighting and every other state are the caller's, except the
// current colour, which each mesh file sets. mtkKinematicChain::Draw and
// mtkJoint::DrawModels are defined here too.
#include "compat/object/hresult.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkMeshFile.h"

// Reads a named model first (a failure is returned and nothing is drawn),
// then sets the model's colour and draws its blocks. A model that failed to
// parse draws nothing.
qvcom::HRESULT DrawPartModels(mtkMeshFile& model);
// Replays the block's display list when the current context knows it;
// otherwise draws the block into a new list (or directly when none can be
// had). A triangle with an index at or past the vertex count is skipped,
// and so is a triangle without normals whose corners leave no direction.
void BuildMeshDisplayList(mtkMeshBlock& block);
// Deletes the block's display list in the current context, if it has one.
void DeleteDisplayList(mtkMeshBlock& block);
// The same for every block of every joint: before the chain lets its joints
// go, so that their lists do not stay behind in the caller's context.
void DeleteDisplayLists(mtkKinematicChain& chain);
