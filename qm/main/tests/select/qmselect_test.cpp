// Selection in the program against the stand-ins: the player enters the
// world and the game server brings two allies of the player's party to
// stand at its left, player 8's character and a henchman. A click on the
// ally player's character reports the player (0x4a), a click on the
// henchman the agent (0x48), and the compass rings the henchman's dot; a
// double click on the henchman acts on it, going to it (world action 1,
// 0x39). The picture of the selected henchman is kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// Left of the player, who stands at the middle of the window's lower half;
// the walker walks on its right. It begins under the party window, which in
// an outpost carries the forming panel under its roster.
const unsigned LEFT[4] = {0, 320, 600, 900};
// The compass's disc (as qm/main/tests/compass lays it out), below its north sign.
const unsigned DISC_CENTRE[2] = {1185, 95}, DISC_RADIUS = 60;

bool Changed(uint32_t a, uint32_t b) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const int d = (int)(a >> shift & 255) - (int)(b >> shift & 255);
        if (d < -40 || d > 40)
            return true;
    }
    return false;
}

// A figure that came: a run of columns where its blue tunic stands over what
// was there (the moving light changes the ground's shade, never to blue), and
// the middle of those pixels.
struct Figure {
    unsigned count;
    float x, y;
};
std::vector<Figure> NewFigures(const WindowShot& before, const WindowShot& after) {
    auto came = [&](unsigned x, unsigned y) {
        return Changed(before.Pixel(x, y), after.Pixel(x, y)) && Tunic(after.Pixel(x, y));
    };
    std::vector<unsigned> columns(LEFT[2]);
    for (unsigned y = LEFT[1]; y < LEFT[3]; ++y)
        for (unsigned x = LEFT[0]; x < LEFT[2]; ++x)
            columns[x] += came(x, y);
    std::vector<Figure> figures;
    const unsigned GAP = 12;
    for (unsigned x = LEFT[0]; x < LEFT[2];) {
        if (columns[x] < 4) {
            ++x;
            continue;
        }
        unsigned end = x, last = x;
        while (end < LEFT[2] && end - last <= GAP) {
            if (columns[end] >= 4)
                last = end;
            ++end;
        }
        Figure f = {0, 0, 0};
        for (unsigned cx = x; cx <= last; ++cx)
            for (unsigned y = LEFT[1]; y < LEFT[3]; ++y)
                if (came(cx, y)) {
                    ++f.count;
                    f.x += (float)cx;
                    f.y += (float)y;
                }
        if (f.count >= 150) {
            f.x /= (float)f.count;
            f.y /= (float)f.count;
            figures.push_back(f);
        }
        x = last + 1;
    }
    return figures;
}

struct Standing {
    std::vector<Figure> figures;
    bool operator!=(const Standing& o) const {
        if (figures.size() != o.figures.size())
            return true;
        for (size_t i = 0; i < figures.size(); ++i)
            if (std::abs(figures[i].x - o.figures[i].x) > 4 || std::abs(figures[i].y - o.figures[i].y) > 4)
                return true;
        return false;
    }
};

// The compass's selection ring, yellow, in the disc's lower three quarters.
unsigned RingPixels(const WindowShot& shot) {
    unsigned count = 0;
    for (unsigned y = DISC_CENTRE[1] - DISC_RADIUS / 2; y < DISC_CENTRE[1] + DISC_RADIUS; ++y)
        for (unsigned x = DISC_CENTRE[0] - DISC_RADIUS; x < DISC_CENTRE[0] + DISC_RADIUS; ++x) {
            const uint32_t c = shot.Pixel(x, y);
            count += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 200 && (c & 255) < 100;
        }
    return count;
}

class QmSelect : public QmProgramTest {
protected:
    unsigned StepCount(const std::string& step) {
        const std::vector<std::string> steps = m_servers->Steps();
        return (unsigned)std::count(steps.begin(), steps.end(), step);
    }
};

}  // namespace

TEST_F(QmSelect, TheOwnPartysAlliesAreReportedAndADoubleClickActs) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    // The world at rest (its left side still) before the allies come.
    const WindowShot before = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<uint32_t> {
        if (!shot.width)
            return std::nullopt;
        uint32_t sum = 0;
        for (unsigned y = LEFT[1]; y < LEFT[3]; y += 8)
            for (unsigned x = LEFT[0]; x < LEFT[2]; x += 8)
                sum += shot.Pixel(x, y) >> 8 & 255;
        return sum ? std::optional(sum / 64) : std::nullopt;
    });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->AllyWorld();
    ASSERT_TRUE(WaitStep("world: allies")) << m_run.Log();
    // Until they stand: the same figures in the same places, give or take
    // their breath (their count holds while they are still walking in).
    const WindowShot arrived = WaitForPicture(m_window, [&](const WindowShot& shot) -> std::optional<Standing> {
        if (!shot.width)
            return std::nullopt;
        Standing standing{NewFigures(before, shot)};
        return standing.figures.size() >= 2 ? std::optional(standing) : std::nullopt;
    });
    if (!arrived.width)
        QmSave(QmCapture(m_window), "build/select-allies-failed.png");
    ASSERT_TRUE(arrived.width) << m_run.Log();
    const std::vector<Figure> figures = NewFigures(before, arrived);
    ASSERT_EQ(figures.size(), 2u);
    // The ally player's stands nearer the player, at the right; the henchman farther left.
    const Figure &henchman = figures[0], &ally = figures[1];
    EXPECT_EQ(RingPixels(arrived), 0u);

    m_player->Click(ally.x, ally.y);
    ASSERT_TRUE(WaitStep("world: select player 8")) << m_run.Log();
    m_player->Click(henchman.x, henchman.y);
    ASSERT_TRUE(WaitStep("world: select agent 5")) << m_run.Log();
    const WindowShot selected = WaitForPicture(m_window, [](const WindowShot& shot) -> std::optional<bool> {
        return shot.width && RingPixels(shot) > 10 ? std::optional(true) : std::nullopt;
    });
    if (!selected.width)
        QmSave(QmCapture(m_window), "build/select-1-henchman-failed.png");
    ASSERT_TRUE(selected.width) << m_run.Log();
    QmSave(selected, "qm/main/tests/select/select-1-henchman.png", true);
    EXPECT_EQ(StepCount("world: select player 4") + StepCount("world: select agent 2"), 0u)
        << "the standing figure, of no one's side, was not clicked";

    // A double click on the henchman goes to it.
    const unsigned actedBefore = StepCount("world: world action 1 on 5");
    m_player->DoubleClick(henchman.x, henchman.y);
    for (const DWORD start = GetTickCount(); StepCount("world: world action 1 on 5") <= actedBefore &&
                                             GetTickCount() - start < QM_STEP_MS;
         Sleep(50)) {
    }
    EXPECT_GT(StepCount("world: world action 1 on 5"), actedBefore) << m_run.Log();
}
