/*
 * Grows a box by single points or whole boxes; the empty flag decides whether the six bounds
 * count.
 */
#include "engine/foundation/geometry/mtkBoundBox.h"

#include <algorithm>

void mtkBoundBox::AddPoint(const matVector3D& point) {
  // An empty box holds zeros that are no point; min and max against them would pull the origin
  // into the box.
  if (empty != 0) {
    empty = 0;
    minX = maxX = point.x;
    minY = maxY = point.y;
    minZ = maxZ = point.z;
    return;
  }
  minX = std::min(minX, point.x);
  minY = std::min(minY, point.y);
  minZ = std::min(minZ, point.z);
  maxX = std::max(maxX, point.x);
  maxY = std::max(maxY, point.y);
  maxZ = std::max(maxZ, point.z);
}

void mtkBoundBox::Unite(const mtkBoundBox& other) {
  if (other.empty != 0) return;
  if (empty != 0) {
    *this = other;
    return;
  }
  minX = std::min(minX, other.minX);
  minY = std::min(minY, other.minY);
  minZ = std::min(minZ, other.minZ);
  maxX = std::max(maxX, other.maxX);
  maxY = std::max(maxY, other.maxY);
  maxZ = std::max(maxZ, other.maxZ);
}
