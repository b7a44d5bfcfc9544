// Decals on real map overlays over a driven clock: shown and faded in by
// their class, faded out and removed at their ends, the last of the list
// taking a removed one's place and stepped in the same pass.
#include "engine/map/mapint.h"
#include "engine/map/mapoverlayint.h"
#include "qm/agentview/avdecal.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

class AvDecal : public AvTest {
protected:
    void TearDown() override {
        HandleCloseSafe(HandleToRec(m_texture));
        AvTest::TearDown();
    }
    HMapOverlay Overlay() {
        if (!m_texture)
            m_texture = GrTextureCreateSolid(0xFF808080);
        HMapOverlay overlay = MapOverlayCreateRadius(50, 1, &m_texture, nullptr);
        const float none[2] = {0, 1};
        MapOverlaySetPlacement(overlay, {100, 100, 0, nullptr}, none);
        return overlay;
    }
    // Steps of a tenth of a second up to the age.
    void RunTo(float age) {
        for (; m_age + 0.05f < age; m_age += 0.1f)
            AvDecalUpdate(0.1f);
    }
    static unsigned LiveOverlays() {
        unsigned n = 0;
        for (MapOverlay* o = MapGet()->overlays.m_list.Head(); o; o = MapGet()->overlays.m_list.Next(o))
            ++n;
        return n;
    }
    HGrTexture m_texture = nullptr;
    float m_age = 0;
};

struct Seen {
    bool hidden;
    unsigned alpha;
};

Seen Look(HMapOverlay overlay) {
    const MapOverlay* o = MapOverlayFromHandle(overlay);
    return {(o->m_flags & MAP_OVERLAY_HIDDEN) != 0, o->m_color >> 24};
}

// Class 1: whole at once (alpha 0x80), fading from 20 s, gone after 30 s.
// Class 0: fading in over the first second to 0xFF, out from 160 s to 180 s.
TEST_F(AvDecal, ClassesShowFadeAndEnd) {
    const HMapOverlay quick = Overlay(), slow = Overlay();
    AvDecalAdd(quick, 1);
    AvDecalAdd(slow, 0);
    EXPECT_TRUE(Look(quick).hidden);
    RunTo(0.1f);
    EXPECT_FALSE(Look(quick).hidden);
    EXPECT_EQ(Look(quick).alpha, 0x80u);
    RunTo(0.3f);
    EXPECT_NEAR(Look(slow).alpha, 0.3 * 255, 1);
    RunTo(1.5f);
    EXPECT_EQ(Look(slow).alpha, 0xFFu);
    RunTo(25);
    EXPECT_NEAR(Look(quick).alpha, 0x40, 1);
    EXPECT_EQ(AvDecalCount(), 2u);
    RunTo(30.1f);
    EXPECT_EQ(AvDecalCount(), 1u);
    EXPECT_EQ(LiveOverlays(), 1u);  // its overlay closed
    RunTo(170);
    EXPECT_NEAR(Look(slow).alpha, 0.5 * 255, 1);
    RunTo(180.1f);
    EXPECT_EQ(AvDecalCount(), 0u);
    EXPECT_EQ(LiveOverlays(), 0u);
}

// Two decals ending together, first and last of the list: the last moves
// into the first's place and ends in the same pass.
TEST_F(AvDecal, TheMovedDecalIsSteppedInTheSamePass) {
    AvDecalAdd(Overlay(), 1);
    AvDecalAdd(Overlay(), 0);
    AvDecalAdd(Overlay(), 1);
    RunTo(30.1f);
    EXPECT_EQ(AvDecalCount(), 1u);
    EXPECT_EQ(LiveOverlays(), 1u);
    AvDecalDestroy();  // closes the rest
    EXPECT_EQ(LiveOverlays(), 0u);
    AvDecalInit();
}

}  // namespace
