/*
 * Turns a view rotation, pan and distance into the OpenGL matrices that frame a model.
 * qvlReadBoundBox yields a usable box or nothing, qvlMakeCamera does plain arithmetic on it, and
 * qvlApplyCamera loads the result, so only that last step needs a current context.
 */
#include "controls/viewport/qvlViewportCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/ImxsTrsLink.h"

std::optional<qvlBoundBox> qvlReadBoundBox(ImxsTrsLink* transformer) {
  if (!transformer) return std::nullopt;
  qvlBoundBox box{};
  if (qvcom::Failed(transformer->GetBoundBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5])))
    return std::nullopt;
  // A box without extent would put near and far plane together, which the
  // projection refuses.
  double size = 0.0;
  for (int axis = 0; axis < 3; ++axis) size = std::max(size, (box[axis + 3] - box[axis]) / 2.0);
  // Extent along one axis is enough: a flat box passes, a single point does not.
  if (!(size > 0.0)) return std::nullopt;
  return box;
}

qvlViewportCamera qvlMakeCamera(const std::array<double, 16>& view, double panX, double panY, double distance,
                                int clientWidth, int clientHeight, const std::optional<qvlBoundBox>& box) {
  qvlViewportCamera camera;
  if (clientHeight != 0) camera.aspect = static_cast<double>(clientWidth) / clientHeight;
  if (box) {
    const qvlBoundBox& b = *box;
    const matVector3D middle((b[0] + b[3]) / 2.0, (b[1] + b[4]) / 2.0, (b[2] + b[5]) / 2.0);
    camera.modelSize = std::max({b[3] - middle.x, b[4] - middle.y, b[5] - middle.z});
    camera.farPlane = 101.0 * camera.modelSize + 1.0;
    // The matrix is column-major, so view[0], view[4] and view[8] form its first row.
    camera.centre = matVector3D(view[0] * middle.x + view[4] * middle.y + view[8] * middle.z,
                                view[1] * middle.x + view[5] * middle.y + view[9] * middle.z,
                                view[2] * middle.x + view[6] * middle.y + view[10] * middle.z);
  }
  const double halfField = std::sin(kViewFieldDegrees / 2.0 * std::numbers::pi / 180.0);
  const double size = camera.modelSize;
  camera.modelView = view;
  // Replaces any translation in view. The box's middle lands size * distance in front of the eye:
  // size 600 and distance 3 give z = -1800. Scaling the pan by both keeps its shift on screen the
  // same at every distance.
  camera.modelView[12] = halfField * size * panX * distance * camera.aspect - camera.centre.x;
  camera.modelView[13] = halfField * size * panY * distance - camera.centre.y;
  camera.modelView[14] = -camera.centre.z - size * distance;
  return camera;
}

void qvlApplyCamera(const qvlViewportCamera& camera) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kViewFieldDegrees, camera.aspect, camera.nearPlane, camera.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(camera.modelView.data());
}
