// The stylist in the program against the stand-ins: the player's class
// carries a look of its profession; the game server tells the account's
// stylist visits (the project's own 0x350) and opens the window (0x220),
// which shows the visits left, the player's look on its preview doll,
// framed on the head, and a row of small dolls for each of face, hair
// style, hair colour and skin colour, the player's own choice marked. A
// click on the first hair style marks it; a click on the size slider's
// track steps the size; the helm box is ticked. Ticking the sex change shows
// the cost line of the sex-change visit; Apply asks with its question, and
// yes confirms: the new look goes to the server (0x5b). The pictures are
// kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

class QmStylist : public QmProgramTest {};

// The preview frames the player's head: one light skin colour (red above
// green above blue) fills much of it, left of the world's figures. The
// world's light of the hour tints it, so no one colour is fixed.
const unsigned WINDOW_RIGHT = 350, FACE_PIXELS = 5000;
// The window stands at the lower left: the sex-change and helm boxes above
// the preview, Apply at the foot, the cost line over it.
const float GENDER[2] = {42, 519}, HELM[2] = {149, 519}, APPLY[2] = {78, 979};
const unsigned COST_AREA[4] = {10, 930, 340, 962}, HELM_BOX[4] = {140, 510, 160, 530};
// The preview's head, which the helm covers.
const unsigned PREVIEW_AREA[4] = {40, 620, 340, 900};
// The visits left, under the caption.
const unsigned INFO_AREA[4] = {20, 478, 250, 494};
// The pickers' rows right of the preview, from the top: face, hair style,
// hair colour, skin colour; their dolls in cells of 92 from the page's left,
// the marked one on its light ground. The size slider at their foot.
const unsigned CELL = 92, PAGE_LEFT = 446, CELL_HALF = 44;
const unsigned ROW_MIDDLE[4] = {548, 648, 772, 892};
const uint32_t MARKED = 0xF0D050;
const unsigned SLIDER_AREA[4] = {446, 964, 906, 990};
const float SLIDER_RIGHT[2] = {890, 977};
// The stand-in's look: face 1, hair style 3, hair colour 2, skin colour 1.
const unsigned PLAYER_CHOICE[4] = {1, 3, 2, 1};
// The question in the middle of the window: its yes button.
const float YES[2] = {600, 557};
const unsigned YES_CAPTION[4] = {570, 549, 630, 565};

unsigned LargestSkinArea(const WindowShot& s) {
    std::map<uint32_t, unsigned> counts;
    for (unsigned y = 0; y < s.height; ++y)
        for (unsigned x = 0; x < WINDOW_RIGHT && x < s.width; ++x) {
            const uint32_t p = s.Pixel(x, y);
            const unsigned r = p >> 16, g = p >> 8 & 255, b = p & 255;
            if (r > 150 && r > g && g > b)
                ++counts[p];
        }
    unsigned most = 0;
    for (const auto& [colour, count] : counts)
        most = count > most ? count : most;
    return most;
}

// The pixels two pictures of one size differ in, within a rectangle.
unsigned Changed(const WindowShot& a, const WindowShot& b, unsigned x0 = 0, unsigned y0 = 0, unsigned x1 = ~0u,
                 unsigned y1 = ~0u) {
    unsigned n = 0;
    for (unsigned y = y0; y < a.height && y < y1; ++y)
        for (unsigned x = x0; x < a.width && x < x1; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}
// Light text pixels in a rectangle.
unsigned Light(const WindowShot& s, const unsigned area[4]) {
    unsigned n = 0;
    for (unsigned y = area[1]; y < area[3]; ++y)
        for (unsigned x = area[0]; x < area[2]; ++x) {
            const uint32_t p = s.Pixel(x, y);
            n += (p >> 16 & 255) > 170 && (p >> 8 & 255) > 170 && (p & 255) > 170;
        }
    return n;
}
// The pixels of the marked doll's ground in a picker's cell.
unsigned MarkedIn(const WindowShot& s, unsigned row, unsigned cell) {
    const unsigned x0 = PAGE_LEFT + cell * CELL, y = ROW_MIDDLE[row];
    unsigned n = 0;
    for (unsigned yy = y - CELL_HALF; yy < y + CELL_HALF; ++yy)
        for (unsigned x = x0; x < x0 + CELL; ++x)
            n += Near(s.Pixel(x, yy), MARKED, 30);
    return n;
}
// The marked cell of each row, or 5 when no one cell (of the five shown) is.
unsigned MarkedCell(const WindowShot& s, unsigned row) {
    unsigned marked = 5;
    for (unsigned cell = 0; cell < 5; ++cell) {
        const unsigned n = MarkedIn(s, row, cell);
        if (n > 600)
            marked = marked == 5 ? cell : 6;
        else if (n > 100)
            return 6;
    }
    return marked;
}
// The hexadecimal word after a marker in the log; 0 without one.
uint32_t HexAfter(const std::string& log, const std::string& marker) {
    const size_t at = log.find(marker);
    return at == std::string::npos ? 0 : (uint32_t)std::stoul(log.substr(at + marker.size()), nullptr, 16);
}

}  // namespace

TEST_F(QmStylist, TheServerOpensTheWindowWithThePlayersLook) {
    const unsigned WINDOW_PIXELS = 40000;
    m_servers->StyledWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = Wait("build/stylist-0-world-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->StylistWorld();
    ASSERT_TRUE(m_run.WaitLog("Stylist: look", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/stylist-1-open-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && s.height == before.height && Changed(s, before) > WINDOW_PIXELS &&
               LargestSkinArea(s) > FACE_PIXELS && Light(s, INFO_AREA) > 40;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/stylist/stylist-1-open.png", true);
    // Nothing changed yet: Apply waits and nothing went out.
    EXPECT_EQ(m_run.Log().find("Stylist: new look"), std::string::npos);
    EXPECT_EQ(Light(open, COST_AREA), 0u);
    // Each picker marks the player's own choice.
    for (unsigned row = 0; row < 4; ++row)
        EXPECT_EQ(MarkedCell(open, row), PLAYER_CHOICE[row]) << "row " << row;

    // The first hair style: its doll is marked, the others' rows stay.
    m_player->Click((float)(PAGE_LEFT + CELL / 2), (float)ROW_MIDDLE[1]);
    ASSERT_TRUE(m_run.WaitLog("style 0,", QM_STEP_MS)) << m_run.Log();
    const WindowShot style = Wait("build/stylist-4-style-failed.png", [&](const WindowShot& s) {
        return s.width == open.width && MarkedCell(s, 1) == 0;
    });
    ASSERT_TRUE(style.width) << m_run.Log();
    QmSave(style, "qm/main/tests/stylist/stylist-4-style.png", true);
    EXPECT_EQ(MarkedCell(style, 0), PLAYER_CHOICE[0]);
    EXPECT_EQ(MarkedCell(style, 2), PLAYER_CHOICE[2]);
    EXPECT_EQ(MarkedCell(style, 3), PLAYER_CHOICE[3]);

    // A click on the slider's track right of the knob steps the size from 8 to 9; the knob moves.
    m_player->Click(SLIDER_RIGHT[0], SLIDER_RIGHT[1]);
    ASSERT_TRUE(m_run.WaitLog(", size 9", QM_STEP_MS)) << m_run.Log();
    const WindowShot size = Wait("build/stylist-5-size-failed.png", [&](const WindowShot& s) {
        return s.width == style.width &&
               Changed(s, style, SLIDER_AREA[0], SLIDER_AREA[1], SLIDER_AREA[2], SLIDER_AREA[3]) > 100;
    });
    ASSERT_TRUE(size.width) << m_run.Log();
    QmSave(size, "qm/main/tests/stylist/stylist-5-size.png", true);

    // The helm box: ticked, the preview puts the worn helm on.
    m_player->Click(HELM[0], HELM[1]);
    ASSERT_TRUE(m_run.WaitLog("Stylist: helm shown", QM_STEP_MS)) << m_run.Log();
    const WindowShot helm = Wait("build/stylist-6-helm-failed.png", [&](const WindowShot& s) {
        return s.width == size.width && Changed(s, size, HELM_BOX[0], HELM_BOX[1], HELM_BOX[2], HELM_BOX[3]) > 20 &&
               Changed(s, size, PREVIEW_AREA[0], PREVIEW_AREA[1], PREVIEW_AREA[2], PREVIEW_AREA[3]) > 20000;
    });
    ASSERT_TRUE(helm.width) << m_run.Log();
    QmSave(helm, "qm/main/tests/stylist/stylist-6-helm.png", true);

    // The sex change needs the sex-change visit: its cost line shows.
    m_player->Click(GENDER[0], GENDER[1]);
    ASSERT_TRUE(m_run.WaitLog(", other sex", QM_STEP_MS)) << m_run.Log();
    const WindowShot cost = Wait("build/stylist-2-cost-failed.png", [&](const WindowShot& s) {
        return s.width == helm.width && Light(s, COST_AREA) > 40;
    });
    ASSERT_TRUE(cost.width) << m_run.Log();
    QmSave(cost, "qm/main/tests/stylist/stylist-2-cost.png", true);

    // Apply asks whether to spend the visit; yes sends the look.
    m_player->Click(APPLY[0], APPLY[1]);
    ASSERT_TRUE(m_run.WaitLog("Stylist: asking with text 87544", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = Wait("build/stylist-3-ask-failed.png", [&](const WindowShot& s) {
        return s.width == cost.width && Changed(s, cost, WINDOW_RIGHT, 0, s.width, s.height) > 2000 &&
               Light(s, YES_CAPTION) > 5;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    QmSave(asking, "qm/main/tests/stylist/stylist-3-ask.png", true);
    m_player->Click(YES[0], YES[1]);
    ASSERT_TRUE(m_run.WaitLog("Stylist: new look ", QM_STEP_MS)) << m_run.Log();
    const uint32_t look = HexAfter(m_run.Log(), "Stylist: new look ");
    ASSERT_NE(look, 0u) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: appearance change " + std::to_string(look))) << m_run.Log();
}
