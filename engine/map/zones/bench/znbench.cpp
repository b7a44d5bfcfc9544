// Ground cover over the generator's 4 x 4 km map (64 zones of four
// definitions over every level, flat ground): the level windows populated
// along a camera path that crosses the map at 20 units a frame, with models
// made for levels 1-4 and the level-0 clusters merged, on the recording
// back-end. The path is flown twice from its start, once quiet and once beside
// busy threads of the benchmark's own, one on every core it may use but the
// measuring thread's.
// One line per figure: what, ours, peer, ratio (the peer of the per-frame
// figures is the goal of 1 ms a frame; of the population rate, the export,
// which makes no models).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/zones/znint.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace {

const float HALF = 19968;
const float MAP[4] = {-HALF, -HALF, HALF, HALF};
const float STEP = 20;  // units a frame
const unsigned FRAMES = 1800;
const double GOAL_MS = 1.0;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

unsigned Props(const Zones* zones) {
    unsigned n = 0;
    for (unsigned l = 0; l < ZONE_LEVEL_COUNT; ++l) {
        const ZoneLevel& level = zones->levels[l];
        for (uint32_t word : level.ring)
            n += ZnSlotCount(word);
    }
    return n;
}

struct Figures {
    double mean, p99, worst;
};

Figures FiguresOf(std::vector<double> frames) {
    double total = 0;
    for (double ms : frames)
        total += ms;
    std::sort(frames.begin(), frames.end());
    return {total / frames.size(), frames[frames.size() * 99 / 100], frames.back()};
}

// Threads that spin until told to stop, each on a core of its own of the
// process's affinity but the first, where the measuring thread stays: every
// core but one busy.
std::atomic<bool> s_spin;
std::vector<std::thread> s_busy;

unsigned BusyThreadsStart() {
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    const DWORD_PTR own = process & (~process + 1);
    SetThreadAffinityMask(GetCurrentThread(), own);
    s_spin = true;
    for (DWORD_PTR rest = process & ~own; rest; rest &= rest - 1) {
        const DWORD_PTR core = rest & (~rest + 1);
        s_busy.emplace_back([core] {
            SetThreadAffinityMask(GetCurrentThread(), core);
            volatile uint64_t n = 0;
            while (s_spin.load(std::memory_order_relaxed))
                n = n + 1;
        });
    }
    return (unsigned)s_busy.size();
}

void BusyThreadsStop() {
    s_spin = false;
    for (std::thread& t : s_busy)
        t.join();
    s_busy.clear();
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    SetThreadAffinityMask(GetCurrentThread(), process);
}

}  // namespace

int main() {
    W9xInstall();
    HostFolder folder("qm-zones-bench");
    if (!folder.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/zonegen' --bench --out '" +
                    folder.Unix("") + "' >'" + folder.Unix("gen.log") + "' 2>&1")) {
        printf("the generator did not run\n");
        return 1;
    }
    const std::vector<uint8_t> stored = folder.Read("bench.bin");
    std::vector<wchar_t> names;
    std::ifstream list(folder.Win("bench-names.txt"));
    for (std::string name; std::getline(list, name);) {
        const std::string path = folder.Win(name);
        names.insert(names.end(), path.begin(), path.end());
        names.push_back(0);
    }
    names.push_back(0);
    HGrDevice dev = CreateQuietDevice();
    Terrain* terrain = TrnCreateDefault(TrnRect{MAP[0], MAP[1], MAP[2], MAP[3]}, 0);

    const Clock::time_point bloatStart = Clock::now();
    TArray<uint8_t> bloated;
    if (!ZnBloat(MAP, 0, (unsigned)stored.size(), stored.data(), &bloated)) {
        printf("the stored chunk did not bloat\n");
        return 1;
    }
    const double bloatMs = Ms(Clock::now() - bloatStart);
    Zones* zones = nullptr;
    double firstMs = 0;
    unsigned firstProps = 0;
    // The path from its start on a freshly loaded chunk: the first update
    // populates every window whole, then the frames of the path.
    auto fly = [&](std::vector<double>* frames) {
        if (zones)
            ZnDestroy(zones);
        zones = ZnLoad(MAP, 0, bloated.Count(), bloated.Ptr(), names.data());
        if (!zones)
            return false;
        ZnSetTerrain(zones, terrain);
        float eye[3] = {-HALF + 1000, -HALF + 1500, -600};
        float target[3] = {eye[0] + 300, eye[1] + 300, -100};
        const Clock::time_point firstStart = Clock::now();
        ZnUpdate(zones, eye, target, nullptr);
        if (!firstProps) {  // the quiet flight's
            firstMs = Ms(Clock::now() - firstStart);
            firstProps = Props(zones);
        }
        for (unsigned f = 0; f < FRAMES; ++f) {
            for (float* p : {eye, target}) {
                p[0] += STEP * 0.8f;
                p[1] += STEP * 0.6f;
            }
            const Clock::time_point start = Clock::now();
            ZnUpdate(zones, eye, target, nullptr);
            frames->push_back(Ms(Clock::now() - start));
            if (f % 64 == 0) {
                GrDeviceFlush(dev);
                Recorder::Reset();
            }
        }
        return true;
    };
    // Quiet first, then beside busy threads of its own, one on every core this
    // process may run on but one: what a frame costs when the machine is loaded.
    std::vector<double> quiet, loaded;
    if (!fly(&quiet)) {
        printf("the chunk did not load\n");
        return 1;
    }
    const unsigned busyThreads = BusyThreadsStart();
    const bool flown = fly(&loaded);
    BusyThreadsStop();
    if (!flown) {
        printf("the chunk did not load\n");
        return 1;
    }
    const Figures q = FiguresOf(quiet), l = FiguresOf(loaded);
    const unsigned made = Props(zones);

    // The export of every placement, without models, for the population rate's peer.
    TArray<ZonePlacement> placements;
    const Clock::time_point exportStart = Clock::now();
    ZnGetPlacements(zones, 0, false, &placements);
    const double exportMs = Ms(Clock::now() - exportStart);

    printf("bloat of the stored chunk (ms), %.2f, -, -\n", bloatMs);
    printf("first update: %u instances in every window (instances per ms), %.1f, %.1f, %.2f\n", firstProps,
           firstProps / firstMs, placements.Count() / exportMs, (firstProps / firstMs) / (placements.Count() / exportMs));
    for (const auto& [name, f] : {std::pair{"quiet", q}, std::pair{"beside busy threads", l}}) {
        printf("window moves along the path, %s, mean of %u frames (ms), %.3f, %.3f, %.2f\n", name, FRAMES, f.mean,
               GOAL_MS, f.mean / GOAL_MS);
        printf("window moves along the path, %s, 99th percentile (ms), %.3f, %.3f, %.2f\n", name, f.p99, GOAL_MS,
               f.p99 / GOAL_MS);
        printf("window moves along the path, %s, worst frame (ms), %.3f, %.3f, %.2f\n", name, f.worst, GOAL_MS,
               f.worst / GOAL_MS);
    }
    printf("busy threads beside the second path, %u, -, -\n", busyThreads);
    printf("export of every placement: %u (placements per ms), %.1f, -, -\n", placements.Count(),
           placements.Count() / exportMs);
    printf("instances in the windows at the end, %u, -, -\n", made);
    ZnDestroy(zones);
    TrnDestroy(terrain);
    GrDeviceClose(dev);
    return 0;
}
