// The skill icon control's tables: the frame cell and colour of each skill
// type, the key labels' images, which overlays show beside which, the
// recharge clock's sweep and the icon cache's references and trim; and the
// control's messages making and removing its overlay children.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/const/tests/consttest.h"
#include "qm/ui/game/controls/gmclock.h"
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

// Skills by type, flags and profession; the rest of each record at its none values.
struct Row {
    // Skill ids run from 1, because 0 stands for no skill and is tested apart.
    SkillId skill;
    uint32_t type, flags, profession;
};
// Rows of one type come in pairs, flags 0 and then flags 4, so two neighbours differ by the flag
// alone: skills 1 and 2 are both type 4 and differ by one frame cell. Skills 5 and 6 repeat the
// type 6 of skills 3 and 4 with profession 10, which gives them cells and a colour of their own.
const Row ROWS[] = {{1, 4, 0, 0},  {2, 4, 4, 0},  {3, 6, 0, 0}, {4, 6, 4, 0},  {5, 6, 0, 10},
                    {6, 6, 4, 10}, {7, 8, 0, 0},  {8, 8, 4, 0}, {9, 14, 0, 0}, {10, 14, 4, 0}};

// Makes raw records from ROWS and hands them to the loader in one call. The tables it fills are
// shared by the whole process, so a test that loads them has to reset them as well.
bool LoadSkills() {
    std::vector<SkillRecordRow> rows;
    for (const Row& r : ROWS) {
        SkillRecordRow row(r.skill);
        row.Word(12) = r.type;
        row.Word(16) = r.flags;
        // Three bytes share this word: the profession lowest, then 51 for no attribute, then 48
        // for no title. For profession 10 this gives 0x30330A. The shifts bind tighter than the
        // ors, so no parentheses are needed.
        row.Word(40) = r.profession | 51u << 8 | 48u << 16;
        rows.push_back(row);
    }
    return LoadSkillRows(rows);
}

class GmCtlSkillImage : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs its checks against an
    // unfilled table.
    void SetUp() override { ASSERT_TRUE(LoadSkills()); }
    // Clears the shared tables, so that the next test does not find these ten skills.
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

// Without the type frame style only the flag counts: cell 8 for flags 0 and cell 9 for flags 4.
// With the style the type chooses a pair of cells and the flag one of the pair, so type 4 gives 4
// or 5 and type 14 gives 6 or 7.
TEST_F(GmCtlSkillImage, EachTypeHasItsFrameCellAndColour) {
    const unsigned TYPED = GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME;
    struct Case {
        SkillId skill;
        unsigned plainCell, typedCell;
        uint32_t typedColour;
    };
    // Skill 0 keeps cell 8 and plain white under both styles, since it has no record to take a
    // type from.
    const Case cases[] = {
        {0, 8, 8, 0xFFFFFFFF},  {1, 8, 4, 0xFFE93DB5},  {2, 9, 5, 0xFFE93DB5},  {3, 8, 2, 0xFFA8D438},
        {4, 9, 3, 0xFFA8D438},  {5, 8, 10, 0xFFBE9F49}, {6, 9, 11, 0xFFBE9F49}, {7, 8, 0, 0xFFDFB13E},
        {8, 9, 1, 0xFFDFB13E},  {9, 8, 6, 0xFF4E9C49},  {10, 9, 7, 0xFF4E9C49},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GmCtlSkillImageFrameCell(c.skill, 0), c.plainCell) << c.skill;
        EXPECT_EQ(GmCtlSkillImageFrameCell(c.skill, TYPED), c.typedCell) << c.skill;
        EXPECT_EQ(GmCtlSkillImageTypeColour(c.skill, TYPED), c.typedColour) << c.skill;
        // Without the style the real skills here share one grey, whatever their type; only skill 0
        // stays white.
        EXPECT_EQ(GmCtlSkillImageTypeColour(c.skill, 0), c.skill ? 0xFFC3C1BBu : 0xFFFFFFFFu) << c.skill;
    }
}

TEST(GmCtlSkillImageKeys, TheDigitsAndTheFunctionKeysHaveLabels) {
    const unsigned NONE = GM_SKILL_KEY_IMAGE_NONE;
    // Pairs of key code and label image, taken at the ends of the ranges. 49 to 57 and 96 to 104
    // both give images 0 to 8, 48 and 95 both give 9, and 32 to 43 run from 10 to 21. The codes
    // just outside, 31, 44, 58 and 105, must give no image, which catches a range that is one too
    // long.
    const unsigned cases[][2] = {{49, 0}, {57, 8}, {96, 0}, {104, 8}, {48, 9},  {95, 9},  {32, 10},
                                 {43, 21}, {58, NONE}, {44, NONE}, {31, NONE}, {105, NONE}, {117, NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(GmCtlSkillImageKeyImage(c[0]), c[1]) << c[0];
}

TEST(GmCtlSkillImageOverlays, TheVeilAndTheClockHideWhatLiesBelowThem) {
    struct Case {
        GmCtlSkillOverlays present;
        GmCtlSkillOverlaysShown shown;
    };
    // The six inputs are, in order, the veil, the clock, pending, the fill, a failed requirement
    // and the ready setting. The four results are the clock, pending, the fill and the glow.
    // Compare the second and fourth rows: pending hides the fill only where pending itself shows,
    // so once the clock hides pending the fill is back beside the clock.
    const Case cases[] = {
        {{false, false, false, false, false, true}, {false, false, false, true}},   // nothing else: ready
        {{false, true, true, true, false, true}, {true, false, true, false}},      // the fill beside the clock
        {{true, true, true, true, false, true}, {false, false, false, false}},     // the veil over all
        {{false, false, true, true, false, true}, {false, true, false, false}},     // pending hides the fill
        {{false, false, false, true, false, true}, {false, false, true, false}},   // the fill hides the glow
        {{false, false, false, false, true, true}, {false, false, false, false}},  // a failed requirement
        {{false, false, false, false, false, false}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const GmCtlSkillOverlaysShown s = GmCtlSkillImageOverlays(c.present);
        EXPECT_EQ(s.recharge, c.shown.recharge);
        EXPECT_EQ(s.pending, c.shown.pending);
        EXPECT_EQ(s.adrenaline, c.shown.adrenaline);
        EXPECT_EQ(s.ready, c.shown.ready);
    }
}

// The covered fan of a clock over the unit square: how many triangles, and
// the border point where the uncovered part ends (clockwise from the top).
TEST(GmClockSweep, TheCoveredFanShrinksClockwiseFromTheTop) {
    // Left, bottom, right and top of the square. Here y grows upwards, so the top centre, where
    // the sweep starts, is (0.5, 1).
    const float unit[4] = {0, 0, 1, 1};
    struct Case {
        float elapsed;
        unsigned triangles;
        GmClockPoint edge;
    };
    // The total is 4 s, so 1 s is a quarter turn. At 0 the border from the top centre back to
    // itself is cut by four corners, which makes 5 triangles; each corner passed takes one away,
    // and at 0.5 the edge stands exactly on the first corner, leaving 4. At 0.25 the angle is
    // pi/8, so the edge lies half a side times its tangent right of centre, at about x 0.707. At
    // 3.9 it is pi/20 short of a full turn, at about x 0.421.
    const Case cases[] = {
        {0, 5, {0.5f, 1}},     {0.25f, 5, {0.5f + 0.5f * std::tan(3.14159265f / 8), 1}},
        {0.5f, 4, {1, 1}},     {1, 4, {1, 0.5f}},  {2, 3, {0.5f, 0}},  {3, 2, {0, 0.5f}},
        {3.5f, 1, {0, 1}},     {3.9f, 1, {0.5f - 0.5f * std::tan(3.14159265f / 20), 1}},
    };
    for (const Case& c : cases) {
        GmClockPoint fan[GM_CLOCK_TRIANGLES_MAX][3];
        // This must be an assertion that ends the test, because the checks below index the fan by
        // the expected count and would otherwise read points that were not written.
        ASSERT_EQ(GmClockFan(c.elapsed, 4, unit, fan), c.triangles) << c.elapsed;
        // The second point of the first triangle is the moving edge. It gets a tolerance because
        // it comes from a tangent, while the fixed points below are compared exactly.
        EXPECT_NEAR(fan[0][1].x, c.edge.x, 1e-4f) << c.elapsed;
        EXPECT_NEAR(fan[0][1].y, c.edge.y, 1e-4f) << c.elapsed;
        // Every triangle from the centre; the fan closes at the top centre.
        for (unsigned t = 0; t < c.triangles; ++t) {
            EXPECT_EQ(fan[t][0].x, 0.5f);
            EXPECT_EQ(fan[t][0].y, 0.5f);
            if (t) {
                // Neighbouring triangles share a border point, so the fan has no gap between them.
                EXPECT_EQ(fan[t][1].x, fan[t - 1][2].x);
            }
        }
        EXPECT_EQ(fan[c.triangles - 1][2].x, 0.5f);
        EXPECT_EQ(fan[c.triangles - 1][2].y, 1);
    }
    GmClockPoint fan[GM_CLOCK_TRIANGLES_MAX][3];
    // With elapsed equal to the total there is nothing left to draw, not a fan of triangles
    // without area.
    EXPECT_EQ(GmClockFan(4, 4, unit, fan), 0u) << "a full turn covers nothing";
}

// Set takes the elapsed time first and the total second. Advance returns true while time is left:
// 1 + 2 is 3 of 4, so the clock still runs, and 3 + 2 would be 5, which is held at 4 and reported
// as out.
TEST(GmClockSweep, AClockRunsToItsTotalAndSaysWhenItIsOut) {
    GmClock clock(0);
    clock.Set(1, 4);
    EXPECT_TRUE(clock.Advance(2));
    EXPECT_EQ(clock.Elapsed(), 3);
    EXPECT_FALSE(clock.Advance(2));
    EXPECT_EQ(clock.Elapsed(), 4) << "not past its total";
    // An elapsed time past the total is a caller's mistake and is asserted, not clamped as in
    // Advance. The death test runs the call in a child process, so this process goes on.
    EXPECT_DEATH(clock.Set(5, 4), "elapsedSeconds <= seconds");
}

// Trimming to 100 with 150 records, 60 of them referenced: the 50 oldest of
// the unreferenced go; referenced records stay whatever their age.
TEST(GmCtlTextureCache, ATrimFreesOnlyUnreferencedTexturesOldestFirst) {
    CGmCtlTextureCache cache;
    // Remainders 0 and 1 pick two ids of each five, 1, 5, 6, 10, 11 and so on, which makes 60
    // referenced records and 90 preloaded ones. Going through the ids in order makes the lowest id
    // the oldest use. A null out pointer counts the reference without asking for a handle.
    for (uint32_t id = 1; id <= 150; ++id)
        if (id % 5 < 2)
            cache.AddRef(id, nullptr);
        else
            cache.Preload(id);
    ASSERT_EQ(cache.Count(), 150u);
    // Trim's argument is the number of records to keep, not the number to free.
    cache.Trim(100);
    EXPECT_EQ(cache.Count(), 100u);
    unsigned unreferenced = 0;
    // References and Holds are const lookups, so checking does not change the order of use.
    for (uint32_t id = 1; id <= 150; ++id) {
        if (id % 5 < 2) {
            EXPECT_EQ(cache.References(id), 1u) << id;
            EXPECT_TRUE(cache.Holds(id)) << id;
        } else {
            // Counts the unreferenced ids as they pass; the first 50 must be gone and the rest
            // held. There are three in each five, so 48 are reached at id 79, the 50th is id 83,
            // and id 84 is the first that stays. The increment is sound here because EXPECT_EQ
            // evaluates its arguments once.
            EXPECT_EQ(cache.Holds(id), ++unreferenced > 50) << id << ": the 50 oldest go";
        }
    }
    // The references have to be given back before the cache goes out of scope, since its
    // destructor calls Destroy, which asserts that no record is still referenced.
    for (uint32_t id = 1; id <= 150; ++id)
        if (id % 5 < 2)
            cache.Release(id);
    EXPECT_DEATH(cache.Release(1), "m_referenceCount");
}

// The count tested here is that of the cache's users, not of single textures. Two users need two
// releases: the first leaves the cache and its records alone, the second takes the cache away, and
// a third has nothing to release and dies.
TEST(GmCtlTextureCache, TheControlsShareOneCacheWhileReferenced) {
    SkillImageCacheAddRef();
    SkillImageCacheAddRef();
    ASSERT_TRUE(SkillImageCache());
    // Id 7 comes twice and must share one record, so three ids make a count of 2.
    const uint32_t ids[] = {7, 8, 7};
    SkillImagePreloadIcons(3, ids);
    EXPECT_EQ(SkillImageCacheCount(), 2u);
    SkillImageCacheRelease();
    EXPECT_EQ(SkillImageCacheCount(), 2u);
    SkillImageCacheRelease();
    EXPECT_FALSE(SkillImageCache());
    EXPECT_DEATH(SkillImageCacheRelease(), "");
}

// The control in a frame tree: its messages make and remove the overlays.
class GmCtlSkillImageFrame : public GmCtlSkillImage {
protected:
    // The base fixture loads the skills first, so the table is filled before the control exists.
    void SetUp() override {
        GmCtlSkillImage::SetUp();
        FrameCoreStart(640, 480);
        m_control = FrameCreate(0, 0x80, 1, GmCtlSkillImageProc, 0);
        ASSERT_TRUE(m_control);
    }
    // Undone in the reverse order of SetUp: the frames stop while the skill table is still loaded.
    void TearDown() override {
        FrameCoreStop();
        GmCtlSkillImage::TearDown();
    }
    // The message parameter is not const, so the cast lets tests pass const structures by address.
    void Send(unsigned msg, const void* p1) { FrameSendMsg(m_control, msg, const_cast<void*>(p1), nullptr); }
    // Here the parameter carries the number itself in place of an address, which is how the plain
    // setters are sent.
    void SendValue(unsigned msg, uintptr_t value) { FrameSendMsg(m_control, msg, (void*)value, nullptr); }
    bool Has(unsigned code) { return FrameGetChild(m_control, code) != 0; }
    // An overlay can exist and yet be hidden by a higher one. Has asks for the child frame alone,
    // while Shown also asks whether it is visible and is false for a child that was not made.
    bool Shown(unsigned code) { return Has(code) && FrameIsShown(FrameGetChild(m_control, code)); }
    FrameId m_control = 0;
};

TEST_F(GmCtlSkillImageFrame, TheRechargeAndTheAdrenalineComeAndGo) {
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 3);
    // The first number is what is left of the second, so 0 of 4 is a finished recharge. It removes
    // the clock just as a null parameter does.
    const GmCtlSkillImageTime running = {2, 4}, done = {0, 4};
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &running);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_RECHARGE));
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &done);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_RECHARGE));
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &running);
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, nullptr);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_RECHARGE));

    // Adrenaline counts the other way from the recharge: 10 of 10 is complete and needs no fill,
    // and 5 of 10 still shows one.
    const GmCtlSkillImageAdrenaline half = {5, 10}, full = {10, 10};
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, &half);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_ADRENALINE));
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, &full);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_ADRENALINE));
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, &half);
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, nullptr);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_ADRENALINE));
}

// Raises the overlays one by one and then ends them again. The glow must return only after the
// veil, pending and the recharge have gone, and it must go when the ready setting is switched off.
TEST_F(GmCtlSkillImageFrame, TheReadyGlowStandsOnlyWhileNothingElseShows) {
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 3);
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED, 1);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_READY));
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_PENDING, 1);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_READY));
    const GmCtlSkillImageTime running = {2, 4};
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &running);
    // The checks from here use Shown, because an overlay covered by a higher one need not be
    // destroyed.
    EXPECT_TRUE(Shown(GM_SKILL_OVERLAY_RECHARGE));
    EXPECT_FALSE(Shown(GM_SKILL_OVERLAY_PENDING)) << "the clock hides the pending animation";
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED, 1);
    EXPECT_FALSE(Shown(GM_SKILL_OVERLAY_RECHARGE)) << "the veil hides the clock";
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED, 0);
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_PENDING, 0);
    Send(GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, nullptr);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_READY));
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED, 0);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_READY));
}

TEST_F(GmCtlSkillImageFrame, TheKeyLabelComesAndGoesAndOurOwnMisuseIsAsserted) {
    // Key 49 maps to image 0, so this also proves that image 0 counts as a label and is not taken
    // for none.
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_KEY, 49);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_KEY));
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_KEY, GM_CTL_SKILL_IMAGE_KEY_NONE);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_KEY));
    // A key can be valid without a label image, but 118 is refused outright. The empty pattern
    // accepts whatever message the process dies with.
    EXPECT_DEATH(SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_KEY, 118), "");
    // SKILLS is one past the last valid id, the smallest value that must be refused.
    EXPECT_DEATH(SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, SKILLS), "skillId < SKILLS");
}

// The decay blinks through its last 4 s, faster as it runs out, and hides
// the fill at its end: a 2 s timer from its start, a 25 s one at 4 s left.
TEST(GmSkillAdrenaline, TheFillBlinksThroughItsLastSecondsAndHidesAtTheEnd) {
    struct Case {
        float seconds;
        float firstBlinkAfter;  // ticks of 1/100 s until the first change
    };
    // A 2 s timer starts inside the last 4 s, so it changes on the very first step, at 0.01. A 25
    // s timer stays still until 25 - 4 = 21 and changes one step later, at 21.01.
    for (const Case& c : {Case{2, 0.01f}, Case{25, 21.01f}}) {
        GmSkillAdrenalineDecay d;
        d.Start(c.seconds);
        EXPECT_FALSE(d.hidden);
        float elapsed = 0, first = -1;
        unsigned changes = 0;
        std::vector<float> gaps;
        float last = 0;
        // Runs one second past the end, so that rounding in the summed steps cannot cut off the
        // last change.
        while (elapsed < c.seconds + 1) {
            elapsed += 0.01f;
            if (d.Step(0.01f)) {
                // The first change has none before it and so makes no gap; there is always one gap
                // fewer than there are changes.
                if (first < 0)
                    first = elapsed;
                else
                    gaps.push_back(elapsed - last);
                last = elapsed;
                ++changes;
            }
        }
        EXPECT_NEAR(first, c.firstBlinkAfter, 0.015f) << c.seconds;
        EXPECT_TRUE(d.hidden) << "hidden at the end";
        EXPECT_GT(changes, 12u);
        // Slower blinks first, then faster, never faster than 1/16 s; the
        // last change is the end's, which hides the fill.
        ASSERT_GE(gaps.size(), 4u);
        // The last gap ends with the final hiding and may have any length, so the last true blink
        // is the one before it. The assertion above on the number of gaps keeps this index in
        // range.
        EXPECT_GT(gaps.front(), gaps[gaps.size() - 2] - 1e-3f);
        // Leaves out that final gap as well. Time is sampled in steps of 0.01, so a gap of 0.0625
        // can be measured up to one step short, which the 0.011 allows for.
        for (size_t i = 0; i + 1 < gaps.size(); ++i)
            EXPECT_GE(gaps[i], 1.0f / 16 - 0.011f) << i;
        EXPECT_FALSE(d.Step(1)) << "no more changes until a new timer";
    }
    // A decay that was not started must report no change, however long the step.
    GmSkillAdrenalineDecay none;
    EXPECT_FALSE(none.Step(1)) << "without a timer the fill stays";
}

// The requirement badges' values from a skill's record and what is known of
// the agent, its target and its weapon.
TEST(GmCtlSkillImageRequirements, TheBadgesNameWhatIsSetUpAndWhatIsNotMet) {
    const unsigned N = GM_SKILL_COMBO_NONE, W = GM_SKILL_WEAPON_NONE;
    struct Case {
        const char* what;
        uint32_t type, comboProvided, comboRequired, weaponBits;
        GmCtlSkillFacts facts;
        // With this off, a missing weapon gets no badge and nothing counts as failed. The combo
        // link is then named whether the target meets it or not.
        bool warn;
        GmCtlSkillRequirements want;
    };
    // A player holding a hammer (item type 27, weapon bit 0x80), a foe (state 3) targeted.
    const GmCtlSkillFacts hammer = {true, true, false, false, 0, 0, 0, true, 27};
    // The sets differ in few places, so a changed result points to its cause. Observing turns on
    // the third flag; the hero turns off the second, being the controlled character, and the
    // eighth, having known equipment. The sets with a target turn on the fourth and then give its
    // state, whether it is knocked down and its condition flags.
    const GmCtlSkillFacts bare = {true, true, false, false, 0, 0, 0, true, 46};
    const GmCtlSkillFacts observing = {true, true, true, false, 0, 0, 0, true, 46};
    const GmCtlSkillFacts hero = {true, false, false, false, 0, 0, 0, false, 46};
    const GmCtlSkillFacts foeKnocked = {true, true, false, true, 3, 1, 0, true, 27};
    const GmCtlSkillFacts foeBleeding = {true, true, false, true, 3, 0, 0x80, true, 27};
    const GmCtlSkillFacts friendKnocked = {true, true, false, true, 1, 1, 0, true, 27};
    // After the text come type, combo provided, combo required, weapon bits, the facts and the
    // warning switch; the result lists provided, link, weapon and failed. Provided values 1 to 3
    // give images 1, 2 and 0, and only a value of 0 falls back to the type. The masks 0xB9 and
    // 0x46 have badges of their own, so 0xB9 gives 4 although it contains the hammer's 0x80, which
    // alone gives 8.
    const Case cases[] = {
        {"nothing needed, nothing set up", 14, 0, 0, 0, hammer, true, {N, N, W, false}},
        {"the combo byte first", 4, 3, 0, 0, hammer, true, {0, N, W, false}},
        {"byte 1", 14, 1, 0, 0, hammer, true, {1, N, W, false}},
        {"byte 2", 14, 2, 0, 0, hammer, true, {2, N, W, false}},
        {"else by type 4", 4, 0, 0, 0, hammer, true, {4, N, W, false}},
        {"type 6", 6, 0, 0, 0, hammer, true, {3, N, W, false}},
        {"type 25", 25, 0, 0, 0, hammer, true, {5, N, W, false}},
        {"the hammer held", 14, 0, 0, 0x80, hammer, true, {N, N, W, false}},
        {"no hammer", 14, 0, 0, 0x80, bare, true, {N, N, 8, true}},
        {"no hammer, not warned", 14, 0, 0, 0x80, bare, false, {N, N, W, false}},
        {"while observing no weapon fails", 14, 0, 0, 0x80, observing, true, {N, N, W, false}},
        {"a hero's equipment is not kept", 14, 0, 0, 0x80, hero, true, {N, N, W, false}},
        {"all of 0xB9", 14, 0, 0, 0xB9, bare, true, {N, N, 4, true}},
        {"all of 0x46", 14, 0, 0, 0x46, bare, true, {N, N, 5, true}},
        {"the first bit in order", 14, 0, 0, 0x0A, bare, true, {N, N, 1, true}},
        {"a sword for a sword skill", 14, 0, 0, 0x08, {true, true, false, false, 0, 0, 0, true, 32}, true, {N, N, W, false}},
        {"a knocked-down foe met", 14, 0, 2, 0, foeKnocked, true, {N, N, W, false}},
        {"no target: unmet", 14, 0, 2, 0, hammer, true, {N, 1, W, true}},
        {"a friend does not count", 14, 0, 2, 0, friendKnocked, true, {N, 1, W, true}},
        {"not warned, the link stays", 14, 0, 2, 0, foeKnocked, false, {N, 1, W, false}},
        {"bleeding met by flag 0x80", 14, 0, 8, 0, foeBleeding, true, {N, N, W, false}},
        {"two required, one met: the image of the first in order", 14, 0, 0x9, 0, foeBleeding, true, {N, 0, W, true}},
        {"bit 4 before bit 1", 14, 0, 0x5, 0, hammer, true, {N, 2, W, true}},
        {"bit 0x10", 14, 0, 0x10, 0, hammer, true, {N, 4, W, true}},
        {"combos only for the controlled character", 14, 0, 2, 0, hero, true, {N, N, W, false}},
        {"a weapon badge and a combo link both found", 14, 0, 2, 0x80, bare, true, {N, 1, 8, true}},
    };
    for (const Case& c : cases) {
        // Starts from zeros, so a case is decided by the four fields set below and nothing left
        // over.
        ConstSkill record = {};
        record.type = c.type;
        record.comboProvided = (uint8_t)c.comboProvided;
        record.comboRequired = c.comboRequired;
        record.weaponBits = c.weaponBits;
        const GmCtlSkillRequirements r = GmCtlSkillImageRequirements(&record, c.facts, c.warn);
        EXPECT_EQ(r.provided, c.want.provided) << c.what;
        EXPECT_EQ(r.comboLink, c.want.comboLink) << c.what;
        EXPECT_EQ(r.weaponType, c.want.weaponType) << c.what;
        EXPECT_EQ(r.failed, c.want.failed) << c.what;
    }
    // A missing record gives the none values and no failure, so a control without a skill can ask
    // too.
    const GmCtlSkillRequirements none = GmCtlSkillImageRequirements(nullptr, hammer, true);
    EXPECT_EQ(none.provided, N);
    EXPECT_EQ(none.weaponType, W);
    EXPECT_FALSE(none.failed);
}

TEST_F(GmCtlSkillImageFrame, TheBadgesComeWithWhatTheSkillSetsUp) {
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 9);  // type 14: nothing set up
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_BADGES));
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 3);  // type 6: sets up combo 3
    ASSERT_TRUE(Has(GM_SKILL_OVERLAY_BADGES));
    // Starts as true, so the false expected below has to be written by the badges' frame and
    // cannot come from an unanswered message.
    bool failed = true;
    FrameSendMsg(FrameGetChild(m_control, GM_SKILL_OVERLAY_BADGES), 70, nullptr, &failed);
    EXPECT_FALSE(failed);
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED, 1);
    EXPECT_TRUE(Has(GM_SKILL_OVERLAY_READY)) << "a badge that warns of nothing leaves the glow";
    // Setting skill 0 clears what the earlier skill set up, badges included.
    SendValue(GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, 0);
    EXPECT_FALSE(Has(GM_SKILL_OVERLAY_BADGES));
}
