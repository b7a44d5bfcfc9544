// The labels on a driven clock: when the title, the subtitle and the
// fade-out start for the map's name and for labels asked for, the map's
// name label's subtitle by icon kind and where it is shown at all, and one
// label at a time.
#include "qm/ui/tests/uitest.h"

#include "engine/frame/frmdraw.h"
#include "engine/frame/frmdrawi.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmlabel.h"

namespace {

const float STEP = 0.125f;

class GmLabel : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = FrameCreate(0, 0, 6, FrameDefProc, 0);
        FrameSetRect(m_parent, {0, 0}, {800, 600});
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        UiTest::TearDown();
    }
    // Frame time passes in steps: timers and fades.
    static void Pass(float seconds) {
        for (; seconds > 0.001f; seconds -= STEP) {
            FrameTimersAdvance(STEP);
            FrContentTick(STEP);
        }
    }
    FrameId m_parent = 0;
};

struct Timing {
    const char* what;
    float delay, stay;  // asked for
    float title, subtitle, fadeOut;  // seconds at which each starts
};

}  // namespace

// Each line fades in when its timer runs out, the label fades out at its stay.
TEST_F(GmLabel, TheTitleTheSubtitleAndTheFadeOutStartOnTime) {
    const Timing TIMINGS[] = {
        {"the map's name", 3, 6, 3, 4, 9},
        {"asked for with stay 0: 4 s", 0, 0, 0, 1, 4},
        {"asked for with stay 2.6: 3 s", 0, 2.6f, 0, 1, 3},
        {"asked for with stay 5", 0, 5, 0, 1, 5},
    };
    for (const Timing& t : TIMINGS) {
        SCOPED_TRACE(t.what);
        FrameId label;
        if (t.delay) {
            const GmLabelCreate c = {TextEncodeLiteral(L"Meadow"), TextEncodeLiteral(L"Outpost"), 9, 0, t.delay, t.stay, 2};
            label = FrameCreate(m_parent, 0, 0, GmLabelProc, (uintptr_t)&c);
        } else {
            const GmLabelRequest r = {TextEncodeLiteral(L"Title"), TextEncodeLiteral(L"Sub"), 0, t.stay, 0};
            label = GmLabelShow(m_parent, 0, &r);
        }
        ASSERT_TRUE(label);
        const FrameId title = FrameGetChild(label, GMLABEL_CHILD_TITLE), subtitle = FrameGetChild(label, GMLABEL_CHILD_SUBTITLE);
        float seen[3] = {-1, -1, -1};
        for (float now = 0; now < 14 && FrameIsValid(label); now += STEP) {
            if (seen[0] < 0 && FrameGetOpacity(title) > 0)
                seen[0] = now;
            if (seen[1] < 0 && FrameGetOpacity(subtitle) > 0)
                seen[1] = now;
            if (seen[2] < 0 && FrameGetOpacity(label) < 1)
                seen[2] = now;
            Pass(STEP);
        }
        // Seen at the start's step or the one after.
        const float starts[] = {t.title, t.subtitle, t.fadeOut};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_GE(seen[i], starts[i] - 0.01f) << i;
            EXPECT_LE(seen[i], starts[i] + STEP + 0.01f) << i;
        }
        EXPECT_FALSE(FrameIsValid(label)) << "gone after its fade-out";
    }
}

TEST_F(GmLabel, ANewLabelHidesTheOneBefore) {
    const GmLabelRequest r = {TextEncodeLiteral(L"One"), nullptr, 0, 0, 0};
    const FrameId first = GmLabelShow(m_parent, 0, &r);
    Pass(3);
    EXPECT_EQ(FrameGetOpacity(first), 1.0f);
    const FrameId second = GmLabelShow(m_parent, 0, &r);
    Pass(0.5f);
    EXPECT_LT(FrameGetOpacity(first), 1.0f) << "fading over a second";
    Pass(0.75f);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    GmLabelHideAll();
    Pass(1.25f);
    EXPECT_FALSE(FrameIsValid(second));
}

TEST_F(GmLabel, TheMapsNameSubtitleByIconKind) {
    const struct {
        unsigned kind, text;
    } KINDS[] = {{0, 819},   {1, 23682},  {12, 23682}, {15, 23682}, {2, 23681}, {14, 23681}, {5, 31435},
                 {6, 31435}, {7, 818},    {8, 1213},   {9, 820},    {10, 32240}, {11, 31434}, {13, 32241},
                 {18, 71287}, {19, 77605}, {3, 0},     {4, 0},      {16, 0},     {17, 0},     {20, 0}};
    for (const auto& k : KINDS)
        EXPECT_EQ(GmLabelMapSubtitle(k.kind), k.text) << k.kind;
}

TEST_F(GmLabel, WhereTheMapsNameIsShown) {
    const struct {
        unsigned mission, kind, map;
        bool shown;
    } CASES[] = {
        {0, 0, MISSION_MAP_OUTPOST, true},   {0, 0, MISSION_MAP_GAME, false},  {0, 7, MISSION_MAP_GAME, false},
        {0, 2, MISSION_MAP_GAME, true},      {0, 14, MISSION_MAP_GAME, true},  {0, 18, MISSION_MAP_GAME, true},
        {646, 0, MISSION_MAP_OUTPOST, false}, {646, 2, MISSION_MAP_GAME, false}, {MISSION_NONE, 0, MISSION_MAP_OUTPOST, false},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(GmLabelMapWanted(c.mission, c.kind, c.map), c.shown) << c.mission << " " << c.kind << " " << c.map;
}
