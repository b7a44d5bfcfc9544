// The guild window in the program against the stand-ins: opened with its key
// before the guild data came it waits empty; the stand-in game server's
// guild fills it in place with the title, the status line and the roster,
// whose categories run leader, officers, members, invitees and guests with
// the online members first. The leader opens an online member's menu,
// chooses the promotion and confirms it: its transaction goes to the stand-in
// (0xc4), whose success is posted to chat and moves the member to the
// officers. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// The window lies at the view's left; its entries' states stand in a column
// right of the names, online ones in gold.
const float STATUS_TAB[2] = {106, 625};  // the page buttons' second
const float EDIT_BUTTON[2] = {171, 777};  // the message of the day's first button
const float INVITATIONS_TAB[2] = {170, 625}, ALLIANCE_TAB[2] = {240, 625};
const float FIRST_INVITATION[2] = {100, 700};
// The alliance page: the first member guild's row and the remove button atop the column at the right.
const float HARBOUR_WATCH[2] = {130, 752}, REMOVE_BUTTON[2] = {305, 705};
const unsigned WINDOW_RIGHT = 390, ROWS_TOP = 640, STATE_LEFT = 280, STATE_RIGHT = 360;

// The rows of gold state texts, top down: each run of rows' middle.
std::vector<unsigned> OnlineRows(const WindowShot& shot) {
    std::vector<unsigned> rows;
    unsigned runStart = 0, runEnd = 0;
    for (unsigned y = ROWS_TOP; y < shot.height; ++y) {
        bool gold = false;
        for (unsigned x = STATE_LEFT; x < STATE_RIGHT && !gold; ++x)
            gold = Gold(shot.Pixel(x, y));
        if (gold) {
            if (!runEnd || y > runEnd + 2)
                runStart = y;
            runEnd = y;
        } else if (runEnd && y == runEnd + 3) {
            rows.push_back((runStart + runEnd) / 2);
        }
    }
    return rows;
}
// The first gold pixel of a row's name.
unsigned NameLeft(const WindowShot& shot, unsigned row) {
    for (unsigned x = 0; x < STATE_LEFT; ++x)
        for (unsigned y = row - 3; y <= row + 3; ++y)
            if (Gold(shot.Pixel(x, y)))
                return x;
    return 0;
}

class QmGuild : public QmProgramTest {
protected:
    // The guild's window open at its roster, once its names show.
    void OpenRoster(WindowShot* roster) {
        ASSERT_NO_FATAL_FAILURE(EnterWorld());
        m_servers->GuildWorld();
        ASSERT_TRUE(WaitStep("world: guild")) << m_run.Log();
        m_player->Key('G');
        ASSERT_TRUE(m_run.WaitLog("GuildRoster: 8 members", QM_STEP_MS)) << m_run.Log();
        *roster = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
            return s.width && Count(s, Gold) > 150 ? std::optional(true) : std::nullopt;
        });
        if (!roster->width)
            QmSave(QmCapture(m_window), "build/guild-roster-failed.png");
        ASSERT_TRUE(roster->width) << m_run.Log();
    }
};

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
    // The name line's brackets around the tag are text, not a grammar tag.
    EXPECT_EQ(QmLogLinesWith(m_run.Log(), "Invalid text fixup"), "");
}

TEST_F(QmGuild, AMembersActionRunsAsATransactionAfterAsking) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->GuildWorld();
    ASSERT_TRUE(WaitStep("world: guild")) << m_run.Log();
    m_player->Key('G');
    ASSERT_TRUE(m_run.WaitLog("GuildRoster: 8 members", QM_STEP_MS)) << m_run.Log();
    // The leader's, an officer's and a member's rows are online.
    std::vector<unsigned> rows;
    const WindowShot roster = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        rows = s.width ? OnlineRows(s) : std::vector<unsigned>();
        return rows.size() == 3 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(roster.width) << m_run.Log();
    const unsigned member = rows[2], nameLeft = NameLeft(roster, member);
    ASSERT_GT(nameLeft, 20u);

    // The menu button stands left of the name.
    m_player->Click((float)nameLeft - 18, (float)member);
    ASSERT_TRUE(m_run.WaitLog("GuildMember: the menu of member 4, 4 items", QM_STEP_MS)) << m_run.Log();
    QmBox menu;
    const WindowShot open = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        if (!s.width)
            return std::nullopt;
        menu = ChangedBelow(roster, s, member + 8, WINDOW_RIGHT);
        return menu.y1 > menu.y0 + 40 ? std::optional(true) : std::nullopt;
    });
    if (!open.width)
        QmSave(QmCapture(m_window), "build/guild-2-menu-failed.png");
    ASSERT_TRUE(open.width) << m_run.Log();
    QmSave(open, "qm/main/tests/guild/guild-2-menu.png", true);
    // Below the whisper item and its separator: the promotion.
    m_player->Click((float)(menu.x0 + menu.x1) / 2, (float)(menu.y0 + menu.y1) / 2);
    ASSERT_TRUE(m_run.WaitLog("GuildMember: asking about action 16 on member 4", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, open) > 2000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    QmSave(asking, "qm/main/tests/guild/guild-3-confirm.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: guild 0xc4 1 Tobin Reed")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildTransaction: 1 of type 16 succeeded", QM_STEP_MS)) << m_run.Log();
    // The member moved up to the officers: the online rows are no longer where they were.
    const WindowShot done = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && OnlineRows(s) != rows ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(done.width) << m_run.Log();
    QmSave(done, "qm/main/tests/guild/guild-4-done.png", true);
}

// The status page: the message of the day with its author over the history,
// newest first; the leader edits the message and submits it with Enter, and
// the stand-in's answer names the leader as its author.
TEST_F(QmGuild, TheStatusPageEditsTheMessageOfTheDay) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->GuildWorld();
    ASSERT_TRUE(WaitStep("world: guild")) << m_run.Log();
    m_player->Key('G');
    ASSERT_TRUE(m_run.WaitLog("GuildRoster: 8 members", QM_STEP_MS)) << m_run.Log();
    const WindowShot roster = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && OnlineRows(s).size() == 3 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(roster.width) << m_run.Log();
    m_player->Click(STATUS_TAB[0], STATUS_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Guild: page 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildHistory: 2 entries", QM_STEP_MS)) << m_run.Log();
    const WindowShot status = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, roster) > 3000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(status.width) << m_run.Log();
    QmSave(status, "qm/main/tests/guild/guild-5-status.png", true);

    m_player->Click(EDIT_BUTTON[0], EDIT_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("GuildMotd: editing", QM_STEP_MS)) << m_run.Log();
    m_player->Type(L"Bring lanterns to the gate.");  // the focus takes the whole text: the typing replaces it
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("GuildMotd: submitted 27 characters", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: guild 0xc5 Bring lanterns to the gate.")) << m_run.Log();
    const WindowShot edited = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, status) > 300 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(edited.width) << m_run.Log();
    QmSave(edited, "qm/main/tests/guild/guild-6-edited.png", true);
}

// The invitations page of a guild's member: the guest invitation to another
// guild's hall with its inviter, date and time left (61 minutes: 2 hours).
TEST_F(QmGuild, TheInvitationsPageShowsTheGuestInvitations) {
    WindowShot roster;
    ASSERT_NO_FATAL_FAILURE(OpenRoster(&roster));
    m_player->Click(INVITATIONS_TAB[0], INVITATIONS_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Guild: page 2", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildInvitationList: kind 1, 1 invitations", QM_STEP_MS)) << m_run.Log();
    const WindowShot page = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, roster) > 3000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(page.width) << m_run.Log();
    QmSave(page, "qm/main/tests/guild/guild-7-invitations.png", true);
    // A click on the invitation selects it.
    m_player->Click(FIRST_INVITATION[0], FIRST_INVITATION[1]);
    ASSERT_TRUE(m_run.WaitLog("GuildInvitationList: kind 1, invitation 0 selected", QM_STEP_MS)) << m_run.Log();
}

// The alliance page of its leading guild's leader: the leader, the member
// guilds and the invited guild in their categories, each with its faction
// points and date, the invited guilds' category with the editor that invites
// a guild, the buttons in a column at the right, and the other alliance's
// offer below. A member guild selected and removed after asking: its
// transaction goes to the stand-in (0xc0), whose success takes it out.
TEST_F(QmGuild, TheAlliancePageRemovesAGuildAfterAsking) {
    WindowShot roster;
    ASSERT_NO_FATAL_FAILURE(OpenRoster(&roster));
    m_player->Click(ALLIANCE_TAB[0], ALLIANCE_TAB[1]);
    ASSERT_TRUE(m_run.WaitLog("Guild: page 3", QM_STEP_MS)) << m_run.Log();
    // The leading guild, first of the first category, is selected.
    ASSERT_TRUE(m_run.WaitLog("GuildAlliance: 4 guilds, guild 33 selected", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildInvitationList: kind 0, 1 invitations", QM_STEP_MS)) << m_run.Log();
    const WindowShot page = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, roster) > 3000 ? std::optional(true) : std::nullopt;
    });
    if (!page.width)
        QmSave(QmCapture(m_window), "build/guild-8-alliance-failed.png");
    ASSERT_TRUE(page.width) << m_run.Log();
    QmSave(page, "qm/main/tests/guild/guild-8-alliance.png", true);

    m_player->Click(HARBOUR_WATCH[0], HARBOUR_WATCH[1]);
    ASSERT_TRUE(m_run.WaitLog("GuildAlliance: guild 34 selected", QM_STEP_MS)) << m_run.Log();
    m_player->Click(REMOVE_BUTTON[0], REMOVE_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("GuildAlliance: asking about transaction 12 on guild 34", QM_STEP_MS)) << m_run.Log();
    const WindowShot asking = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, page) > 2000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(asking.width) << m_run.Log();
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("world: guild 0xc0 1 Harbour Watch")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildTransaction: 1 of type 12 succeeded", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("GuildAlliance: guild 0 selected", QM_STEP_MS)) << "the removed guild's selection went";
    const WindowShot removed = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, page) > 300 && Changed(s, asking) > 2000 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(removed.width) << m_run.Log();
    QmSave(removed, "qm/main/tests/guild/guild-9-removed.png", true);
}

// A member's tooltip under the pointer: the officer's names, the date it
// joined and its state.
TEST_F(QmGuild, AMembersTooltipShowsItsDetails) {
    WindowShot roster;
    ASSERT_NO_FATAL_FAILURE(OpenRoster(&roster));
    std::vector<unsigned> rows;
    const WindowShot online = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        rows = s.width ? OnlineRows(s) : std::vector<unsigned>();
        return rows.size() == 3 ? std::optional(true) : std::nullopt;
    });
    ASSERT_TRUE(online.width) << m_run.Log();
    m_player->Move((float)NameLeft(online, rows[1]) + 20, (float)rows[1]);
    const WindowShot tip = WaitForPicture(m_window, [&](const WindowShot& s) -> std::optional<bool> {
        return s.width && Changed(s, online) > 1000 ? std::optional(true) : std::nullopt;
    });
    if (!tip.width)
        QmSave(QmCapture(m_window), "build/guild-10-tip-failed.png");
    ASSERT_TRUE(tip.width) << m_run.Log();
    QmSave(tip, "qm/main/tests/guild/guild-10-tip.png", true);
}
