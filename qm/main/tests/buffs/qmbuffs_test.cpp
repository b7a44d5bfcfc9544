// The effects monitors and the attributes window in the program against the
// stand-ins: the stand-in game server gives the player buffs of three skills
// (one of them twice), the mission effect's buff with its counters at 3 and
// 2, a morale of 110 and a counter, and one it maintains on the standing
// figure; the HUD's effects monitor under the compass shows the mission
// effect icon (its bar three fifths full), the morale and counter icons and
// one icon per skill, from the right edge in the sort groups' order, and the
// maintained one stands at the lower
// right; a double click on it asks the server to drop it, whose answer takes
// it away. The attributes window ('H') shows the experience the server told
// as a quarter-full bar, its factions page and its account page, and opens
// again on the page it was closed on.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The game view's form puts the effects 360 x 52 at 10 from the right of the
// 1280 x 1024 window and 205 from its top, the maintained ones 200 x 52 at 10
// from the right and 38 from the bottom; icons of 52 from the right edge.
const unsigned ICON = 52, EFFECTS_RIGHT = 1270, EFFECTS_TOP = 205, UPKEEP_TOP = 934;
// The content's icon colours, after the morale and counter: skill 3 (type 8, the first group), skill 1
// (type 4), skill 2 (type 6); the maintained skill 4.
const uint32_t EFFECT_ICONS[] = {0xDCBE32, 0xC83C28, 0x3C78D2};
const uint32_t UPKEEP_ICON = 0x46AA50;

unsigned Left(unsigned place) {
    return EFFECTS_RIGHT - (place + 1) * ICON;
}
// The mission effect (finished, as the stand-in's mission cannot be
// completed: on brown), the morale (110: a bonus, on green) and the counter
// (on grey) come first, then the skills.
const unsigned MORALE_PLACE = 1, FIRST_SKILL_PLACE = 3;
bool Greenish(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return g > r + 25 && g > b + 25;
}
bool Brownish(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > g + 20 && g > b + 10;
}
bool Gold(uint32_t c) {
    const int r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 170 && g > 130 && b < 80;
}
// The mission effect's bar along the icon's foot: the columns from its left
// end to the last gold one, out of the bar's 0.85 of the icon.
float MissionBarFill(const WindowShot& shot) {
    const unsigned x0 = Left(0), bar = ICON * 85 / 100;
    unsigned last = 0, first = ICON;
    for (unsigned y = EFFECTS_TOP + ICON - 8; y < EFFECTS_TOP + ICON; ++y)
        for (unsigned x = 0; x < ICON; ++x)
            if (Gold(shot.Pixel(x0 + x, y))) {
                first = x < first ? x : first;
                last = x > last ? x : last;
            }
    return first < last ? (float)(last - first + 1) / (float)bar : 0;
}
bool EffectsShown(const WindowShot& shot) {
    if (!shot.width || !Brownish(shot.Pixel(Left(0) + 4, EFFECTS_TOP + 4)) ||
        !Greenish(shot.Pixel(Left(MORALE_PLACE) + 4, EFFECTS_TOP + 4)))
        return false;
    const float fill = MissionBarFill(shot);
    if (fill < 0.5f || fill > 0.7f)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        if (!IconColour(shot.Pixel(Left(FIRST_SKILL_PLACE + i) + 12, EFFECTS_TOP + 12), EFFECT_ICONS[i]))
            return false;
    // Nothing after them: one icon for the skill given twice.
    return !IconColour(shot.Pixel(Left(FIRST_SKILL_PLACE + 3) + 12, EFFECTS_TOP + 12), EFFECT_ICONS[1]);
}
bool UpkeepShown(const WindowShot& shot) {
    return shot.width && IconColour(shot.Pixel(Left(0) + 12, UPKEEP_TOP + 12), UPKEEP_ICON);
}

using QmBuffs = QmProgramTest;

}  // namespace

TEST_F(QmBuffs, TheMonitorsShowTheBuffsAndADoubleClickDropsAMaintainedOne) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BuffWorld();
    ASSERT_TRUE(WaitStep("world: buffs")) << m_run.Log();

    const WindowShot shown = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return EffectsShown(shot) && UpkeepShown(shot) ? std::optional(true) : std::nullopt;
    });
    if (!shown.width)
        QmSave(QmCapture(m_window), "build/buffs-1-effects-failed.png");
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/buffs/buffs-1-effects.png", true);

    // The maintained buff's tip: its lines open beside the icon, light text
    // where the world showed.
    m_player->Move((float)Left(0) + 26, (float)UPKEEP_TOP + 26);
    const WindowShot tip = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        unsigned text = 0;
        for (unsigned y = UPKEEP_TOP - 120; y < UPKEEP_TOP; ++y)
            for (unsigned x = 900; x < EFFECTS_RIGHT; ++x)
                text += (shot.Pixel(x, y) & 255) > 200 && (shown.Pixel(x, y) & 255) < 190;
        return text > 60 ? std::optional(true) : std::nullopt;
    });
    if (!tip.width)
        QmSave(QmCapture(m_window), "build/buffs-2-tip-failed.png");
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/buffs/buffs-2-tip.png", true);

    m_player->DoubleClick((float)Left(0) + 26, (float)UPKEEP_TOP + 26);
    ASSERT_TRUE(WaitStep("world: drop buff 201")) << m_run.Log();
    m_player->Move(640, 500);
    const WindowShot dropped = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return EffectsShown(shot) && !UpkeepShown(shot) ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(dropped.width) << m_run.Log();
}

namespace {

// The experience bar's fill: the share of the bar's row that is its violet,
// along the row where the most of it shows; 0 without one.
float ExperienceFill(const WindowShot& shot) {
    if (!shot.width)
        return 0;
    unsigned best = 0, bestY = 0;
    for (unsigned y = 600; y < 1000; y += 2) {
        unsigned n = 0;
        for (unsigned x = 0; x < shot.width; x += 2) {
            const uint32_t c = shot.Pixel(x, y);
            n += (c >> 16 & 255) > 120 && (c & 255) > 180 && (c >> 8 & 255) < 110;
        }
        if (n > best)
            best = n, bestY = y;
    }
    if (!best)
        return 0;
    // The bar's ends: its dark track, from the first violet pixel to the last non-background one.
    unsigned first = shot.width, last = 0;
    for (unsigned x = 0; x < shot.width; ++x) {
        const uint32_t c = shot.Pixel(x, bestY);
        const bool violet = (c >> 16 & 255) > 120 && (c & 255) > 180 && (c >> 8 & 255) < 110;
        if (violet && x < first)
            first = x;
        if ((violet || ((c & 255) < 60 && (c >> 16 & 255) < 40)) && x > last)
            last = x;
    }
    unsigned violet = 0;
    for (unsigned x = first; x <= last && first < last; ++x) {
        const uint32_t c = shot.Pixel(x, bestY);
        violet += (c >> 16 & 255) > 120 && (c & 255) > 180 && (c >> 8 & 255) < 110;
    }
    return first < last ? (float)violet / (float)(last - first + 1) : 0;
}

// The page control's tabs, as the window stands along the bottom: the account tab.
const float ACCOUNT_TAB[2] = {167, 815};

}  // namespace

TEST_F(QmBuffs, TheAttributesWindowShowsTheExperienceAndItsPages) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->BuffWorld();
    ASSERT_TRUE(WaitStep("world: buffs")) << m_run.Log();
    // The first opening in a run is on the factions page.
    m_player->Key('H');
    ASSERT_TRUE(m_run.WaitLog("Attributes: opened, page 1", QM_STEP_MS)) << m_run.Log();
    // 1500 experience in the step 1000..3000: a quarter of the bar.
    const WindowShot factions = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        const float fill = ExperienceFill(shot);
        return fill > 0.22f && fill < 0.28f ? std::optional(true) : std::nullopt;
    });
    if (!factions.width)
        QmSave(QmCapture(m_window), "build/attributes-1-factions-failed.png");
    ASSERT_TRUE(factions.width) << m_run.Log();
    QmSave(factions, "qm/main/tests/buffs/attributes-1-factions.png", true);

    m_player->Click(ACCOUNT_TAB[0], ACCOUNT_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Attributes: page 0", QM_STEP_MS)) << m_run.Log();
    const WindowShot account = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        if (!shot.width)
            return std::nullopt;
        unsigned changed = 0;
        for (unsigned y = 840; y < 1000; y += 2)
            for (unsigned x = 20; x < 1260; x += 2)
                changed += shot.Pixel(x, y) != factions.Pixel(x, y);
        return changed > 200 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(account.width) << m_run.Log();
    QmSave(account, "qm/main/tests/buffs/attributes-2-account.png", true);

    // Closed and opened again, it opens on the page it was closed on.
    m_player->Key('H');
    m_player->Key('H');
    ASSERT_TRUE(m_run.WaitLog("Attributes: opened, page 0", QM_STEP_MS)) << m_run.Log();
}
