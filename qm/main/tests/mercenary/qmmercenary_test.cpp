// The mercenary roster in the program against the stand-ins: the game
// server gives the account three roster slots, one of them already a
// mercenary made from another character, and opens the roster. The empty
// slot offers the creation from the current character, which goes to the
// server (0x5c) and comes back as the slot's mercenary; its release is
// confirmed by typing its name, and the slot is empty again; a cancelled
// confirmation sends nothing. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

class QmMercenary : public QmProgramTest {
protected:
    // Waits until the log past the mark holds the text.
    bool WaitLogPast(size_t mark, const char text[]) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50))
            if (m_run.Log().find(text, mark) != std::string::npos)
                return true;
        ADD_FAILURE() << "no \"" << text << "\" in the log past " << mark;
        return false;
    }
};

// The pixels two pictures of one size differ in.
unsigned Changed(const WindowShot& a, const WindowShot& b) {
    unsigned n = 0;
    for (unsigned y = 0; y < a.height && y < b.height; ++y)
        for (unsigned x = 0; x < a.width && x < b.width; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

// Light text pixels in a rectangle {x0, y0, x1, y1}.
unsigned Light(const WindowShot& s, const unsigned area[4]) {
    unsigned n = 0;
    for (unsigned y = area[1]; y < area[3] && y < s.height; ++y)
        for (unsigned x = area[0]; x < area[2] && x < s.width; ++x) {
            const uint32_t p = s.Pixel(x, y);
            n += (p >> 16 & 255) > 170 && (p >> 8 & 255) > 170 && (p & 255) > 170;
        }
    return n;
}
// The selected portrait's background: gold.
bool Gold(uint32_t c) {
    return (c >> 16 & 255) > 220 && (c >> 8 & 255) > 180 && (c >> 8 & 255) < 230 && (c & 255) > 40 && (c & 255) < 120;
}
unsigned GoldIn(const WindowShot& s, const unsigned area[4]) {
    return BoxOf(area, [&](unsigned x, unsigned y) { return Gold(s.Pixel(x, y)); }).count;
}

// The window stands at the lower left: the portraits along its top, the
// preview, the slot's line, the chatter spinner with its text, and Create,
// Release and Cancel along its foot.
const float PORTRAIT_Y = 627, PORTRAIT_X[3] = {70, 157, 246};
const unsigned PORTRAIT_AREA[3][4] = {{30, 592, 110, 668}, {118, 592, 198, 668}, {206, 592, 286, 668}};
const float SPIN_DOWN[2] = {42, 947}, CREATE[2] = {83, 979}, RELEASE[2] = {207, 979};
const unsigned CHATTER_AREA[4] = {95, 936, 380, 958};
// The preview's grey background.
const unsigned PREVIEW_AREA[4] = {30, 690, 380, 890};
unsigned PreviewGrey(const WindowShot& s) {
    return BoxOf(PREVIEW_AREA, [&](unsigned x, unsigned y) { return Near(s.Pixel(x, y), 0x808080); }).count;
}
// The confirmation in the middle of the window: its Cancel.
const float CONFIRM_CANCEL[2] = {850, 552};

}  // namespace

TEST_F(QmMercenary, TheRosterCreatesAndReleasesAMercenary) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = Wait("build/mercenary-0-world-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->MercenaryWorld();
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: 3 usable slots", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: slot 0 selected, a mercenary", QM_STEP_MS)) << m_run.Log();
    // Slot 0's portrait is selected; a mercenary's slot offers no chatter.
    const WindowShot open = Wait("build/mercenary-1-roster-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && Changed(s, before) > 40000 && GoldIn(s, PORTRAIT_AREA[0]) > 1000 &&
               GoldIn(s, PORTRAIT_AREA[1]) == 0 && Light(s, CHATTER_AREA) == 0;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/mercenary/mercenary-1-roster.png", true);
    // A selection remakes the portraits; the next click waits until they
    // stand in their places again, with the chosen one in gold.
    const auto chosen = [&](unsigned slot) {
        const WindowShot shot = Wait("build/mercenary-chosen-failed.png", [&](const WindowShot& s) {
            return s.width == open.width && GoldIn(s, PORTRAIT_AREA[slot]) > 1000;
        });
        return shot.width != 0;
    };

    // The empty slot offers the creation with its chatter; down from the first setting is the last.
    m_player->Click(PORTRAIT_X[1], PORTRAIT_Y);
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: slot 1 selected, empty, the creation offered", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(chosen(1)) << m_run.Log();
    m_player->Click(SPIN_DOWN[0], SPIN_DOWN[1]);
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: chatter 13", QM_STEP_MS)) << m_run.Log();
    const WindowShot empty = Wait("build/mercenary-2-empty-failed.png", [&](const WindowShot& s) {
        return s.width == open.width && GoldIn(s, PORTRAIT_AREA[1]) > 1000 && GoldIn(s, PORTRAIT_AREA[0]) == 0 &&
               Light(s, CHATTER_AREA) > 30;
    });
    ASSERT_TRUE(empty.width) << m_run.Log();
    QmSave(empty, "qm/main/tests/mercenary/mercenary-2-empty.png", true);

    // Create: the server makes slot 1's hero a mercenary of the player, and
    // the roster follows; another empty slot now offers nothing.
    m_player->Click(CREATE[0], CREATE[1]);
    ASSERT_TRUE(WaitStep("world: mercenary create 31 13")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: slot 1 selected, a mercenary", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(chosen(1)) << m_run.Log();
    m_player->Click(PORTRAIT_X[2], PORTRAIT_Y);
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: slot 2 selected, empty, nothing offered", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(chosen(2)) << m_run.Log();
    m_player->Click(PORTRAIT_X[1], PORTRAIT_Y);
    const WindowShot created = Wait("build/mercenary-3-created-failed.png", [&](const WindowShot& s) {
        return s.width == open.width && GoldIn(s, PORTRAIT_AREA[1]) > 1000 && Light(s, CHATTER_AREA) == 0;
    });
    ASSERT_TRUE(created.width) << m_run.Log();
    QmSave(created, "qm/main/tests/mercenary/mercenary-3-created.png", true);

    // Release asks for the mercenary's name: a cancel sends nothing ...
    m_player->Click(RELEASE[0], RELEASE[1]);
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: the release of slot 1 asked", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = Wait("build/mercenary-4-confirm-failed.png", [&](const WindowShot& s) {
        return s.width == open.width && Changed(s, created) > 5000;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    QmSave(asking, "qm/main/tests/mercenary/mercenary-4-confirm.png", true);
    m_player->Click(CONFIRM_CANCEL[0], CONFIRM_CANCEL[1]);
    // ... and the name typed with other spacing and case releases it.
    const size_t mark = m_run.Log().size();
    m_player->Click(RELEASE[0], RELEASE[1]);
    ASSERT_TRUE(WaitLogPast(mark, "Mercenaries: the release of slot 1 asked")) << m_run.Log();
    m_player->Type(L"wren   ashdown");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: mercenary release 31")) << m_run.Log();
    ASSERT_TRUE(WaitLogPast(mark, "Mercenaries: slot 1 selected, empty, the creation offered")) << m_run.Log();
    unsigned releases = 0;
    for (const std::string& step : m_servers->Steps())
        releases += step.find("mercenary release") != std::string::npos;
    EXPECT_EQ(releases, 1u);
    const WindowShot released = Wait("build/mercenary-5-released-failed.png", [&](const WindowShot& s) {
        return s.width == open.width && GoldIn(s, PORTRAIT_AREA[1]) > 1000 && Light(s, CHATTER_AREA) > 30;
    });
    ASSERT_TRUE(released.width) << m_run.Log();
    EXPECT_GT(PreviewGrey(released), 10000u);

    // Escape while the other mercenary's release is asked cancels it: the
    // roster takes clicks again and nothing was sent.
    m_player->Click(PORTRAIT_X[0], PORTRAIT_Y);
    ASSERT_TRUE(WaitLogPast(mark, "Mercenaries: slot 0 selected, a mercenary")) << m_run.Log();
    ASSERT_TRUE(chosen(0)) << m_run.Log();
    m_player->Click(RELEASE[0], RELEASE[1]);
    ASSERT_TRUE(m_run.WaitLog("Mercenaries: the release of slot 0 asked", QM_STEP_MS)) << m_run.Log();
    m_player->Key(VK_ESCAPE);
    m_player->Click(PORTRAIT_X[2], PORTRAIT_Y);
    ASSERT_TRUE(WaitLogPast(mark, "Mercenaries: slot 2 selected")) << m_run.Log();
    for (const std::string& step : m_servers->Steps())
        EXPECT_EQ(step.find("mercenary release 30"), std::string::npos);
}
