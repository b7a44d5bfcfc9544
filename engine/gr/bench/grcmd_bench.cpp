// The command stream: records queued and flushed per second for a typical
// frame, and the bytes handed over per second against a plain memcpy of the
// same bytes. Prints: what, ours, peer, ratio.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/grcmd.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grdevicei.h"

namespace {

unsigned s_records;
uint64_t s_bytes;

int Count(void*, int, const uint8_t*) {
    ++s_records;
    return DDI_OK;
}

// A back-end that walks every record and does nothing with it.
int Execute(int device, unsigned bytes, const uint8_t* data) {
    static FDdiRecord s_handlers[DDI_CMDS];
    for (unsigned type = 0; type < DDI_CMDS; ++type)
        s_handlers[type] = type == 19 || type == 31 ? nullptr : Count;
    s_bytes += bytes;
    if (LeGet32(data + 4) == DDI_CMD_ADAPTER_INFO)
        return DDI_OK;
    return DdiWalk(device, bytes, data, s_handlers, nullptr);
}

const unsigned BATCHES = 400;
const unsigned LIGHTS = 16;
const unsigned RELEASES = 20;

// One frame: clear, viewport, fog, haze, lights, draw batches (a batch
// record holding a shader, a material and a draw), releases, present.
void Frame(HGrDevice dev, CGrDevice* device) {
    const uint32_t color = 0xFF203040;
    GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &color);
    GrDeviceSetViewport(dev, GrViewport{0, 0, 1, 1});
    GrDeviceSetFog(dev, &color, 10, 500);
    GrDeviceSetHaze(dev, 100, 800);
    for (unsigned i = 0; i < LIGHTS; ++i) {
        CDdiWriter light(IGrDeviceAllocCommand(device, GR_QUEUE_FRAME, 60), DDI_CMD_SET_LIGHTS);
        for (unsigned f = 0; f < 13; ++f)
            light.U32(i + f);
    }
    for (unsigned i = 0; i < BATCHES; ++i) {
        uint8_t* batch = IGrDeviceAllocCommand(device, GR_QUEUE_FRAME, 16 + 16 + 16 + 48);
        // The header is 16 bytes; its length covers the records inside it.
        LePut32(batch, 16);
        LePut32(batch + 4, DDI_CMD_DRAW_BATCH);
        LePut32(batch + 8, i);
        LePut32(batch + 12, 16 + 16 + 16 + 48);
        LePut32(batch + 16, 16);
        CDdiWriter(batch + 16, DDI_CMD_BATCH_SHADER).U32(i).U32(0);
        LePut32(batch + 32, 16);
        CDdiWriter(batch + 32, DDI_CMD_BATCH_MATERIAL).U32(i).U32(1);
        LePut32(batch + 48, 48);
        CDdiWriter draw(batch + 48, DDI_CMD_BATCH_DRAW_GEOSET);
        for (unsigned f = 0; f < 10; ++f)
            draw.U32(f);
    }
    for (unsigned i = 0; i < RELEASES; ++i)
        CDdiWriter(IGrDeviceAllocCommand(device, GR_QUEUE_RELEASE, 16), DDI_CMD_RELEASE).U32(DDI_TEXTURE).U32(i + 1);
    GrDeviceEndFrame(dev);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

void BenchRender(HGrDevice dev);
void BenchCloth();

int main() {
    GrDdiSetEntry(GR_INTERFACE_DX9, Execute);
    HGrDevice dev = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!dev) {
        fprintf(stderr, "no device\n");
        return 1;
    }
    CGrDevice* device = IGrDeviceFromHandle(dev);
    Frame(dev, device);  // warm: the queues reach their size

    const unsigned frames = 2000;
    s_records = 0;
    s_bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < frames; ++i)
        Frame(dev, device);
    const double ours = Seconds(std::chrono::steady_clock::now() - start);
    const unsigned records = s_records;
    const uint64_t bytes = s_bytes;

    // The peer: copying the same bytes per frame into a buffer of the same size.
    const size_t frameBytes = (size_t)(bytes / frames);
    std::vector<uint8_t> source(frameBytes, 0x5A), dest(frameBytes);
    const auto peerStart = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < frames; ++i) {
        source[i % frameBytes] = (uint8_t)i;
        memcpy(dest.data(), source.data(), frameBytes);
    }
    volatile uint8_t sink = dest[frames % frameBytes];
    (void)sink;
    const double peer = Seconds(std::chrono::steady_clock::now() - peerStart);

    printf("frame mix: %u records, %zu bytes per frame\n", records / frames, frameBytes);
    printf("records queued and flushed per second, %.0f, -, -\n", records / ours);
    printf("bytes per second: command stream vs memcpy, %.3g, %.3g, %.3f\n", bytes / ours, bytes / peer,
           peer / ours);
    BenchRender(dev);
    BenchCloth();
    GrDeviceClose(dev);
    return 0;
}
