#include "engine/gr/grxform.h"

#include "engine/gr/grid.h"

void IGrTransformShutdown() {}

void DdiCameraGetMatrices(int snapshotId, float[4][4], float[4][4], float[3]) {
    GrIdGetTyped(DDI_CAMERA_SNAPSHOT, snapshotId);
}
