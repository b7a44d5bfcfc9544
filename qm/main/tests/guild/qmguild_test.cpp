// The guild window in the program against the stand-ins: opened with its key
// before the guild data came it waits empty; the stand-in game server's
// guild fills it in place with the title, the status line and the roster,
// whose categories run leader, officers, members, invitees and guests with
// the online members first. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The names of online members and the leader's title in gold; offline members grey.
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

using QmGuild = QmProgramTest;

}  // namespace

TEST_F(QmGuild, TheWindowWaitsForTheGuildThenShowsTheRosterByRank) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = QmCapture(m_window);
    m_player->Key('G');
    ASSERT_TRUE(m_run.WaitLog("Guild: waiting for the guild data", QM_STEP_MS)) << m_run.Log();

    m_servers->GuildWorld();
    ASSERT_TRUE(WaitStep("world: guild")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Guild: guilded", QM_STEP_MS)) << "the data filled the open window" << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildRoster: 8 members", QM_STEP_MS)) << m_run.Log();

    const WindowShot roster = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, before) > 5000 && Count(s, Gold) > 150 && Count(s, Grey) > 100
                   ? std::optional(true)
                   : std::nullopt;
    });
    if (!roster.width)
        QmSave(QmCapture(m_window), "build/guild-1-roster-failed.png");
    ASSERT_TRUE(roster.width) << m_run.Log();
    QmSave(roster, "qm/main/tests/guild/guild-1-roster.png", true);
}
