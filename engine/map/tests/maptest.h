// Shared by the map core's tests: the content generator's test map in both
// forms, a reader and writer of chunk containers of the tests' own, and the
// progress reports of a load.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/services/msprogress.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace maptest {

using Bytes = std::vector<uint8_t>;

// What the generator's map holds (tools/contentgen/mapgen).
const unsigned GUID[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
const wchar_t GENERATED_NAME[] = L"ab";
const unsigned DIMS = 64;  // vertices a side in heights
const float RECT[4] = {-3072, -3072, 3072, 3072};

struct Generated {
    Bytes strip;
    Bytes bloat;
    std::vector<float> heights;  // DIMS x DIMS, rows from the top (y1) edge
    std::string envBlend;        // the environment's blend at the test points (env-blend.txt)
    std::string lights;          // the placed lights as read (lights.txt)
    std::string paths;           // what the path build must keep (paths.txt)
};

// The folder beside the test program that holds a generated map for the
// run: the map's props and ground cover name the models in it, which its
// bloat and the loaded map read, and no other run writes there. Programs
// built into one folder run side by side: by default the folder is named
// after the program.
inline HostFolder::At GeneratedFolder(const char name[] = nullptr) {
    char exe[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe, length < MAX_PATH ? length : 0);
    EXPECT_TRUE(path.size() > 3 && (path[0] | 0x20) == 'z' && path[1] == ':') << "not on the host's drive: " << path;
    const size_t slash = path.rfind('\\');
    std::string folder = name ? name : path.substr(slash + 1, path.rfind('.') - slash - 1) + "-map-gen";
    path = path.substr(2, slash - 2) + "\\" + folder;
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return {path};
}

// The generator's map written into the host folder with the generator's
// options; empty when the generator failed.
inline void GenerateInto(HostFolder& host, const std::string& options, Generated* out) {
    if (!host.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/mapgen' --out '" + host.Unix("") +
                      "' --model-dir '" + host.Win("") + "' " + options + " >'" + host.Unix("gen.log") + "' 2>&1",
                  120000))
        return;
    out->strip = host.Read("strip.map");
    out->bloat = host.Read("bloat.map");
    const Bytes blend = host.Read("env-blend.txt"), lights = host.Read("lights.txt");
    const Bytes paths = host.Read("paths.txt");
    out->envBlend.assign(blend.begin(), blend.end());
    out->lights.assign(lights.begin(), lights.end());
    out->paths.assign(paths.begin(), paths.end());
    const Bytes heights = host.Read("heights.bin");
    out->heights.resize(heights.size() / 4);
    memcpy(out->heights.data(), heights.data(), heights.size());
}

inline const Generated& Generate() {
    static Generated s_generated;
    static HostFolder host(GeneratedFolder());
    if (s_generated.strip.empty())
        GenerateInto(host, "", &s_generated);
    return s_generated;
}

// The walls, door, portals, decks and obstacles the generator says the
// path build must keep (paths.txt, tools/contentgen/mapprops.py).
struct Point {
    double x, y;
};

struct Segment {
    Point a, b;
};

// Seen from a to b, the search does not cross from the side that is closed.
struct Door {
    Segment s;
    bool closedLeft;
};

struct Portal {
    unsigned plane, other;
    Segment s;
};

struct Deck {
    unsigned plane;
    int prop;
    std::vector<Point> outline;
};

struct Obstacle {
    float x, y, radius;
    auto operator<=>(const Obstacle&) const = default;
};

struct PathsExpected {
    std::vector<Segment> walls;
    std::vector<Door> doors;
    std::vector<Portal> portals;
    std::vector<Deck> decks;
    std::vector<Obstacle> obstacles;
};

inline PathsExpected ReadPaths(const std::string& text) {
    PathsExpected e;
    std::istringstream lines(text);
    std::string line, word;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        in >> word;
        Segment s{};
        if (word == "wall" && in >> s.a.x >> s.a.y >> s.b.x >> s.b.y) {
            e.walls.push_back(s);
        } else if (word == "door" && in >> s.a.x >> s.a.y >> s.b.x >> s.b.y >> word) {
            e.doors.push_back({s, word == "left"});
        } else if (word == "portal") {
            Portal p{};
            in >> p.plane >> p.other >> p.s.a.x >> p.s.a.y >> p.s.b.x >> p.s.b.y;
            e.portals.push_back(p);
        } else if (word == "deck") {
            Deck d{};
            in >> d.plane >> d.prop;
            for (Point p; in >> p.x >> p.y;)
                d.outline.push_back(p);
            e.decks.push_back(d);
        } else if (word == "obstacle") {
            Obstacle o{};
            in >> o.x >> o.y >> o.radius;
            e.obstacles.push_back(o);
        }
    }
    return e;
}


inline uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

inline void Put32(Bytes* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

// A Dependencies chunk naming the files.
inline Bytes Dependencies(const std::vector<std::wstring>& names, uint32_t signature = 0x29939830,
                          uint8_t version = 1) {
    Bytes out;
    Put32(&out, signature);
    out.push_back(version);
    for (const std::wstring& name : names) {
        for (wchar_t c : name) {
            out.push_back((uint8_t)c);
            out.push_back((uint8_t)(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// A chunk container in the tests' own reading: its type and its chunks in order.
struct Container {
    unsigned type = 0;
    std::vector<std::pair<uint32_t, Bytes>> chunks;

    static Container Parse(const Bytes& data) {
        Container c;
        if (data.size() < 5)
            return c;
        c.type = data[4];
        size_t at = 5;
        while (at + 8 <= data.size()) {
            const uint32_t id = Get32(&data[at]), bytes = Get32(&data[at + 4]);
            if (bytes > data.size() - at - 8)
                break;
            c.chunks.push_back({id, Bytes(data.begin() + at + 8, data.begin() + at + 8 + bytes)});
            at += 8 + bytes;
        }
        return c;
    }
    Bytes Write() const {
        Bytes out = {'f', 'f', 'w', 'k', (uint8_t)type};
        for (const auto& [id, data] : chunks) {
            Put32(&out, id);
            Put32(&out, (uint32_t)data.size());
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }
    const Bytes* Find(uint32_t id) const {
        for (const auto& chunk : chunks)
            if (chunk.first == id)
                return &chunk.second;
        return nullptr;
    }
    Bytes* Find(uint32_t id) {
        return const_cast<Bytes*>(static_cast<const Container*>(this)->Find(id));
    }
    void Remove(uint32_t id) {
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].first == id)
                chunks.erase(chunks.begin() + (ptrdiff_t)i--);
    }
    void Set(uint32_t id, const Bytes& data) {
        if (Bytes* existing = Find(id))
            *existing = data;
        else
            chunks.push_back({id, data});
    }
};

// The map with the models its parts name given by their file names alone:
// bytes that do not depend on the folder of the run, for the tests that cut
// and change them at offsets of their own.
inline Bytes LeafNames(const Bytes& data) {
    Container map = Container::Parse(data);
    for (auto& [id, chunk] : map.chunks) {
        if (!(id & MAP_CHUNK_DEPENDENCIES) || chunk.size() < 5)
            continue;
        std::vector<std::wstring> names(1);
        for (size_t at = 5; at + 2 <= chunk.size(); at += 2) {
            const wchar_t c = (wchar_t)(chunk[at] | chunk[at + 1] << 8);
            if (c == L'\\')
                names.back().clear();
            else if (c)
                names.back() += c;
            else
                names.emplace_back();
        }
        names.pop_back();
        chunk = Dependencies(names);
    }
    return map.Write();
}

// A progress whose reports are kept.
struct Progress {
    Progress() { MsProgressInit(&progress, Report, this); }
    static void Report(unsigned, void* user, float value) { ((Progress*)user)->values.push_back(value); }
    MsProgress progress;
    std::vector<float> values;
};

// A generated map bloated by the client (so that it has its path) and
// loaded into the map slot under the generator's name.
inline void LoadIntoSlot(const Generated& g) {
    ASSERT_FALSE(g.strip.empty());
    TArray<uint8_t> bloated;
    Progress progress;
    ASSERT_TRUE(MapDataBloat(GENERATED_NAME, (unsigned)g.strip.size(), g.strip.data(), MAP_TYPE_CLIENT,
                             MAP_STAGE_BLOAT, &progress.progress, &bloated, nullptr, nullptr));
    Map* map = MapDataLoad(MAP_TYPE_CLIENT, GENERATED_NAME, bloated.Count(), bloated.Ptr(), &progress.progress);
    ASSERT_TRUE(map);
    PropSet(PROP_SLOT_MAP, map);
}

inline void LoadGeneratedIntoSlot() {
    LoadIntoSlot(Generate());
}

// Frames of the map's update until the terrain has built and textured its
// window around the camera.
inline void Settle(const float eye[3], const float target[3]) {
    const float up[3] = {0, 0, -1};
    float viewDir[3];
    Terrain* terrain = MapGet()->terrain;
    for (unsigned frame = 0; frame < 5000; ++frame) {
        MapUpdate(0.02f, eye, target, up, viewDir);
        if (frame && !terrain->taskQueue.Count())
            break;
    }
    ASSERT_EQ(terrain->taskQueue.Count(), 0u);
}

// The parts' ends report 1/19 .. 1 in order, nested steps between them;
// after the last start again from 0 when there is one.
inline void ExpectPartProgress(const std::vector<float>& values) {
    unsigned ends = 0;
    size_t from = 0;
    for (size_t i = 0; i < values.size(); ++i)
        from = values[i] == 0 ? i : from;
    for (size_t i = from; i < values.size(); ++i) {
        if (i > from) {
            EXPECT_GE(values[i], values[i - 1]) << i;
        }
        ends += std::fabs(values[i] - (float)(ends + 1) / 19) < 1e-5f;
    }
    EXPECT_EQ(ends, 19u);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.back(), 1.0f, 1e-6f);
}

// The sections of a terrain chunk after its magic and version: tag and content.
inline std::vector<std::pair<unsigned, Bytes>> TerrainSections(const Bytes& data) {
    std::vector<std::pair<unsigned, Bytes>> sections;
    size_t at = 8;
    while (at + 5 <= data.size()) {
        const uint32_t length = Get32(&data[at + 1]);
        if (length > data.size() - at - 5)
            break;
        sections.push_back({data[at], Bytes(data.begin() + (ptrdiff_t)at + 5, data.begin() + (ptrdiff_t)(at + 5 + length))});
        at += 5 + length;
    }
    return sections;
}

// A bloated terrain chunk against the generator's, section by section. The
// generator's vertex intensities (section 9) come from exact square roots:
// the terrain's own tests judge that section, here only its size.
inline void ExpectTerrainAsGenerated(const Bytes& ours, const Bytes& theirs) {
    const auto ourSections = TerrainSections(ours), theirSections = TerrainSections(theirs);
    ASSERT_EQ(ourSections.size(), theirSections.size());
    ASSERT_GE(ours.size(), 8u);
    EXPECT_TRUE(Bytes(ours.begin(), ours.begin() + 8) == Bytes(theirs.begin(), theirs.begin() + 8));
    for (size_t i = 0; i < ourSections.size(); ++i) {
        EXPECT_EQ(ourSections[i].first, theirSections[i].first) << i;
        EXPECT_EQ(ourSections[i].second.size(), theirSections[i].second.size()) << i;
        if (theirSections[i].first != 9) {
            EXPECT_TRUE(ourSections[i].second == theirSections[i].second) << "terrain section " << i;
        }
    }
}

// The generated terrain's height at (x, y) by its two triangles a tile, the
// diagonal from the tile's top-right to its bottom-left corner: barycentric
// weights of the triangle that holds the point.
inline float Height(const Generated& g, float x, float y) {
    const float fx = (x - RECT[0]) / 96, fy = (RECT[3] - y) / 96;
    const int tx = (int)fx, ty = (int)fy;
    auto h = [&](int vx, int vy) { return (double)g.heights[(size_t)vy * DIMS + (size_t)vx]; };
    const double u = fx - tx, v = fy - ty;
    // Corners as (u, v, height); pick the triangle and solve for its plane.
    double p[3][3];
    if (u + v <= 1) {
        const double q[3][3] = {{0, 0, h(tx, ty)}, {1, 0, h(tx + 1, ty)}, {0, 1, h(tx, ty + 1)}};
        memcpy(p, q, sizeof(p));
    } else {
        const double q[3][3] = {{1, 0, h(tx + 1, ty)}, {1, 1, h(tx + 1, ty + 1)}, {0, 1, h(tx, ty + 1)}};
        memcpy(p, q, sizeof(p));
    }
    const double det = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
    const double w1 = ((u - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (v - p[0][1])) / det;
    const double w2 = ((p[1][0] - p[0][0]) * (v - p[0][1]) - (u - p[0][0]) * (p[1][1] - p[0][1])) / det;
    return (float)((1 - w1 - w2) * p[0][2] + w1 * p[1][2] + w2 * p[2][2]);
}

// The ground under a circle as the terrain answers it: its highest point (the
// smallest height), here the least of the heights at the centre and round the
// rim of the circle, whose radius is at least 1 unit.
inline float Highest(const Generated& g, float x, float y, float radius = 1) {
    radius = std::max(radius, 1.0f);
    float highest = Height(g, x, y);
    for (unsigned i = 0; i < 256; ++i) {
        const float a = (float)i * 6.2831853f / 256;
        highest = std::min(highest, Height(g, x + radius * std::cos(a), y + radius * std::sin(a)));
    }
    return highest;
}

}  // namespace maptest
