// The anchor layout solver.
#include "engine/frame/frmint.h"

void FrameLayoutNodesPlace(Frame*, float, float) {}
FrameVec2 FrameLayoutNodesMeasure(Frame*, float, float) {
    return {0, 0};
}
void FrameLayoutNodesDestroy(Frame*) {}
