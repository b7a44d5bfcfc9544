// The world map's chunk streaming while the view pans across world 0 (16 x 32
// chunks of 512 x 512) at 600 world-map units a second, 60 frames a second:
// each frame moves the chunk window, and the cache finishes at most one
// arrived chunk (its image decoded as the archive's TGA is, converted to the
// DXT1 the device takes, and its grid of cells made). A chunk's file arrives
// four frames after it is asked for. The frames above 16 ms are counted,
// against the same pan with every chunk built beforehand. The device's upload
// of the texture is not part of it: the program runs without one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/gr/grimage.h"
#include "qm/ui/game/map/gmmapint.h"
#include "qm/ui/game/map/gmmapview.h"

namespace {

const unsigned CHUNKS[2] = {16, 32};
const unsigned TEXELS = 512;
const float SPEED = 600, FRAME = 1.0f / 60, STALL_MS = 16;
const unsigned ARRIVAL_FRAMES = 4;
const float VIEW[2] = {420, 320};

// A 32-bit TGA of a chunk's size, bottom-up rows, its colours varying so
// that the conversion has work to do.
std::vector<uint8_t> Tga() {
    std::vector<uint8_t> out(18 + TEXELS * TEXELS * 4);
    out[2] = 2;
    out[12] = TEXELS & 255, out[13] = TEXELS >> 8, out[14] = TEXELS & 255, out[15] = TEXELS >> 8;
    out[16] = 32, out[17] = 8;
    for (unsigned i = 0; i < TEXELS * TEXELS; ++i) {
        uint8_t* p = &out[18 + 4 * i];
        p[0] = (uint8_t)(i * 7), p[1] = (uint8_t)(i / TEXELS * 3), p[2] = (uint8_t)(i % TEXELS), p[3] = 255;
    }
    return out;
}

// Files are frame numbers; a model is a cell of its own holding the grid.
class CBenchIo : public CMapChunkIo {
public:
    unsigned frame = 0;
    unsigned built = 0;
    const std::vector<uint8_t> image = Tga();
    std::vector<uint32_t> explored;
    GmMapExplored field = {};

    CBenchIo() : explored(CHUNKS[0] * 32 * CHUNKS[1] * 32 / 32, 0xFFFFFFFF) {
        field = {{CHUNKS[0] * 32, CHUNKS[1] * 32}, explored.data(), (unsigned)explored.size()};
    }
    HFile Open(unsigned, uint32_t, uint32_t) override {
        m_opened.push_back(frame);
        return reinterpret_cast<HFile>((uintptr_t)m_opened.size());
    }
    bool IsLoaded(HFile file) override { return frame >= m_opened[(uintptr_t)file - 1] + ARRIVAL_FRAMES; }
    void CloseFile(HFile) override {}
    bool Build(MapChunk* chunk, bool, bool*) override {
        void** bits = nullptr;
        EGrFormat format;
        Coord2u dims;
        unsigned levels = 0;
        if (!GrImageLoadFromMemory((unsigned)image.size(), image.data(), &bits, nullptr, &format, &dims, &levels))
            return false;
        void** dxt = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
        GrImageConvert(dxt, nullptr, GR_FORMAT_DXT1, bits, nullptr, format, dims, 1, 0);
        GrImageFree(bits);
        GrImageFree(dxt);
        auto* grid = new std::vector<GmMapChunkVertex>(GM_MAP_CHUNK_VERTICES);
        std::vector<uint16_t> indices(GM_MAP_CHUNK_INDICES);
        GmMapChunkVertices(field, chunk->column, chunk->row, grid->data(), indices.data());
        chunk->model = reinterpret_cast<HGrModel>(grid);
        ++built;
        return true;
    }
    void CloseModel(HGrModel model) override { delete reinterpret_cast<std::vector<GmMapChunkVertex>*>(model); }
    void Reshape(MapChunk*) override {}

private:
    std::vector<unsigned> m_opened;
};

struct Run {
    unsigned frames = 0, stalls = 0, built = 0;
    double worstMs = 0, totalMs = 0;
};

// The view's chunk window at a centre, as the map view moves it.
void Window(CMapChunkCache* cache, float cx, float cy, float now) {
    const float x0 = cx - VIEW[0] / 2, y0 = cy - VIEW[1] / 2;
    cache->RequestChunks((int64_t)std::floor(x0 / GM_MAP_CHUNK_UNITS), (int64_t)std::floor(y0 / GM_MAP_CHUNK_UNITS),
                         GmMapVisibleChunks(VIEW[0]), GmMapVisibleChunks(VIEW[1]), now);
}

// A pan along a diagonal of the world and back.
Run Pan(bool preloaded) {
    CBenchIo io;
    CMapChunkCache cache;
    cache.Init(0, CHUNKS[0], CHUNKS[1], &io);
    const float width = (float)CHUNKS[0] * GM_MAP_CHUNK_UNITS, height = (float)CHUNKS[1] * GM_MAP_CHUNK_UNITS;
    if (preloaded) {
        cache.RequestChunks(0, 0, CHUNKS[0], CHUNKS[1], 0);
        io.frame = ARRIVAL_FRAMES;
        while (io.built < CHUNKS[0] * CHUNKS[1])
            cache.Update(0);
    }
    Run run;
    const float length = std::sqrt(width * width + height * height);
    const unsigned frames = (unsigned)(2 * length / SPEED / FRAME);
    float now = 0;
    const unsigned builtBefore = io.built;
    for (unsigned f = 0; f < frames; ++f, now += FRAME) {
        const float t = (float)f / (float)frames, along = t < 0.5f ? 2 * t : 2 - 2 * t;
        const auto start = std::chrono::steady_clock::now();
        ++io.frame;
        // Preloaded, everything stays in the window's keep time.
        Window(&cache, VIEW[0] / 2 + along * (width - VIEW[0]), VIEW[1] / 2 + along * (height - VIEW[1]), now);
        if (preloaded)
            cache.RequestChunks(0, 0, CHUNKS[0], CHUNKS[1], now);
        cache.Update(FRAME);
        cache.Evict(now);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++run.frames;
        run.stalls += ms > STALL_MS;
        run.worstMs = std::max(run.worstMs, ms);
        run.totalMs += ms;
    }
    run.built = io.built - builtBefore;
    cache.Destroy();
    return run;
}

void Print(const char* what, const Run& r) {
    printf("%-10s %u frames, %u above %.0f ms, worst %.2f ms, mean %.3f ms, %u chunks built while panning\n", what,
           r.frames, r.stalls, STALL_MS, r.worstMs, r.totalMs / r.frames, r.built);
}

}  // namespace

int main() {
    const Run streamed = Pan(false), preloaded = Pan(true);
    Print("streamed", streamed);
    Print("preloaded", preloaded);
    return 0;
}
