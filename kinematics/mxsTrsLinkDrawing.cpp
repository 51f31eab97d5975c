// The transformer object's drawing of the machine and the box around it.
#include "kinematics/mxsTrsLink.h"

qvcom::HRESULT mxsTrsLink::DrawToGLContext() {
  return Run(utlInfoOutput::kMultiaxisError, [&] { processor_.chain.Draw(); });
}

// Meshes are read at their first draw, so the box holds only what was drawn.
qvcom::HRESULT mxsTrsLink::GetBoundBox(double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                                       double* maxZ) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    double* const outputs[] = {minX, minY, minZ, maxX, maxY, maxZ};
    for (const double* output : outputs) Require(output, u"GetBoundBox");
    mtkKinematicChain& chain = processor_.chain;
    chain.ComputeBounds();
    const mtkBoundBox& box = chain.bounds;
    *minX = box.minX;
    *minY = box.minY;
    *minZ = box.minZ;
    *maxX = box.maxX;
    *maxY = box.maxY;
    *maxZ = box.maxZ;
  });
}
