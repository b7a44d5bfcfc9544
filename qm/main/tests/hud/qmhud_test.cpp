// The texts over agents and the HUD's rows in the program against the
// stand-ins: the player enters the world and selects the standing figure,
// whose name stands over its head; the stand-in game server has the figure
// speak, sends the mission clock's row, the character's experience and a
// mission progress record. The bubble and the name over the head, one over
// the other, neither on the other; the clock's row at the top in the
// middle; the level bar along the bottom a quarter full; the progress bar at
// the upper left, three fifths of it in the record's green. Then an
// ally of a party of three comes, tagged with its party's size and icon. The
// pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The standing figure at the left of the deck, its blue tunic in this area
// of the 1280 x 1024 window before it is selected (selected, it is tinted).
const unsigned FIGURE[4] = {300, 430, 470, 600};  // x0, y0, x1, y1
// The top of the window in the middle, where the mission status panel is;
// the bottom, the level bar.
const unsigned CLOCK[4] = {440, 0, 840, 90};
const unsigned BAR[4] = {0, 960, 1280, 1024};
// The upper left, where the mission progress panel is.
const unsigned PROGRESS[4] = {0, 40, 420, 150};

// The densest line of such pixels: the rows about the fullest one that hold
// a quarter of its count at least (a name, not the strays of the ground
// whose shade changes).
template <class Kind>
QmBox LineOf(const unsigned area[4], Kind kind) {
    std::vector<unsigned> rows(area[3] - area[1]);
    unsigned fullest = 0;
    for (unsigned y = area[1]; y < area[3]; ++y) {
        for (unsigned x = area[0]; x < area[2]; ++x)
            rows[y - area[1]] += kind(x, y);
        if (rows[y - area[1]] > rows[fullest])
            fullest = y - area[1];
    }
    unsigned first = fullest, last = fullest;
    while (first > 0 && rows[first - 1] * 4 >= rows[fullest])
        --first;
    while (last + 1 < rows.size() && rows[last + 1] * 4 >= rows[fullest])
        ++last;
    const unsigned line[4] = {area[0], area[1] + first, area[2], area[1] + last + 1};
    return rows[fullest] ? BoxOf(line, kind) : QmBox{};
}
// The neutral's yellow green of a name, drawn at three quarters over what
// was there, its glyphs' edges at less: a name's pixel lies between the
// ground before it and that blend, the same share of the way in every
// channel. A shade the moving light gave the grass, however green, does not.
bool NamePixel(uint32_t now, uint32_t was) {
    const uint32_t NEUTRAL = 0xa0ff00;
    const float a = 192.0f / 255.0f;
    float d[3], moved[3], dd = 0, dm = 0;
    unsigned (*const channels[3])(uint32_t) = {R, G, B};
    for (int i = 0; i < 3; ++i) {
        d[i] = (channels[i](NEUTRAL) - (float)channels[i](was)) * a;
        moved[i] = (float)channels[i](now) - (float)channels[i](was);
        dd += d[i] * d[i];
        dm += d[i] * moved[i];
    }
    const float t = dm / dd;
    if (!Drawn(now, was) || t < 0.45f || t > 1.1f)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(moved[i] - t * d[i]) > 14)
            return false;
    return true;
}
// The bubble's dark body.
bool BubbleDark(uint32_t c) {
    return R(c) < 70 && G(c) < 70 && B(c) < 80;
}
// The level bar's violet fill and its dark groove.
bool Violet(uint32_t c) {
    return R(c) > 120 && R(c) < 180 && G(c) > 60 && G(c) < 120 && B(c) > 200;
}
bool Groove(uint32_t c) {
    return R(c) < 60 && G(c) < 60 && B(c) < 70;
}
bool Bright(uint32_t c) {
    return R(c) > 150 && G(c) > 150;
}
// The progress bar's fill in the record's colour, and its light border.
bool ProgressFill(uint32_t c) {
    return Near(c, 0x30C050, 24);
}
bool ProgressBorder(uint32_t c) {
    return R(c) > 200 && G(c) > 200 && B(c) > 200;
}

// The party tag's cyan size and its gold icon.
bool TagCyan(uint32_t c) {
    return R(c) < 90 && G(c) > 150 && B(c) > 150;
}
bool IconGold(uint32_t c) {
    return R(c) > 220 && G(c) > 160 && G(c) < 225 && B(c) < 120;
}

struct Seen {
    QmBox name, bubble, clock, fill, groove, progress, progressBorder;
};
// over: the band over the figure's head, where its bubble stands; nameBand, its name.
Seen Look(const WindowShot& before, const WindowShot& shot, const unsigned over[4], const unsigned nameBand[4]) {
    Seen s;
    s.name = LineOf(nameBand, [&](unsigned x, unsigned y) {
        return NamePixel(shot.Pixel(x, y), before.Pixel(x, y));
    });
    s.bubble = LineOf(over, [&](unsigned x, unsigned y) {
        return BubbleDark(shot.Pixel(x, y)) && Drawn(shot.Pixel(x, y), before.Pixel(x, y));
    });
    s.clock = BoxOf(CLOCK, [&](unsigned x, unsigned y) { return Bright(shot.Pixel(x, y)); });
    s.fill = BoxOf(BAR, [&](unsigned x, unsigned y) { return Violet(shot.Pixel(x, y)); });
    s.groove = BoxOf(BAR, [&](unsigned x, unsigned y) { return Groove(shot.Pixel(x, y)); });
    s.progress = BoxOf(PROGRESS, [&](unsigned x, unsigned y) {
        return ProgressFill(shot.Pixel(x, y)) && Drawn(shot.Pixel(x, y), before.Pixel(x, y));
    });
    s.progressBorder = BoxOf(PROGRESS, [&](unsigned x, unsigned y) { return ProgressBorder(shot.Pixel(x, y)); });
    return s;
}

using QmHud = QmProgramTest;

}  // namespace

TEST_F(QmHud, NameAndBubbleOverTheFigureTheClockRowAndTheLevelBar) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());

    // The world at rest, the figure standing in it.
    const WindowShot before = WaitForFigure(m_window, FIGURE);
    ASSERT_TRUE(before.width) << m_run.Log();
    const QmBox tunic = BoxOf(FIGURE, [&](unsigned x, unsigned y) { return Tunic(before.Pixel(x, y)); });
    // The head's top stands about 50 pixels over the tunic's middle; the band
    // over it, as wide as a name and a bubble.
    const unsigned headTop = (unsigned)tunic.MidY() - 45;
    // The grass beside the head changes its shade as the light moves: the
    // band stops short of it, and the name, narrower, is looked for nearer.
    const unsigned over[4] = {(unsigned)tunic.MidX() - 120, headTop - 110, (unsigned)tunic.MidX() + 120, headTop - 10};
    const unsigned nameBand[4] = {(unsigned)tunic.MidX() - 60, headTop - 110, (unsigned)tunic.MidX() + 60, headTop - 10};

    m_player->Click(tunic.MidX(), (float)(tunic.y0 + tunic.y1) / 2);
    m_servers->HudWorld();
    ASSERT_TRUE(WaitStep("world: hud")) << m_run.Log();
    // Until the name and the bubble stand still, each in its place.
    const WindowShot shown = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<uint64_t> {
        if (!shot.width)
            return std::nullopt;
        const Seen s = Look(before, shot, over, nameBand);
        if (s.name.count < 30 || s.bubble.count < 300 || s.clock.count < 50 || s.fill.count < 300 ||
            s.progress.count < 300)
            return std::nullopt;
        return (uint64_t)s.name.y0 << 48 | (uint64_t)s.name.x0 << 32 | s.bubble.y0 << 16 | s.bubble.x0;
    });
    if (!shown.width)
        QmSave(QmCapture(m_window), "build/hud-1-texts-failed.png");
    ASSERT_TRUE(shown.width) << m_run.Log();
    QmSave(shown, "qm/main/tests/hud/hud-1-texts.png", true);
    const Seen seen = Look(before, shown, over, nameBand);

    // The name and the bubble over the head, one over the other (which one
    // stays is the avoidance pass's order of equal centres), neither on the
    // other, both over the figure.
    EXPECT_TRUE(seen.bubble.y1 < seen.name.y0 || seen.name.y1 < seen.bubble.y0)
        << "name " << seen.name.y0 << ".." << seen.name.y1 << ", bubble " << seen.bubble.y0 << ".." << seen.bubble.y1;
    EXPECT_NEAR(seen.name.MidX(), tunic.MidX(), 30);
    EXPECT_NEAR(seen.bubble.MidX(), tunic.MidX(), 60);
    // The clock's row at the top in the middle of the window.
    EXPECT_NEAR(seen.clock.MidX(), 640, 80);
    EXPECT_LT(seen.clock.y1, 80u);
    // The level bar a quarter full: 1500 within 1000..3000.
    ASSERT_GT(seen.groove.count, 100u);
    const float length = (float)(std::max(seen.groove.x1, seen.fill.x1) - seen.fill.x0 + 1);
    EXPECT_NEAR((float)(seen.fill.x1 - seen.fill.x0 + 1) / length, 0.25f, 0.03f);
    // The progress bar three fifths full within its border (which lies a
    // little outside the bar on each side).
    ASSERT_GT(seen.progressBorder.count, 100u);
    const float inset = (float)(seen.progress.x0 - seen.progressBorder.x0);
    const float barLength = (float)(seen.progressBorder.x1 - seen.progressBorder.x0 + 1) - 2 * inset;
    EXPECT_NEAR((float)(seen.progress.x1 - seen.progress.x0 + 1) / barLength, 0.6f, 0.04f);
    EXPECT_LT(seen.progress.x0, 60u) << "at the upper left";

    // The ally, another player of a party of three, comes to stand by the
    // player: over its head the party's size in cyan, the party icon on its
    // right.
    m_servers->AllyWorld();
    ASSERT_TRUE(WaitStep("world: allies")) << m_run.Log();
    const unsigned world[4] = {0, 100, 1280, 940};
    auto cyan = [&](const WindowShot& shot) {
        return BoxOf(world, [&](unsigned x, unsigned y) {
            return TagCyan(shot.Pixel(x, y)) && Drawn(shot.Pixel(x, y), shown.Pixel(x, y));
        });
    };
    // Seen in two pictures running: the tag is drawn, wherever the ally stands.
    const WindowShot tagged = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && cyan(shot).count >= 8 ? std::optional(true) : std::nullopt;
    });
    if (!tagged.width)
        QmSave(QmCapture(m_window), "build/hud-2-party-failed.png");
    ASSERT_TRUE(tagged.width) << m_run.Log();
    QmSave(tagged, "qm/main/tests/hud/hud-2-party.png", true);
    const QmBox size = cyan(tagged);
    const unsigned right[4] = {size.x1 + 1, size.y0 > 8 ? size.y0 - 8 : 0, size.x1 + 30, size.y1 + 8};
    const QmBox icon = BoxOf(right, [&](unsigned x, unsigned y) { return IconGold(tagged.Pixel(x, y)); });
    EXPECT_GT(icon.count, 40u) << "the party icon right of the size at " << size.x1 << ", " << size.y0;
    EXPECT_NEAR(icon.MidY(), size.MidY(), 6);
    EXPECT_LT(size.x1 - size.x0, 30u) << "the size, not a name";
}
