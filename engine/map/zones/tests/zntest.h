// Shared by the zone tests: the content generator's ground cover (written
// once per run into a host folder that stays for the run, as models and
// collision files are read from it), its file-name list, the instances its
// own population placed, and a zones object over flat ground.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/zones/znint.h"
#include "engine/model/tests/mdltest.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace zntest {

const float MAP[4] = {-6144, -6144, 6144, 6144};

// An instance the generator's population placed.
struct Expected {
    unsigned level;
    int x, y;
    unsigned slot;
    std::string model;
    unsigned texture;
    float position[3], forward[3], up[3];
    float radius, scale;
    bool exported;
};

struct Generated {
    HostFolder folder{"qm-zones-tests"};
    bool ok = false;
    std::vector<uint8_t> stored, bloat;
    std::vector<std::string> names;  // as listed
    std::vector<wchar_t> fileList;   // full paths, each ending with a zero, closed by an empty one
    std::vector<Expected> props;

    std::wstring Path(const std::string& name) const {
        const std::string win = folder.Win(name);
        return std::wstring(win.begin(), win.end());
    }
};

inline Generated& Generate() {
    static Generated* s_generated = [] {
        W9xInstall();  // model and collision files open on the executive's workers
        Generated* g = new Generated;
        const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/zonegen' --out '" +
                                   g->folder.Unix("") + "' >'" + g->folder.Unix("gen.log") + "' 2>&1";
        if (!g->folder.Run(script, 120000))
            return g;
        g->stored = g->folder.Read("stored.bin");
        g->bloat = g->folder.Read("bloat.bin");
        std::ifstream names(g->folder.Win("names.txt"));
        for (std::string name; std::getline(names, name);) {
            g->names.push_back(name);
            const std::wstring path = g->Path(name);
            g->fileList.insert(g->fileList.end(), path.begin(), path.end());
            g->fileList.push_back(0);
        }
        g->fileList.push_back(0);
        std::ifstream props(g->folder.Win("props.txt"));
        for (std::string line; std::getline(props, line);) {
            std::istringstream in(line);
            Expected e;
            int exported;
            in >> e.level >> e.x >> e.y >> e.slot >> e.model >> e.texture;
            for (float* v : {e.position, e.forward, e.up})
                in >> v[0] >> v[1] >> v[2];
            in >> e.radius >> e.scale >> exported;
            e.exported = exported != 0;
            g->props.push_back(e);
        }
        g->ok = !g->stored.empty() && !g->bloat.empty() && g->names.size() == 17 && !g->props.empty();
        return g;
    }();
    return *s_generated;
}

inline std::vector<std::wstring> Logged() {
    return mdltest::CLogLines::Get().Take();
}

inline size_t CountLogged(const std::vector<std::wstring>& lines, const wchar_t text[]) {
    size_t n = 0;
    for (const std::wstring& line : lines)
        n += line.find(text) != std::wstring::npos;
    return n;
}

// The generated chunk over the default (flat) terrain of the map, models
// built on the recording back-end.
class CZonesFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Generate().ok);
        m_dev = CreateQuietDevice();
        m_terrain = TrnCreateDefault(TrnRect{MAP[0], MAP[1], MAP[2], MAP[3]}, 0);
        ASSERT_TRUE(m_terrain);
        Logged();
    }
    void TearDown() override {
        if (m_zones)
            ZnDestroy(m_zones);
        m_zones = nullptr;
        TrnDestroy(m_terrain);
        GrDeviceFlush(m_dev);
        GrDeviceClose(m_dev);
        Recorder::Reset();
        mdltest::ForgetRecords();
    }
    Zones* Load() {
        const Generated& g = Generate();
        m_zones = ZnLoad(MAP, 0, (unsigned)g.bloat.size(), g.bloat.data(), g.fileList.data());
        if (m_zones)
            ZnSetTerrain(m_zones, m_terrain);
        return m_zones;
    }

    HGrDevice m_dev = nullptr;
    Terrain* m_terrain = nullptr;
    Zones* m_zones = nullptr;
};

// The generator's name of a model path of the folder.
inline std::string Leaf(const wchar_t* path) {
    const wchar_t* slash = wcsrchr(path, L'\\');
    const std::wstring leaf = slash ? slash + 1 : path;
    return std::string(leaf.begin(), leaf.end());
}

// A key that orders instances by place, for comparing sets.
using PlaceKey = std::tuple<unsigned, long, long>;
inline PlaceKey Place(unsigned level, const float p[3]) {
    return {level, std::lround(p[0] * 1000), std::lround(p[1] * 1000)};
}

// The atlas with its level-0 textures copied in: their files, loading on the
// workers, are read to the end at once and the queued copies applied.
inline CIGrTexture2dData* FinishAtlas(Zones* zones) {
    CIGrTexture2dData* atlas = IGrTexture2dFromHandle(zones->clusterSet.atlas);
    atlas->ApplyPending();
    return atlas;
}

}  // namespace zntest
