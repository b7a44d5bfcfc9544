// The quest log in the program against the stand-ins: opened with its key
// before the quests come, it takes the stand-in game server's quests and
// the mission's objectives as they arrive, groups and sorts them, makes each
// new quest the active one (0x16) after the mission's objectives cleared it
// (0x14), asks for the shown quest's texts (0x13) and shows its page with
// the objective lines, the done one grey; in the outpost the abandon button
// asks first, and the confirmation sends the abandon (0x12), which the
// stand-in answers by taking the quest away. The pictures are kept beside
// this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The log's captions and selected entry in gold, its open lines near white,
// a done line grey.
bool Gold(uint32_t c) {
    return (c >> 16 & 255) > 225 && (c >> 8 & 255) > 200 && (c >> 8 & 255) < 245 && (c & 255) > 140 && (c & 255) < 205;
}
bool Grey(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 140 && r < 170 && g > 140 && g < 170 && b > 140 && b < 170;
}
unsigned Count(const WindowShot& shot, bool (*kind)(uint32_t)) {
    unsigned count = 0;
    for (unsigned y = 0; y < shot.height; ++y)
        for (unsigned x = 0; x < shot.width; ++x)
            count += kind(shot.Pixel(x, y));
    return count;
}
unsigned Changed(const WindowShot& a, const WindowShot& b) {
    unsigned changed = 0;
    for (unsigned y = 0; y < a.height && y < b.height; y += 2)
        for (unsigned x = 0; x < a.width && x < b.width; x += 2)
            changed += a.Pixel(x, y) != b.Pixel(x, y);
    return changed;
}

// The game buttons' blues.
bool ButtonFace(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return b >= 90 && b <= 165 && r <= 95 && b > r + 25 && g < b;
}
// The abandon button: the rows of the window (at the view's lower left,
// above the chat's tabs) where the buttons' blue runs a button's width, not
// the caption bar's; their middle.
std::optional<std::pair<float, float>> ButtonAt(const WindowShot& shot) {
    const unsigned RIGHT = 368, TOP = 560, BOTTOM = 752;
    float sumX = 0, sumY = 0;
    unsigned pixels = 0;
    for (unsigned y = TOP; y < BOTTOM && y < shot.height; ++y) {
        unsigned count = 0;
        float xs = 0;
        for (unsigned x = 0; x < RIGHT; ++x)
            if (ButtonFace(shot.Pixel(x, y))) {
                ++count;
                xs += (float)x;
            }
        if (count >= 60 && count <= 200) {
            sumX += xs;
            sumY += (float)y * (float)count;
            pixels += count;
        }
    }
    if (pixels < 300)
        return std::nullopt;
    return std::pair<float, float>(sumX / (float)pixels, sumY / (float)pixels);
}

using QmQuest = QmProgramTest;

}  // namespace

TEST_F(QmQuest, TheLogGroupsTheQuestsShowsAPageAndAbandonsAfterAsking) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = QmCapture(m_window);
    m_player->Key('L');
    ASSERT_TRUE(m_run.WaitLog("QuestLog: opened, 0 quests", QM_STEP_MS)) << m_run.Log();

    m_servers->QuestsWorld();
    ASSERT_TRUE(WaitStep("world: quests")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: quest clear")) << "the mission's objectives came first" << m_run.Log();
    ASSERT_TRUE(WaitStep("world: quest select 26 unlocated")) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: quest select 21 located")) << "the last to arrive is the active one" << m_run.Log();
    ASSERT_TRUE(WaitStep("world: quest description 21")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("QuestLog: quest 21 shows 2 objective lines", QM_STEP_MS)) << m_run.Log();

    // The window over the world, its captions and the selected quest gold,
    // the done objective grey.
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, before) > 5000 && Count(s, Gold) > 150 && Count(s, Grey) > 20
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/quest-1-log-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/quest/quest-1-log.png", true);

    // The abandon button asks first; Enter confirms.
    const std::optional<std::pair<float, float>> button = ButtonAt(open);
    ASSERT_TRUE(button) << m_run.Log();
    m_player->Click(button->first, button->second);
    ASSERT_TRUE(m_run.WaitLog("QuestLog: asking whether to abandon quest 21", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, open) > 2000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    QmSave(asking, "qm/main/tests/quest/quest-2-confirm.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: quest abandon 21")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("QuestLog: showing nothing -1", QM_STEP_MS)) << "the quest went with its page" << m_run.Log();
    // The question gone, and the quest's page and button with it.
    const WindowShot gone = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, asking) > 2000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(gone.width) << m_run.Log();
    QmSave(gone, "qm/main/tests/quest/quest-3-abandoned.png", true);
}
