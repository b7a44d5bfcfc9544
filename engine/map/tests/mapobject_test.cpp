// The map object: loading into the slot from an archive (with its one
// re-bloat and the default map), the per-frame update and render in their
// order, the sound listener and the preferences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/rtl/exe/file.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/map.h"
#include "engine/map/mapbloat.h"
#include "engine/map/mapint.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/model.h"
#include "engine/map/maptest.h"

namespace {

using maptest::Bytes;

const unsigned MAP_FILE = 0x4321;       // both streams good after the download
const unsigned REBLOAT_FILE = 0x4322;   // stream 1 damaged, stream 0 good
const unsigned BROKEN_FILE = 0x4323;    // both damaged

class MapObject : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device = CreateQuietDevice();
        GrDeviceSetDefault(s_device);
        s_folder = new HostFolder("map-object");
        const std::string path = s_folder->Win("Qm.dat");
        unsigned error = 0;
        const std::wstring wide(path.begin(), path.end());
        s_archive = FileArchiveOpen(wide.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(s_archive) << error;
        FileArchiveSetDefault(s_archive);
        const maptest::Generated& g = maptest::Generate();
        ASSERT_FALSE(g.strip.empty());
        const Bytes& damaged = g.strip;  // a stored map has no loaded parts: not even its header
        Write(MAP_FILE, 0, g.strip);
        Write(REBLOAT_FILE, 0, g.strip);
        Write(REBLOAT_FILE, 1, damaged);
        Write(BROKEN_FILE, 0, Bytes(g.strip.begin(), g.strip.begin() + 40));
        Write(BROKEN_FILE, 1, damaged);
    }
    static void TearDownTestSuite() {
        MapDestroy();  // the archive stays the default for the rest of the run
        GrDeviceClose(s_device);
        Recorder::Reset();
    }
    void TearDown() override {
        MapSetTrace(nullptr);
    }
    static void Write(unsigned fileId, unsigned stream, const Bytes& data) {
        unsigned error;
        const HFile file = FileOpen(nullptr, fileId, stream, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        ASSERT_TRUE(FileWrite(file, data.data(), (unsigned)data.size()));
        HandleClose(HandleToRec(file));
    }
    static Bytes Read(unsigned fileId, unsigned stream) {
        unsigned error;
        const HFile file = FileOpen(nullptr, fileId, stream, FILE_OPEN_READ, &error);
        if (!file)
            return {};
        unsigned bytes = 0;
        const void* data = FileRead(file, &bytes);
        Bytes out((const uint8_t*)data, (const uint8_t*)data + bytes);
        FileFreeData(file, data);
        HandleClose(HandleToRec(file));
        return out;
    }
    static std::wstring Pseudo(unsigned fileId) {
        wchar_t name[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(fileId, name, FILE_PSEUDO_PATH_CHARS);
        return name;
    }
    static HostFolder* s_folder;
    static HArchive s_archive;
    static HGrDevice s_device;
};
HGrDevice MapObject::s_device;
HostFolder* MapObject::s_folder;
HArchive MapObject::s_archive;

// The download bloats a map into stream 1, which then loads.
TEST_F(MapObject, DownloadedMapBloatsAndLoads) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_TRUE(MapBloat(MAP_FILE, (unsigned)g.strip.size(), g.strip.data()));
    const Bytes bloated = Read(MAP_FILE, 1);
    ASSERT_FALSE(bloated.empty());
    maptest::Progress progress;
    CLogCapture log;
    ASSERT_TRUE(MapLoad(Pseudo(MAP_FILE).c_str(), maptest::Progress::Report, &progress));
    EXPECT_FALSE(log.Saw(L"re-bloat"));
    ASSERT_TRUE(MapIsCreated());
    float rect[4];
    MapGetRect(rect);
    EXPECT_EQ(rect[2], 3072.0f);
    maptest::ExpectPartProgress(progress.values);
    // The guid of a map is its file's: the generator scrambled it under "ab".
    EXPECT_NE(MapGet()->params.guid[0], maptest::GUID[0]);
    float eye[3], target[3];
    MapGetMissionCamera(eye, target);
    EXPECT_EQ(eye[0], 100.0f);
    EXPECT_EQ(eye[2], -3000.0f);
    EXPECT_EQ(target[2], -50.0f);
    ASSERT_EQ(MapGetMissionStartCount(0), 2u);
    EXPECT_EQ(MapGetMissionStart(0, 1)->x, -3000.0f);
    EXPECT_EQ(MapGetMissionStart(0, 1)->angle, -3.1415927f);
    EXPECT_EQ(MapGetMissionStart(0, 2), nullptr);
    EXPECT_EQ(MapGetMissionStartCount(2), 1u);
    EXPECT_EQ(MapGetMissionStart(2, 0)->y, -40.25f);
}

// A damaged stream 1 is re-bloated from stream 0 once.
TEST_F(MapObject, RebloatsOnce) {
    CLogCapture log;
    ASSERT_TRUE(MapLoad(Pseudo(REBLOAT_FILE).c_str(), nullptr, nullptr));
    EXPECT_EQ(log.Count(L"Map file '0x004322' failed to load.  Attempting to re-bloat."), 1u);
    EXPECT_FALSE(log.Saw(L"Creating default map"));
    EXPECT_EQ(Read(REBLOAT_FILE, 1), Read(MAP_FILE, 1));
}

// Both streams damaged: one re-bloat, then the default map.
TEST_F(MapObject, DefaultMapWhenNothingLoads) {
    for (const std::wstring& name : {Pseudo(BROKEN_FILE), std::wstring(L"Z:\\tmp\\no-such-map.map")}) {
        CLogCapture log;
        maptest::Progress progress;
        ASSERT_TRUE(MapLoad(name.c_str(), maptest::Progress::Report, &progress));
        EXPECT_EQ(log.Count(L"Attempting to re-bloat."), name == Pseudo(BROKEN_FILE) ? 1u : 0u);
        EXPECT_EQ(log.Count(L"failed to load"), name == Pseudo(BROKEN_FILE) ? 2u : 1u);
        EXPECT_TRUE(log.Saw(L"Creating default map"));
        float rect[4];
        MapGetRect(rect);
        EXPECT_EQ(rect[0], -3072.0f);
        EXPECT_EQ(rect[3], 3072.0f);
        EXPECT_TRUE(MapPathIsEmpty());
        maptest::ExpectPartProgress(progress.values);
    }
    CLogCapture log;
    ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    EXPECT_FALSE(log.Saw(L"Creating default map"));
    EXPECT_EQ(TrnGetDims(MapGet()->terrain).x, 64u);
    MapDestroy();
    EXPECT_FALSE(MapIsCreated());
}

// The models' doubled blending follows the map left in the slot, though the
// map it replaces is destroyed after the new one loads.
TEST_F(MapObject, OverbrightFollowsTheMapInTheSlot) {
    const maptest::Generated& g = maptest::Generate();  // level 3
    ASSERT_TRUE(MapBloat(MAP_FILE, (unsigned)g.strip.size(), g.strip.data()));
    for (const std::wstring& name : {Pseudo(MAP_FILE), Pseudo(MAP_FILE), std::wstring(L"(null)")}) {
        ModelSetOverbright(false);
        ASSERT_TRUE(MapLoad(name.c_str(), nullptr, nullptr));
        EXPECT_TRUE(ModelGetOverbright());
    }
    MapDestroy();
    EXPECT_FALSE(ModelGetOverbright());
}

std::string s_steps;
void Record(const char step[]) {
    s_steps += step;
    s_steps += ", ";
}

TEST_F(MapObject, UpdateAndRenderOrder) {
    ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    MapSetTrace(Record);
    const float eye[3] = {0, -500, -800}, target[3] = {0, 0, -100}, up[3] = {0, 0, -1};
    float viewDir[3];
    s_steps.clear();
    MapUpdate(0.02f, eye, target, up, viewDir);
    EXPECT_EQ(s_steps,
              "sound, environment, shore, visibility, all visible, device reset, lighting, terrain, props, "
              "ground cover, listener, overlays, ");
    EXPECT_NEAR(viewDir[1] * viewDir[1] + viewDir[2] * viewDir[2], 1.0f, 1e-6f);
    EXPECT_NEAR(viewDir[1] / viewDir[2], 500.0f / 700.0f, 1e-6f);
    // The same camera again: no overlay work, every cell already seen.
    s_steps.clear();
    MapUpdate(0.02f, eye, target, up, viewDir);
    EXPECT_EQ(s_steps, "sound, environment, shore, visibility, lighting, terrain, props, ground cover, listener, ");
    s_steps.clear();
    // The default environment's water, drawn without a reflection on a
    // device that reports no capabilities, has no pass to draw.
    MapRenderReflection(0.02f, 0, nullptr);
    EXPECT_EQ(s_steps, "");
    // The view takes in the map's edges: lines of sight that leave the
    // ground still falling would meet the water beyond, which shows after
    // the sky, with the shores, and asks for a clear in the fog colour (the
    // default red 96, green 128, blue 128).
    TArray<HGrModel> models;
    bool clear = false;
    uint32_t color = 0;
    EXPECT_TRUE(MapRender(0.02f, &models, nullptr, &clear, &color));
    EXPECT_TRUE(clear);
    EXPECT_EQ(color, 0xFF608080u);
    EXPECT_EQ(s_steps, "props, ground cover, overlays, terrain, shore, occluders, sky, water, ");
    EXPECT_EQ(MapGet()->frame, 2u);
    MapDestroy();
}

struct ListenerCase {
    float eye[3], target[3];
    bool cinematic;
    float listener[3];
};

TEST_F(MapObject, ListenerNearTheTarget) {
    const ListenerCase cases[] = {
        {{0, 0, 0}, {100, 0, 0}, false, {0, 0, 0}},
        {{0, 0, 0}, {1000, 0, 0}, false, {640, 0, 0}},
        {{0, 0, -1000}, {0, 0, 0}, false, {0, 0, -360}},
        {{0, 0, 0}, {1000, 0, 0}, true, {0, 0, 0}},
        {{0, 0, 0}, {360, 0, 0}, false, {0, 0, 0}},
    };
    for (const ListenerCase& c : cases) {
        float listener[3];
        MapListenerPosition(c.eye, c.target, c.cinematic, listener);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_NEAR(listener[i], c.listener[i], 1e-3f) << c.target[0] << " " << i;
    }
}

TEST_F(MapObject, Preferences) {
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTIONS), 2u);
    MapPrefSet(MAP_PREF_REFLECTIONS, 3);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTIONS), 3u);
    MapPrefSet(MAP_PREF_REFLECTIONS, 2);
    const unsigned quality = MapPrefGet(MAP_PREF_TEX_QUALITY);
    MapPrefSet(MAP_PREF_TEX_QUALITY, 1);
    EXPECT_EQ(MapPrefGet(MAP_PREF_TEX_QUALITY), 1u);
    MapPrefSet(MAP_PREF_TEX_QUALITY, quality);
    // Without a map; twice the same value moves nothing twice.
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 1);
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 1);
    EXPECT_TRUE(ModelInReflectionPass());
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 0);
    EXPECT_FALSE(ModelInReflectionPass());  // one move up, one down
    MapPrefSet(MAP_PREF_HIGH_DETAIL, 0);
    MapCinematicEnd();  // copes with no map
    MapApplyTerrainPrefs();
}

TEST_F(MapObject, ElementSizes) {
    ASSERT_TRUE(MapLoad(L"(null)", nullptr, nullptr));
    float size[2];
    MapGetElementSize(size, 0);
    EXPECT_EQ(size[0], 3072.0f);
    MapGetElementSize(size, 1);
    EXPECT_EQ(size[1], 96.0f);
    MapSetId(77);
    EXPECT_EQ(MapGetId(), 77u);
    MapDestroy();
}

}  // namespace
