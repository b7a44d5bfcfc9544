// The render cache over 2,050 frames with a fill and an outline each: a
// render that replays the prepared commands against one that must build the
// draw list and the commands again, in renders per second.
#include <cstdio>

#include "engine/frame/bench/framebench.h"
#include "engine/frame/frmdrawi.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

const unsigned PANELS = 50;
const unsigned ITEMS = 40;

int ItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        const auto* msg = (const FrameMsgBuildContent*)p1;
        if (msg->invalidLayers & 1u << 4)
            FrameAddColorRect(hdr->frameId, msg->client, 0xFFFFFFFF, 0xFFFFFFFF, 4);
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
        const FrameId id = FrameCreate(0, 0, panel + 1, ItemProc, 0);
        FrameSetRect(id, {(float)(panel % 10) * 100, (float)(panel / 10) * 150}, {96, 146});
        for (unsigned item = 0; item < ITEMS; ++item) {
            const FrameId child = FrameCreate(id, 0, item + 1, ItemProc, 0);
            FrameSetRect(child, {(float)(item % 4) * 24, (float)(item / 4) * 14}, {22, 12});
        }
    }
}

void Render() {
    FrSysTick(16);
    EventRenderOut out = {};
    FrSysRender(&out);
}

}  // namespace

void BenchRenderCache() {
    Recorder::s_adapterCaps = 0x40;
    HGrDevice device = CreateQuietDevice();
    FrSysStart(device, 1024, 768);
    BuildTree();
    Render();
    Recorder::s_onRecord = nullptr;

    const double replay = BestPassesPerSecond(200, [](unsigned) {
        Render();
        Recorder::s_calls.clear();
    });
    const double rebuild = BestPassesPerSecond(200, [](unsigned) {
        FrCacheInvalidate();
        Render();
        Recorder::s_calls.clear();
    });
    std::printf("render cache over %u frames, renders per second\n", PANELS * (ITEMS + 1));
    std::printf("%-24s %12.1f\n", "replay", replay);
    std::printf("%-24s %12.1f\n", "rebuild every render", rebuild);
    std::printf("%-24s %12.1f\n", "ratio", replay / rebuild);
    FrameShutdown();
    GrDeviceClose(device);
}
