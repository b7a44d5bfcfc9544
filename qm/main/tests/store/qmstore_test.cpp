// The in-game store in the program against the stand-ins. The select
// screen's Store button opens it behind the opening wait box (state 4); the
// stand-in answers the store open and the item list and the store reaches
// its start page (state 8). Adding items opens the cart drop-down with their
// lines, a quantity of 0 keeps its line, removing the last line closes the
// drop-down, and the leave tab fades the store out and gives the select
// screen back. The stand-in's failures show the error boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"
#include "tools/standin/servers/sistoreshop.h"

namespace {

const float ACCOUNT[2] = {640, 404}, PASSWORD[2] = {700, 480}, LOGIN[2] = {659, 642};
// The select screen's Store button, at its form's top right.
const float STORE[2] = {1202, 330};
// The start page's row of four tiles across the middle of the window; the
// item page's add button at its upper left.
const float TILE_Y = 512, TILE_X[4] = {376, 552, 728, 904};
const float ADD[2] = {144, 366};
// The navigation bar at the lower right (880..1270 wide, 984..1016 high) and
// the cart drop-down above it (885..1260, 585..955), its lines from the top.
const float BAR_LEFT = 880, BAR_Y = 1000;
const float LINE_Y0 = 603, LINE_HEIGHT = 26, REMOVE_X = 925, QUANTITY_X = 984;
const unsigned PANEL[4] = {885, 1260, 585, 955};

// A picture's mean brightness over a box.
unsigned Brightness(const WindowShot& shot, const unsigned box[4]) {
    unsigned long long sum = 0, count = 0;
    for (unsigned y = box[2]; y < box[3]; y += 4)
        for (unsigned x = box[0]; x < box[1]; x += 4, ++count) {
            const uint32_t c = shot.Pixel(x, y);
            sum += R(c) + G(c) + B(c);
        }
    return count ? (unsigned)(sum / count / 3) : 0;
}

// The cart panel's gold border along its left edge, and the red of a line's
// name at quantity 0 in the first line's row.
unsigned GoldBorder(const WindowShot& shot) {
    unsigned count = 0;
    for (unsigned y = 600; y < 900; ++y)
        for (unsigned x = 868; x < 892; ++x)
            count += Near(shot.Pixel(x, y), 0xC8A03C, 24);
    return count;
}
unsigned RedName(const WindowShot& shot) {
    unsigned count = 0;
    for (unsigned y = 585; y < 606; ++y)
        for (unsigned x = 1010; x < 1200; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            count += R(c) > 180 && G(c) < 70 && B(c) < 70;
        }
    return count;
}

class QmStore : public QmProgramTest {
protected:
    void ReachSelect() {
        ASSERT_TRUE(m_run.WaitLog("Login: step", QM_STEP_MS)) << m_run.Log();
        m_player->Click(ACCOUNT[0], ACCOUNT[1]);
        m_player->Type(L"player@example.com");
        m_player->Click(PASSWORD[0], PASSWORD[1]);
        m_player->Type(L"secret");
        m_player->Click(LOGIN[0], LOGIN[1]);
        ASSERT_TRUE(m_run.WaitLog("CharSelect: 3 characters in 3 slots", QM_STEP_MS)) << m_run.Log();
        Sleep(1000);  // the select screen's fade
    }
    // Whether the log holds the line count times (lines of earlier opens count).
    bool WaitCount(const char text[], unsigned count) {
        for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS; Sleep(50)) {
            const std::string log = m_run.Log();
            unsigned seen = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++seen;
            if (seen >= count)
                return true;
        }
        return false;
    }
    void OpenStore() {
        m_player->Click(STORE[0], STORE[1]);
        ++m_opens;
        ASSERT_TRUE(WaitCount("Store: open", m_opens)) << m_run.Log();
    }
    unsigned m_opens = 0;
    // The third tab's middle, from the bar's log line.
    float LeaveTabX() {
        const std::string log = m_run.Log();
        const size_t at = log.rfind("Store: tabs ");
        float e[6] = {}, width = 0;
        if (at == std::string::npos ||
            sscanf(log.c_str() + at, "Store: tabs %f-%f %f-%f %f-%f of %f", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5],
                   &width) != 7)
            return 0;
        return BAR_LEFT + (e[4] + e[5]) / 2;
    }
    // Settled, as the look accepts it.
    template <class Look>
    WindowShot Settled(const char failed[], Look look) {
        Sleep(600);  // the pages' fades
        return Wait(failed, look);
    }
};

}  // namespace

TEST_F(QmStore, OpensBehindTheWaitBox) {
    ASSERT_NO_FATAL_FAILURE(ReachSelect());
    m_servers->StoreFail(standin::STORE_C_OPEN, standin::STORE_NO_ANSWER);
    ASSERT_NO_FATAL_FAILURE(OpenStore());
    ASSERT_TRUE(m_run.WaitLog("Store: state 4", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("store open held")) << m_run.Log();
    Sleep(500);
    const WindowShot before = QmCapture(m_window);
    // The wait box comes after its first seconds, over the middle.
    const unsigned MIDDLE[4] = {440, 840, 430, 600};
    const unsigned plain = Brightness(before, MIDDLE);
    const WindowShot waiting = Wait("build/store-wait-failed.png", [&](const WindowShot& shot) {
        const unsigned now = Brightness(shot, MIDDLE);
        return now > plain + 6 || now + 6 < plain;
    });
    ASSERT_TRUE(waiting.width) << m_run.Log();
    QmSave(waiting, "qm/main/tests/store/store-1-wait.png", true);
    EXPECT_EQ(m_run.Log().find("Store: state 8"), std::string::npos);
}

TEST_F(QmStore, TheStartPageTheCartAndLeaving) {
    ASSERT_NO_FATAL_FAILURE(ReachSelect());
    ASSERT_NO_FATAL_FAILURE(OpenStore());
    ASSERT_TRUE(WaitStep("store open 0")) << m_run.Log();
    ASSERT_TRUE(WaitStep("store items")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Store: item list 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Store: state 8", QM_STEP_MS)) << m_run.Log();
    const unsigned PANEL_BOX[4] = {PANEL[0] + 20, PANEL[1] - 20, PANEL[2] + 20, PANEL[3] - 20};
    const WindowShot start = Settled("build/store-start-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(start.width);
    QmSave(start, "qm/main/tests/store/store-2-start.png", true);

    // The first product in the account's edition (territory 2, English: 2).
    m_player->Click(TILE_X[0], TILE_Y);
    ASSERT_TRUE(m_run.WaitLog("Store: state 9", QM_STEP_MS)) << m_run.Log();
    const WindowShot item = Settled("build/store-item-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(item.width);
    const unsigned itemPanel = Brightness(item, PANEL_BOX);
    m_player->Click(ADD[0], ADD[1]);
    ASSERT_TRUE(m_run.WaitLog("Store: add item 1: reason 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Store: the cart drop-down opens", QM_STEP_MS)) << m_run.Log();
    const WindowShot added = Settled("build/store-added-failed.png", [&](const WindowShot& shot) {
        return Brightness(shot, PANEL_BOX) + 6 < itemPanel || Brightness(shot, PANEL_BOX) > itemPanel + 6;
    });
    ASSERT_TRUE(added.width) << m_run.Log();
    QmSave(added, "qm/main/tests/store/store-3-added.png", true);
    EXPECT_GT(GoldBorder(added), 100u);
    EXPECT_EQ(GoldBorder(item), 0u);
    EXPECT_EQ(RedName(added), 0u);

    // The same product again is refused: one unit a purchase.
    m_player->Click(ADD[0], ADD[1]);
    ASSERT_TRUE(m_run.WaitLog("Store: add item 1: reason 1", QM_STEP_MS)) << m_run.Log();

    // A quantity of 0 keeps the line and blocks the checkout.
    m_player->Click(QUANTITY_X, LINE_Y0);
    m_player->Key(VK_END);
    m_player->Key(VK_BACK);
    m_player->Type(L"0");
    Sleep(800);
    const WindowShot zero = QmCapture(m_window);
    QmSave(zero, "qm/main/tests/store/store-4-quantity.png", true);
    EXPECT_GT(RedName(zero), 5u);
    EXPECT_GT(GoldBorder(zero), 100u);
    EXPECT_EQ(m_run.Log().find("Store: the cart drop-down closes"), std::string::npos);

    // Removing the last line closes the drop-down.
    m_player->Click(REMOVE_X, LINE_Y0);
    ASSERT_TRUE(m_run.WaitLog("Store: the cart drop-down closes", QM_STEP_MS)) << m_run.Log();
    const WindowShot removed = Settled("build/store-removed-failed.png", [&](const WindowShot& shot) {
        const unsigned now = Brightness(shot, PANEL_BOX);
        return now + 3 >= itemPanel && now <= itemPanel + 3;
    });
    ASSERT_TRUE(removed.width) << m_run.Log();
    QmSave(removed, "qm/main/tests/store/store-5-removed.png", true);
    EXPECT_EQ(GoldBorder(removed), 0u);

    // Leaving with an empty cart closes at once: the fade, and the select screen again.
    const float leave = LeaveTabX();
    ASSERT_GT(leave, BAR_LEFT) << m_run.Log();
    m_player->Click(leave, BAR_Y);
    ASSERT_TRUE(m_run.WaitLog("Store: closed", QM_STEP_MS)) << m_run.Log();
    const WindowShot back = Settled("build/store-back-failed.png", [](const WindowShot&) { return true; });
    QmSave(back, "qm/main/tests/store/store-6-closed.png", true);
    ASSERT_TRUE(WaitStep("store close")) << m_run.Log();
    // The select screen takes clicks again: the store opens once more.
    ASSERT_NO_FATAL_FAILURE(OpenStore());
}

TEST_F(QmStore, FailuresShowTheirErrorBoxes) {
    ASSERT_NO_FATAL_FAILURE(ReachSelect());
    // The open refused: box 27; confirming it on the first page closes the store.
    m_servers->StoreFail(standin::STORE_C_OPEN, 5);
    ASSERT_NO_FATAL_FAILURE(OpenStore());
    ASSERT_TRUE(m_run.WaitLog("Store: account reply 5", QM_STEP_MS)) << m_run.Log();
    const WindowShot refused = Settled("build/store-27-failed.png", [](const WindowShot&) { return true; });
    QmSave(refused, "qm/main/tests/store/store-7-error-open.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitCount("Store: closed", 1)) << m_run.Log();
    Sleep(1000);

    // The service busy: box 30; confirming it leaves the store usable, and
    // its cancel button leaves.
    m_servers->StoreFail(standin::STORE_C_OPEN, 11);
    ASSERT_NO_FATAL_FAILURE(OpenStore());
    ASSERT_TRUE(m_run.WaitLog("Store: account reply 11", QM_STEP_MS)) << m_run.Log();
    const WindowShot busy = Settled("build/store-30-failed.png", [](const WindowShot&) { return true; });
    QmSave(busy, "qm/main/tests/store/store-8-error-busy.png", true);
    m_player->Key(VK_RETURN);
    Sleep(800);
    m_player->Click(80, 565 + 1024 - 600);  // the cancel button, at the lower left
    ASSERT_TRUE(WaitCount("Store: closed", 2)) << m_run.Log();
    Sleep(1000);

    // The item list refused: box 28; confirming it closes the store.
    m_servers->StoreFail(standin::STORE_C_ITEMS, 7);
    ASSERT_NO_FATAL_FAILURE(OpenStore());
    ASSERT_TRUE(m_run.WaitLog("Store: item list 7", QM_STEP_MS)) << m_run.Log();
    const WindowShot items = Settled("build/store-28-failed.png", [](const WindowShot&) { return true; });
    QmSave(items, "qm/main/tests/store/store-9-error-items.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitCount("Store: closed", 3)) << m_run.Log();
}
