// The target frame in the program against the stand-ins: the player enters
// the world and clicks the standing figure; the HUD's target frame shows
// under the mission status, at the top in the middle, its health bar full;
// the stand-in's hit takes a quarter of the figure's health and the bar
// shortens (its name label: the figure's number, then its name); a click on
// the frame's clear button leaves no target and the frame goes. The posse
// roster heads the inventory window. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The figure's blue tunic in the 1280 x 1024 window before it is selected,
// and the band under the mission status where the target frame stands.
const unsigned FIGURE_AREA[4] = {300, 430, 470, 600};  // x0, y0, x1, y1
const unsigned TARGET_AREA[4] = {500, 140, 780, 230};

// What the target frame drew over the world: the pixels of its band that
// differ from the picture without it.
QmBox Frame(const WindowShot& before, const WindowShot& shot) {
    return BoxOf(TARGET_AREA, [&](unsigned x, unsigned y) { return Drawn(shot.Pixel(x, y), before.Pixel(x, y)); });
}
// The health bar's red fill inside the frame: the count along its fullest row.
bool Health(uint32_t c) {
    return R(c) > 150 && G(c) < 80 && B(c) < 80;
}
unsigned HealthRun(const WindowShot& shot, const QmBox& frame) {
    unsigned best = 0;
    for (unsigned y = frame.y0; y <= frame.y1; ++y) {
        unsigned run = 0;
        for (unsigned x = frame.x0; x <= frame.x1; ++x)
            run += Health(shot.Pixel(x, y));
        best = std::max(best, run);
    }
    return best;
}

// The action menu button's face while closed: grey (0x808080) under the
// icon's half-transparent green (0x80ff80).
const uint32_t BUTTON_CLOSED = 0x7fc07f;

using QmAgentHud = QmProgramTest;

}  // namespace

TEST_F(QmAgentHud, TheTargetFrameShowsTheSelectedFiguresHealthAndClears) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = WaitForFigure(m_window, FIGURE_AREA);
    ASSERT_TRUE(before.width) << m_run.Log();
    const QmBox tunic = BoxOf(FIGURE_AREA, [&](unsigned x, unsigned y) { return Tunic(before.Pixel(x, y)); });
    EXPECT_EQ(Frame(before, before).count, 0u);

    m_player->Click((float)(tunic.x0 + tunic.x1) / 2, (float)(tunic.y0 + tunic.y1) / 2);
    const WindowShot selected = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox f = Frame(before, shot);
        return f.count > 1500 && HealthRun(shot, f) > 60 ? std::optional(f.count / 200) : std::nullopt;
    });
    if (!selected.width)
        QmSave(QmCapture(m_window), "build/agenthud-1-target-failed.png");
    ASSERT_TRUE(selected.width) << m_run.Log();
    QmSave(selected, "qm/main/tests/agenthud/agenthud-1-target.png", true);
    const QmBox frame = Frame(before, selected);
    // A box about five times as wide as high, in the middle of the window.
    EXPECT_GT(frame.x1 - frame.x0, 3 * (frame.y1 - frame.y0)) << frame.x0 << " " << frame.y0;
    EXPECT_NEAR((float)(frame.x0 + frame.x1) / 2, 640.0f, 40.0f);
    const unsigned full = HealthRun(selected, frame);
    const QmBox bar = BoxOf(TARGET_AREA, [&](unsigned x, unsigned y) { return Health(selected.Pixel(x, y)); });

    // The hit: a quarter of the figure's health goes, the bar follows.
    m_servers->HitWorld();
    const WindowShot hit = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const unsigned run = HealthRun(shot, frame);
        return run > 10 && run * 10 < full * 9 ? std::optional(run / 4) : std::nullopt;
    });
    if (!hit.width)
        QmSave(QmCapture(m_window), "build/agenthud-2-hit-failed.png");
    ASSERT_TRUE(hit.width) << full << m_run.Log();
    QmSave(hit, "qm/main/tests/agenthud/agenthud-2-hit.png", true);
    EXPECT_NEAR((float)HealthRun(hit, frame) / (float)full, 0.75f, 0.08f);

    // The clear button just right of the full bar: no target, no frame.
    m_player->Click((float)bar.x1 + 9, (float)(bar.y0 + bar.y1) / 2);
    const WindowShot cleared = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && HealthRun(shot, frame) < 5 ? std::optional(true) : std::nullopt;
    });
    if (!cleared.width)
        QmSave(QmCapture(m_window), "build/agenthud-3-cleared-failed.png");
    ASSERT_TRUE(cleared.width) << m_run.Log();
}

// The figure talks: the NPC window opens with its line and answer buttons;
// a click on the first answer sends it (0x41, to a character) once, however
// often it is clicked.
TEST_F(QmAgentHud, TheFiguresLineAndOneAnswer) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->NpcWorld();
    ASSERT_TRUE(WaitStep("world: npc")) << m_run.Log();
    const unsigned all[4] = {0, 0, 1280, 1024};
    const WindowShot talking = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox b = BoxOf(all, [&](unsigned x, unsigned y) { return Drawn(shot.Pixel(x, y), before.Pixel(x, y)); });
        return b.count > 2000 ? std::optional(b.count / 500) : std::nullopt;
    });
    if (!talking.width)
        QmSave(QmCapture(m_window), "build/agenthud-3-npc-failed.png");
    ASSERT_TRUE(talking.width) << m_run.Log();
    QmSave(talking, "qm/main/tests/agenthud/agenthud-3-npc.png", true);
    // The window stands at the lower left (its place is not remembered): the
    // column's first answer, the address button under it, the bottom row's
    // answer at the right.
    const float YES[2] = {150, 924}, BOTTOM[2] = {235, 991};
    const auto answers = [&] {
        unsigned n = 0;
        for (const std::string& step : m_servers->Steps())
            n += step.rfind("world: npc answer", 0) == 0;
        return n;
    };
    m_player->Click(YES[0], YES[1]);
    ASSERT_TRUE(WaitStep("world: npc answer 65 11")) << m_run.Log();
    m_player->Click(YES[0], YES[1]);
    m_player->Click(BOTTOM[0], BOTTOM[1]);
    // The clicks have reached the window once its face shows the last one's hover.
    const WindowShot after = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<uint32_t> {
        return shot.width ? std::optional(shot.Pixel((unsigned)BOTTOM[0] - 40, (unsigned)BOTTOM[1])) : std::nullopt;
    });
    ASSERT_TRUE(after.width);
    EXPECT_EQ(answers(), 1u) << "one answer a line";
}

// The figure strikes the player twice with a skill: the damage monitor at
// the right, under the compass, shows one entry, the skill's icon and the
// counter in the damage colour.
TEST_F(QmAgentHud, TheDamageMonitorAfterTheFiguresBlows) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(before.width) << m_run.Log();
    // The monitor's column: 200 wide at the right edge, under the compass.
    const unsigned MONITOR[4] = {1060, 200, 1280, 380};
    const auto pink = [](uint32_t c) { return R(c) > 200 && G(c) > 90 && G(c) < 170 && B(c) > 90 && B(c) < 170; };
    m_servers->StrikeWorld();
    ASSERT_TRUE(WaitStep("world: strike")) << m_run.Log();
    const WindowShot struck = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox drawn = BoxOf(MONITOR, [&](unsigned x, unsigned y) { return Drawn(shot.Pixel(x, y), before.Pixel(x, y)); });
        const QmBox text = BoxOf(MONITOR, [&](unsigned x, unsigned y) { return pink(shot.Pixel(x, y)); });
        return drawn.count > 300 && text.count > 20 ? std::optional(text.count / 10) : std::nullopt;
    });
    if (!struck.width)
        QmSave(QmCapture(m_window), "build/agenthud-4-damage-failed.png");
    ASSERT_TRUE(struck.width) << m_run.Log();
    QmSave(struck, "qm/main/tests/agenthud/agenthud-4-damage.png", true);
}

// The figure says a line: a bubble in the first dialogue queue at the upper
// left, the figure's name above the line, wider than high.
TEST_F(QmAgentHud, TheFiguresLineInABubble) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->SayWorld();
    ASSERT_TRUE(WaitStep("world: say")) << m_run.Log();
    const unsigned QUEUE[4] = {0, 190, 640, 300};
    // The texts' light letters where the scene had none.
    const auto letter = [&](const WindowShot& shot, unsigned x, unsigned y) {
        const uint32_t c = shot.Pixel(x, y);
        return R(c) > 190 && G(c) > 190 && B(c) > 190 && Drawn(c, before.Pixel(x, y));
    };
    const auto drawn = [&](const WindowShot& shot) {
        return BoxOf(QUEUE, [&](unsigned x, unsigned y) { return letter(shot, x, y); });
    };
    // Faded in: the count stops growing.
    const WindowShot said = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox b = drawn(shot);
        return b.count > 50 ? std::optional(b.count / 10) : std::nullopt;
    });
    if (!said.width)
        QmSave(QmCapture(m_window), "build/agenthud-5-bubble-failed.png");
    ASSERT_TRUE(said.width) << m_run.Log();
    QmSave(said, "qm/main/tests/agenthud/agenthud-5-bubble.png", true);
    const QmBox bubble = drawn(said);
    EXPECT_GT(bubble.x1 - bubble.x0, bubble.y1 - bubble.y0) << bubble.x0 << " " << bubble.y0;
    // Two rows of text, the name's and the line's, a font height apart.
    unsigned rows = 0;
    bool inRow = false;
    for (unsigned y = bubble.y0; y <= bubble.y1; ++y) {
        bool any = false;
        for (unsigned x = bubble.x0; x <= bubble.x1 && !any; ++x)
            any = letter(said, x, y);
        rows += any && !inRow;
        inRow = any;
    }
    EXPECT_EQ(rows, 2u);
}

// The posse roster at the top of the inventory: with the player's two heroes
// in the party it shows three doll tiles (the player's selected, in the
// selection colour) and five placeholders; a click on the second hero's tile
// selects it, the selection colour moves there and the equipment panel shows
// the hero's (none).
TEST_F(QmAgentHud, ThePosseRosterInTheInventoryChoosesAHero) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->PartyWorld();
    ASSERT_TRUE(WaitStep("world: party")) << m_run.Log();
    m_player->Key('I');
    ASSERT_TRUE(m_run.WaitLog("Inventory: opened", QM_STEP_MS)) << m_run.Log();
    const unsigned all[4] = {0, 0, 1280, 1024};
    const auto tiles = [&](const WindowShot& shot) {
        return BoxOf(all, [&](unsigned x, unsigned y) { return Near(shot.Pixel(x, y), 0x100060, 6); });
    };
    const auto chosen = [&](const WindowShot& shot) {
        return BoxOf(all, [&](unsigned x, unsigned y) { return Near(shot.Pixel(x, y), 0xf0d050, 6); });
    };
    const WindowShot shown = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox t = tiles(shot), c = chosen(shot);
        // Both heroes' tiles, right of the player's.
        const bool row = t.x0 > c.x1 && t.x1 - t.x0 > 3 * (c.x1 - c.x0) / 2;
        return t.count > 300 && c.count > 150 && row ? std::optional(t.count / 50) : std::nullopt;
    });
    if (!shown.width)
        QmSave(QmCapture(m_window), "build/agenthud-6-posse-failed.png");
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/agenthud/agenthud-6-posse.png", true);
    const QmBox heroes = tiles(shown), player = chosen(shown);
    // One row: the player's tile, then the heroes' two, each as wide.
    const float tile = (float)(player.x1 - player.x0);
    EXPECT_NEAR((float)(heroes.x1 - heroes.x0), 2 * tile, 6.0f) << heroes.x0 << " " << player.x0;
    EXPECT_NEAR(heroes.MidY(), player.MidY(), 3.0f);
    EXPECT_GT(player.y1 - player.y0, player.x1 - player.x0);  // taller than wide

    m_player->Click((float)heroes.x1 - tile / 2, heroes.MidY());
    ASSERT_TRUE(m_run.WaitLog("GmPosseRoster: agent 13 selected", QM_STEP_MS)) << m_run.Log();
    const WindowShot hero = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<unsigned> {
        if (!shot.width)
            return std::nullopt;
        const QmBox c = chosen(shot);
        return c.count > 150 && c.MidX() > heroes.MidX() ? std::optional(c.count / 50) : std::nullopt;
    });
    if (!hero.width)
        QmSave(QmCapture(m_window), "build/agenthud-7-posse-hero-failed.png");
    ASSERT_TRUE(hero.width) << m_run.Log();
    QmSave(hero, "qm/main/tests/agenthud/agenthud-7-posse-hero.png", true);
    EXPECT_NEAR(chosen(hero).MidX(), (float)heroes.x1 - tile / 2, 6.0f);
}

// The target frame's action menu: the button at the left of the selected
// figure's health bar (grey under the closed icon's green veil) drops down
// the figure's actions: going to it, the trade a character with character
// data offers, calling it to the party; a line chosen is carried out.
TEST_F(QmAgentHud, TheTargetsActionMenuListsItsActions) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = WaitForFigure(m_window, FIGURE_AREA);
    ASSERT_TRUE(before.width) << m_run.Log();
    const QmBox tunic = BoxOf(FIGURE_AREA, [&](unsigned x, unsigned y) { return Tunic(before.Pixel(x, y)); });
    m_player->Click(tunic.MidX(), tunic.MidY());
    const QmBox button = [&] {
        QmBox found;
        const WindowShot shot = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<unsigned> {
            if (!s.width)
                return std::nullopt;
            found = BoxOf(TARGET_AREA, [&](unsigned x, unsigned y) { return Near(s.Pixel(x, y), BUTTON_CLOSED, 6); });
            return found.count > 200 && HealthRun(s, Frame(before, s)) > 60 ? std::optional(found.count / 20)
                                                                             : std::nullopt;
        });
        if (!shot.width)
            QmSave(QmCapture(m_window), "build/agenthud-8-menu-failed.png");
        return shot.width ? found : QmBox{};
    }();
    ASSERT_GT(button.count, 0u) << m_run.Log();
    // A square about as high as the bar, at the frame's left, left of the red fill.
    EXPECT_NEAR((float)(button.x1 - button.x0), (float)(button.y1 - button.y0), 3.0f);
    const WindowShot selected = QmCapture(m_window);
    const QmBox bar = BoxOf(TARGET_AREA, [&](unsigned x, unsigned y) { return Health(selected.Pixel(x, y)); });
    EXPECT_LT(button.x1, bar.x0);

    m_player->Click(button.MidX(), button.MidY());
    ASSERT_TRUE(m_run.WaitLog("CoreAction: the menu of agent 2, 3 actions", QM_STEP_MS)) << m_run.Log();
    // The drop-down under the button: its three lines' light texts over the world's darker trees.
    const unsigned below[4] = {button.x0 > 20 ? button.x0 - 20 : 0, button.y1 + 1, button.x0 + 300, button.y1 + 120};
    QmBox list;
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<unsigned> {
        if (!s.width)
            return std::nullopt;
        list = BoxOf(below, [&](unsigned x, unsigned y) {
            const uint32_t c = s.Pixel(x, y);
            return R(c) > 150 && G(c) > 150 && B(c) > 150;
        });
        return list.count > 25 ? std::optional(list.count / 10) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/agenthud-8-menu-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/agenthud/agenthud-8-menu.png", true);
    // Three lines of about 20 each, from the first text's top to the last's foot.
    EXPECT_GT(list.y1 - list.y0, 30u) << list.y0 << " " << list.y1;
    EXPECT_LT(list.y1 - list.y0, 100u) << list.y0 << " " << list.y1;

    // Choosing the last line, the call, carries it out on the figure.
    m_player->Click(list.MidX(), list.y1 - 4);
    ASSERT_TRUE(m_run.WaitLog("CoreAction: action ", QM_STEP_MS)) << m_run.Log();
    const std::string chosen = QmLogLinesWith(m_run.Log(), "CoreAction: action ");
    EXPECT_NE(chosen.find(" on agent 2\n"), std::string::npos) << chosen;
}
