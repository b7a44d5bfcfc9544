// The terrain's screen tests' fixture: a Direct3D 9 device under Wine, a
// terrain drawn by it and read back, and its pictures kept beside the tests
// as PNGs (by ImageMagick, when it is here).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/frame/tests/screenshot.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "tools/hostrun/hostfolder.h"
#include "engine/gr/grxformtest.h"
#include "testpaths.h"

namespace trnscreen {

using namespace ITerrain;

const unsigned WIDTH = 256, HEIGHT = 192;
const uint32_t CLEAR = 0xFFFF00FF;
const unsigned GRID = 64;  // texels a chunk side; a line every two

// Writes the frame as a PNG at a Unix path, through a scratch file in dir.
inline void WritePng(const HostFolder& dir, const std::string& unixPath, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    ASSERT_TRUE(dir.Write("shot.rgba", rgba.data(), rgba.size()));
    const std::string script = "/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" + unixPath + "'";
    EXPECT_TRUE(dir.Run(script));
}

inline void Screenshot(const char name[], const std::vector<uint32_t>& pixels) {
    if (!HostFolder::HaveTool("/usr/bin/convert"))
        return;
    HostFolder dir("trnscreen");
    WritePng(dir, std::string(TRN_SCREEN_DIR) + "/" + name, pixels);
}

class TrnScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TrnBuildTables();
        s_dev = ScreenTestCreateDevice(WIDTH, HEIGHT);
        ASSERT_TRUE(s_dev);
    }
    static void TearDownTestSuite() {
        GrDeviceClose(s_dev);
        s_dev = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        GrDeviceSetDefault(s_dev);
        savedQuality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        GrTransformTestReset();
    }
    void TearDown() override {
        if (terrain)
            TrnDestroy(terrain);
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, savedQuality);
    }
    // The generated terrain with its chunks built and textured for a camera;
    // deps names its texture files.
    void Import(const char name[], const float camera[3], const wchar_t* deps = L"") {
        const trntest::Generated& g = trntest::Generate(name);
        ASSERT_FALSE(g.bloat.empty());
        trntest::Progress progress;
        terrain = TrnImport(trntest::MapRect(g.dimsX, g.dimsY), 0, (unsigned)g.bloat.size(), g.bloat.data(), deps,
                            &progress.progress);
        ASSERT_TRUE(terrain);
        Update(camera);
    }
    void Update(const float camera[3]) {
        UpdateFrame(terrain, camera, camera, 1);
        while (terrain->taskQueue.Count())
            ITerrain::Run(terrain, BUDGET_FLUSH);
        // What the last run made waits for the next one to be installed.
        UpdateFrame(terrain, camera, camera, 1);
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y)
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x)
                if (Chunk* chunk = terrain->chunkMgr.Lookup({x, y}))
                    InstallModel(chunk, terrain);
    }
    // The resident chunks' models.
    void Models() {
        models.clear();
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
                Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                ASSERT_TRUE(chunk && chunk->handles[HANDLE_MODEL]);
                models.push_back(HandleFromRec<HGrModel>(chunk->handles[HANDLE_MODEL]));
            }
        }
    }
    // The generated terrain, its chunks built for a camera, each given a
    // material of grid lines in place of its own and installed.
    void Load(const char name[], const float camera[3]) {
        Import(name, camera);
        ASSERT_FALSE(HasFailure());
        std::vector<uint32_t> texels(GRID * GRID);
        for (unsigned y = 0; y < GRID; ++y)
            for (unsigned x = 0; x < GRID; ++x)
                texels[y * GRID + x] = (x % 2 == 0 || y % 2 == 0) ? 0xFF305020 : 0xFF90C060;
        const void* bits[] = {texels.data()};
        const HGrTexture grid = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {GRID, GRID}, 1, 0);
        ASSERT_TRUE(grid);
        const int op = GR_TEXOP_LOAD;
        const HGrMaterial texture = GrMaterialCreate(1, &grid, &op, nullptr, nullptr, nullptr, 0, GR_SORT_DEFAULT);
        HandleClose(HandleToRec(grid));
        for (unsigned y = 0; y < terrain->chunkDims.y; ++y) {
            for (unsigned x = 0; x < terrain->chunkDims.x; ++x) {
                Chunk* chunk = terrain->chunkMgr.Lookup({x, y});
                ASSERT_TRUE(chunk && chunk->FlagTest(CHUNK_FLAG_BUILT));
                chunk->SetPendingTexture(HandleToRec(texture));
                InstallModel(chunk, terrain);
                ASSERT_TRUE(chunk->handles[HANDLE_MODEL]);
                models.push_back(HandleFromRec<HGrModel>(chunk->handles[HANDLE_MODEL]));
            }
        }
        HandleClose(HandleToRec(texture));
    }
    std::vector<uint32_t> Frame() {
        for (HGrModel model : models)
            GrModelSetCamera(model);
        const uint32_t clear = CLEAR;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
        GrDeviceRender(s_dev, (unsigned)models.size(), models.data(), 0);
        return Dx9TestCapture(s_dev, WIDTH, HEIGHT);
    }
    static HGrDevice s_dev;
    Terrain* terrain = nullptr;
    std::vector<HGrModel> models;
    unsigned savedQuality = 0;
};
inline HGrDevice TrnScreen::s_dev;

}  // namespace trnscreen
