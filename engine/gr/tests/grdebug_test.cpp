// Debug render modes: the performance-display switch sent with every change,
// the forced colour clear of modes 2 and 3, and the replacement materials
// read back through the back-end's services down to their texels.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grdebug.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

class DebugModes : public testing::Test {
protected:
    void SetUp() override { m_dev = CreateQuietDevice(); }
    void TearDown() override {
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    // What one mode change and one clear send.
    std::vector<uint8_t> SetAndClear(unsigned mode, unsigned flags) {
        Recorder::Reset();
        GrDeviceSetDebugMode(m_dev, mode);
        const uint32_t color = 0xFF112233;
        GrDeviceClear(m_dev, flags, &color);
        GrDeviceFlush(m_dev);
        return Recorder::Sent(DeviceIndex(m_dev));
    }
    static std::vector<uint8_t> Expected(uint32_t hud, uint32_t flags, uint32_t color) {
        return Bytes().U32(12).U32(DDI_CMD_PERF_HUD).U32(hud).U32(16).U32(DDI_CMD_CLEAR).U32(flags).U32(color);
    }
    HGrDevice m_dev = nullptr;
};

TEST_F(DebugModes, ClearOverrideAndDisplaySwitch) {
    // In mode 2 a depth-only clear also clears the colour target, to the debug colour.
    EXPECT_EQ(SetAndClear(2, GR_CLEAR_DEPTH), Expected(0, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, 0x80));
    EXPECT_EQ(GrDeviceGetDebugMode(m_dev), 2u);
    EXPECT_EQ(SetAndClear(3, GR_CLEAR_STENCIL), Expected(0, GR_CLEAR_TARGET | GR_CLEAR_STENCIL, 0x80));
    // Back to 0: the clear is the caller's again.
    EXPECT_EQ(SetAndClear(0, GR_CLEAR_DEPTH), Expected(0, GR_CLEAR_DEPTH, 0xFF112233));
    EXPECT_EQ(SetAndClear(1, GR_CLEAR_DEPTH), Expected(1, GR_CLEAR_DEPTH, 0xFF112233));
    EXPECT_FALSE(IGrDeviceFromHandle(m_dev)->m_debug);
    EXPECT_EQ(SetAndClear(4, GR_CLEAR_DEPTH), Expected(0, GR_CLEAR_DEPTH, 0xFF112233));
    EXPECT_TRUE(IGrDeviceFromHandle(m_dev)->m_debug);
    EXPECT_EQ(SetAndClear(0, GR_CLEAR_DEPTH), Expected(0, GR_CLEAR_DEPTH, 0xFF112233));
    EXPECT_FALSE(IGrDeviceFromHandle(m_dev)->m_debug);
}

TEST_F(DebugModes, ModeSixIsFatal) {
    EXPECT_DEATH(GrDeviceSetDebugMode(m_dev, GR_DEBUGS), "debugMode < GR_DEBUGS");
}

// The colours (0x00RRGGBB) of an entry's layers, read from the texels.
std::vector<uint32_t> LayerColors(const GrDebugEntry& entry) {
    unsigned count = 0;
    const int* ids = nullptr;
    DdiMaterialGetInfo(entry.m_textureSetId, &count, &ids);
    std::vector<uint32_t> colors;
    for (unsigned i = 0; i < count; ++i) {
        uint32_t texels[16];
        DdiTextureBlt(ids[i], texels, GR_FORMAT_ARGB8888, 16, 0);
        colors.push_back(texels[5] & 0xFFFFFF);
    }
    return colors;
}

TEST_F(DebugModes, ReplacementMaterials) {
    const struct {
        unsigned mode;
        std::vector<std::vector<uint32_t>> colors;  // per entry, per layer
    } CASES[] = {
        {2, {{0x202020}, {0x202020}}},
        {3, {{0x202020, 0x202020}, {0x202020, 0x202020}}},
        {4, {{0xE0E0FF, 0x303040}, {0xE0E0FF, 0x303040}}},
        {5, {{0xE0E0E0}, {0x00A0FF}, {0xFF0000}, {0xFF0000}, {0xE000E0}, {0xE000E0}}},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.mode);
        GrDeviceSetDebugMode(m_dev, c.mode);
        const CGrDebug* debug = IGrDeviceFromHandle(m_dev)->m_debug;
        ASSERT_TRUE(debug);
        ASSERT_EQ(debug->m_entries.Count(), c.colors.size());
        for (unsigned i = 0; i < debug->m_entries.Count(); ++i) {
            const GrDebugEntry& entry = debug->m_entries[i];
            EXPECT_EQ(entry.m_materialFlags & 0x180, i % 2 ? 0x180u : 0x100u) << i;
            // DXT1 keeps 5-6-5 colours: these all survive exactly or to the nearest step.
            const std::vector<uint32_t> colors = LayerColors(entry);
            ASSERT_EQ(colors.size(), c.colors[i].size()) << i;
            for (unsigned layer = 0; layer < colors.size(); ++layer)
                for (unsigned shift : {0, 8, 16})
                    EXPECT_NEAR((int)(colors[layer] >> shift & 0xFF), (int)(c.colors[i][layer] >> shift & 0xFF), 4)
                        << "entry " << i << " layer " << layer;
        }
        // The lookup: the odd entry for material flag 0x80; pairs by flags in mode 5.
        const struct {
            uint32_t shaderFlags, materialFlags;
            unsigned two, six;
        } LOOKUPS[] = {{0, 0, 0, 0}, {0, 0x80, 1, 1}, {0x4000000, 0, 0, 2}, {0x4000000, 0x80, 1, 3},
                       {0, 0x20000, 0, 4}, {0x4000000, 0x40080, 1, 5}};
        for (const auto& l : LOOKUPS) {
            int shaderId = -5, textureSetId = -5;
            uint32_t shaderFlags = l.shaderFlags, materialFlags = l.materialFlags;
            IGrDebugReplace(debug, &shaderId, &shaderFlags, &textureSetId, &materialFlags);
            const GrDebugEntry& want = debug->m_entries[c.mode == 5 ? l.six : l.two];
            EXPECT_EQ(shaderId, want.m_shaderId);
            EXPECT_EQ(textureSetId, want.m_textureSetId);
            EXPECT_EQ(shaderFlags, want.m_shaderFlags);
            EXPECT_EQ(materialFlags, want.m_materialFlags);
        }
    }
    GrDeviceSetDebugMode(m_dev, 0);
}

}  // namespace
