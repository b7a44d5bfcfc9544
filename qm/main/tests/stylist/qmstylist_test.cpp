// The stylist in the program against the stand-ins: the game server opens
// the window (the project's own 0x220), which shows the player's look on its
// preview doll, framed on the head. The picture is kept beside this test.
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

// The pixels two pictures of one size differ in.
unsigned Changed(const WindowShot& a, const WindowShot& b) {
    unsigned n = 0;
    for (unsigned y = 0; y < a.height; ++y)
        for (unsigned x = 0; x < a.width; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

}  // namespace

TEST_F(QmStylist, TheServerOpensTheWindowWithThePlayersLook) {
    const unsigned WINDOW_PIXELS = 40000;
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = Wait("build/stylist-0-world-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->StylistWorld();
    ASSERT_TRUE(m_run.WaitLog("Stylist: look", QM_STEP_MS)) << m_run.Log();
    const WindowShot open = Wait("build/stylist-1-open-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && s.height == before.height && Changed(s, before) > WINDOW_PIXELS &&
               LargestSkinArea(s) > FACE_PIXELS;
    });
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/stylist/stylist-1-open.png", true);
    // Nothing changed yet: Apply waits and nothing went out.
    EXPECT_EQ(m_run.Log().find("Stylist: new look"), std::string::npos);
}
