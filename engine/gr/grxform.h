// Transform stacks and camera snapshots.
#pragma once

// The last device is gone: the snapshot cache and its spare list are emptied.
void IGrTransformShutdown();
// Service of the back-end: a snapshot's view and projection as 4 x 4 row-vector matrices, and its eye.
void DdiCameraGetMatrices(int snapshotId, float view[4][4], float projection[4][4], float eye[3]);
