#pragma once
// A workplane record of the engine: the workplane in base coordinates, the
// machine axis values that put the tool on it and its Euler angles. The
// shared processing state holds the current and the saved record; the
// workplane transform fills them.
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"

class corWorkplaneData {
 public:
  matWorkplane3D workplane;          // origin and axes in base coordinates
  mtkMachineCoordSet machineCoords;  // written by the transformer through a raw pointer
  matVector3D angles;                // Euler angles, radians

  // All zero, no machine coordinates.
  corWorkplaneData() = default;
  corWorkplaneData(const corWorkplaneData&) = default;
  corWorkplaneData& operator=(const corWorkplaneData&) = default;
  virtual ~corWorkplaneData() = default;

  // Origin, the nine axis values and the angles 0; machine coordinates emptied.
  void Reset() {
    workplane = matWorkplane3D();
    machineCoords.Clear();
    angles = matVector3D();
  }
  // Copies the workplane, the machine coordinates and the angles.
  void Assign(const corWorkplaneData& other) { *this = other; }
  // Copies origin and axes.
  void SetWorkplane(const matWorkplane3D& other) { workplane.Set(other.origin, other.axes); }
};
