/*
 * Builds the triangle meshes of a five-axis machine's parts out of two shapes, boxes and
 * cylinders. Each part starts as an empty KbfBlock to which the shape helpers append, and Part
 * then moves it into a named, coloured file entry. All coordinates are constants in one frame
 * shared by the parts, so neighbouring parts meet only because their numbers agree.
 */
#include "controls/viewport/examplemachine/ExampleMachineMeshes.h"

#include <cmath>
#include <numbers>

namespace {

using qvtest::KbfBlock;

// A quad seen counter-clockwise from the side its flat normal points to.
void AddQuad(KbfBlock& block, const matVector3D& p0, const matVector3D& p1, const matVector3D& p2,
             const matVector3D& p3) {
  // The normal follows the winding, so corners given in the wrong order flip both together: the
  // face is culled from outside, yet comparing winding with normal still succeeds.
  matVector3D normal = (p1 - p0).Cross(p2 - p0);
  normal.Normalize();
  // Indices count from the block's start, so this offset lets several shapes share one block.
  const auto first = static_cast<std::uint32_t>(block.points.size());
  for (const matVector3D& p : {p0, p1, p2, p3}) {
    block.points.push_back(p);
    block.normals.push_back(normal);
  }
  block.triangles.push_back({first, first + 1, first + 2});
  block.triangles.push_back({first, first + 2, first + 3});
}

// Needs x0 < x1, y0 < y1 and z0 < z1; one swapped pair turns the box inside out. Each face has its
// own corners, 24 points in all, so edges stay sharp.
void AddBox(KbfBlock& block, double x0, double x1, double y0, double y1, double z0, double z1) {
  const matVector3D p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  AddQuad(block, p[4], p[5], p[6], p[7]);  // top
  AddQuad(block, p[0], p[3], p[2], p[1]);  // bottom
  AddQuad(block, p[1], p[2], p[6], p[5]);  // +x
  AddQuad(block, p[0], p[4], p[7], p[3]);  // -x
  AddQuad(block, p[3], p[7], p[6], p[2]);  // +y
  AddQuad(block, p[0], p[1], p[5], p[4]);  // -y
}

// A closed cylinder from `base` along the unit `axis` for `length`, with
// smooth sides of `segments` facets and flat ends.
void AddCylinder(KbfBlock& block, const matVector3D& base, const matVector3D& axis, double length, double radius,
                 int segments) {
  // u × v = axis.
  const matVector3D helper = std::fabs(axis.x) < 0.9 ? matVector3D(1, 0, 0) : matVector3D(0, 1, 0);
  // Leaves the part of helper at right angles to axis: for axis (0, 0, 1), u is (1, 0, 0) and v is
  // (0, 1, 0). The 0.9 test keeps helper from lying nearly along axis, where the cross product
  // would vanish.
  matVector3D u = helper.Cross(axis).Cross(axis) * -1.0;
  u.Normalize();
  const matVector3D v = axis.Cross(u);
  const matVector3D top = base + axis * length;
  auto radial = [&](int i) {
    const double angle = 2.0 * std::numbers::pi * i / segments;
    return u * std::cos(angle) + v * std::sin(angle);
  };
  const auto sides = static_cast<std::uint32_t>(block.points.size());
  for (int i = 0; i < segments; ++i) {
    const matVector3D n = radial(i);
    block.points.push_back(base + n * radius);
    block.normals.push_back(n);
    block.points.push_back(top + n * radius);
    block.normals.push_back(n);
  }
  for (int i = 0; i < segments; ++i) {
    const std::uint32_t b0 = sides + 2 * i, t0 = b0 + 1;
    // The remainder closes the ring: with 640 segments, facet 639 ends on the first pair of points
    // again.
    const std::uint32_t b1 = sides + 2 * ((i + 1) % segments), t1 = b1 + 1;
    block.triangles.push_back({b0, b1, t1});
    block.triangles.push_back({b0, t1, t0});
  }
  // The caps need their own rim points, since a point carries one normal and those of the sides
  // are radial. The lower fan runs the other way round to face against the axis.
  for (const bool upper : {false, true}) {
    const matVector3D centre = upper ? top : base;
    const matVector3D normal = upper ? axis : axis * -1.0;
    const auto middle = static_cast<std::uint32_t>(block.points.size());
    block.points.push_back(centre);
    block.normals.push_back(normal);
    for (int i = 0; i < segments; ++i) {
      block.points.push_back(centre + radial(i) * radius);
      block.normals.push_back(normal);
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t a = middle + 1 + i, b = middle + 1 + (i + 1) % segments;
      if (upper) block.triangles.push_back({middle, a, b});
      else
        block.triangles.push_back({middle, b, a});
    }
  }
}

ExamplePartMesh Part(const char* name, std::array<int, 3> colour, KbfBlock block) {
  ExamplePartMesh part{std::string("mill5axis_ac_") + name + ".kbf", colour, {}};
  part.mesh.header = std::string("Quorvel example machine: ") + name;
  part.mesh.blocks.push_back(std::move(block));
  return part;
}

}  // namespace

std::vector<ExamplePartMesh> ExampleMachineMeshes() {
  const matVector3D up(0, 0, 1), alongX(1, 0, 0);
  std::vector<ExamplePartMesh> parts;

  KbfBlock bed;  // slab, the cradle's two pedestals and the column behind
  AddBox(bed, -600, 600, -550, 550, -500, -420);
  AddBox(bed, -440, -360, -100, 100, -420, 110);
  AddBox(bed, 360, 440, -100, 100, -420, 110);
  AddBox(bed, -320, 320, 400, 550, -420, 500);
  parts.push_back(Part("bed", {150, 150, 160}, std::move(bed)));

  KbfBlock cradle;  // turns about x through (0, 0, 50) on its trunnions
  AddBox(cradle, -300, 300, -180, 180, -160, -110);
  AddBox(cradle, -340, -300, -180, 180, -160, 90);
  AddBox(cradle, 300, 340, -180, 180, -160, 90);
  // Each trunnion is 20 long and bridges the cradle wall, ending at x = 340, and the pedestal,
  // starting at 360.
  AddCylinder(cradle, matVector3D(340, 0, 50), alongX, 20, 45, 640);
  AddCylinder(cradle, matVector3D(-360, 0, 50), alongX, 20, 45, 640);
  parts.push_back(Part("cradle", {60, 100, 210}, std::move(cradle)));

  KbfBlock table;  // its top is the table's attach point
  AddCylinder(table, matVector3D(0, 0, -110), up, 110, 220, 2048);
  parts.push_back(Part("table", {235, 140, 40}, std::move(table)));

  KbfBlock x;
  AddBox(x, -200, 200, 310, 400, 330, 480);
  parts.push_back(Part("x", {70, 170, 90}, std::move(x)));

  KbfBlock y;
  AddBox(y, -90, 90, -20, 310, 370, 470);
  parts.push_back(Part("y", {230, 200, 60}, std::move(y)));

  KbfBlock z;
  AddBox(z, -70, 70, -70, 70, 210, 500);
  parts.push_back(Part("z", {150, 90, 190}, std::move(z)));

  KbfBlock head;  // spindle nose and tool, its tip at the head's attach point
  // The nose spans z 150 to 210, where the z slide begins; the tool below it ends at 100.
  AddCylinder(head, matVector3D(0, 0, 150), up, 60, 55, 1024);
  AddCylinder(head, matVector3D(0, 0, 100), up, 50, 10, 512);
  parts.push_back(Part("head", {210, 60, 60}, std::move(head)));
  return parts;
}
