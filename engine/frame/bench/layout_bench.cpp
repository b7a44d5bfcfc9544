// Layout pass over 5,000 frames placed by anchor nodes: a full layout of the
// tree against a change of one frame's size, in passes per second.
#include <cstdio>

#include "engine/frame/bench/framebench.h"
#include "engine/frame/frame.h"

namespace {

const unsigned PANELS = 50;
const unsigned ITEMS = 99;  // per panel: 50 + 50 x 99 = 5,000 frames

float s_changedWidth = 40;
FrameId s_changed;

// Items want a size; the changed one wants the width the benchmark gives it.
int ItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        auto* measure = (FrameMsgMeasure*)p1;
        *measure->result = {hdr->frameId == s_changed ? s_changedWidth : 40.0f, 12};
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = FrameDefProc;
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

void BuildTree() {
    for (unsigned panel = 0; panel < PANELS; ++panel) {
        FrameId id = FrameCreate(0, 0, panel + 1, ItemProc, 0);
        FrameSetAnchoredRect(id, {(float)(panel % 10) * 100, (float)(panel / 10) * 150}, {96, 146},
                             FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM);
        // Three columns of items: the first at the top left, each next one
        // below the one before or, at a column's start, right of its group.
        for (unsigned item = 0; item < ITEMS; ++item) {
            FrameCreate(id, 0, item + 1, ItemProc, 0);
            unsigned flags;
            if (item == 0)
                flags = FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_TOP;
            else if (item % 33 == 0)
                flags = FRAME_ANCHOR_NODE_RIGHT_OF | FRAME_ANCHOR_NODE_TOP | FRAME_ANCHOR_NODE_GROUP_EDGE;
            else
                flags = FRAME_ANCHOR_NODE_BELOW | FRAME_ANCHOR_NODE_LEFT | FRAME_ANCHOR_NODE_GAP;
            FrameAddLayoutNode(id, item + 1, flags, FRAME_ANCHOR_NODE_PREVIOUS);
        }
    }
    s_changed = FrameGetChild(FrameGetChild(0, PANELS / 2), ITEMS / 2);
}

}  // namespace

int main() {
    FrameCoreStart(1024, 768);
    BuildTree();
    FrameLayoutPass();

    double full = PassesPerSecond(200, [](unsigned) {
        FrameLayoutReset(0);
        FrameLayoutPass();
    });
    double changed = PassesPerSecond(20000, [](unsigned i) {
        s_changedWidth = i & 1 ? 41.0f : 40.0f;
        FrameContentSizeChanged(s_changed);
        FrameLayoutPass();
    });
    std::printf("layout of %u frames, passes per second\n", PANELS * (ITEMS + 1));
    std::printf("%-24s %12.1f\n", "full layout", full);
    std::printf("%-24s %12.1f\n", "one changed frame", changed);
    std::printf("%-24s %12.1f\n", "ratio", changed / full);
    FrameCoreStop();
    BenchTextLayout();
    BenchRenderCache();
    return 0;
}
