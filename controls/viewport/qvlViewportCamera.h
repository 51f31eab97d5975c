#pragma once
// The preview's perspective camera around the machine's bounding box: the
// box centre kept in the middle of the view whichever way the view turns,
// the eye `distance` model sizes away from it, and the pan moving the
// picture sideways in proportion to what the view shows at that distance.
#include <array>
#include <optional>

#include "engine/foundation/geometry/matVector3D.h"

struct ImxsTrsLink;

// minimum x, y, z, maximum x, y, z.
using qvlBoundBox = std::array<double, 6>;

// The box of the transformer's machine; nothing when there is no
// transformer, its GetBoundBox fails, or the box has no extent (before the
// first draw has read any mesh, or a machine without meshes).
std::optional<qvlBoundBox> qvlReadBoundBox(ImxsTrsLink* transformer);

struct qvlViewportCamera {
  double aspect = 1.0;
  double nearPlane = 1.0;
  double farPlane = 1000000.0;
  double modelSize = 10001.0;
  matVector3D centre;  // the box centre turned by the view rotation
  std::array<double, 16> modelView{};
};

inline constexpr double kViewFieldDegrees = 30.0;

// The camera of a view matrix (column by column), pan, distance and client
// size, around the box or, without one, around the origin.
qvlViewportCamera qvlMakeCamera(const std::array<double, 16>& view, double panX, double panY, double distance,
                                int clientWidth, int clientHeight, const std::optional<qvlBoundBox>& box);

// Loads the camera's projection and model-view into the current context.
void qvlApplyCamera(const qvlViewportCamera& camera);
