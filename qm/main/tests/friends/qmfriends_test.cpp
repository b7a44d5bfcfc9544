// The friends list in the program against the stand-ins: the client's
// status, said to the stand-in authentication server at login, is answered
// with the friends list it keeps; the list's key opens the dialog
// with the friends online (gold), offline (grey) and the ignored players.
// A name typed in the add field is asked for, comes in offline and then
// online (a person notification falls due two seconds later); a name the
// stand-in does not know is refused and stays in the field; a listed name
// typed in the ignore field moves that entry to the ignored players. An
// entry's menu offers its group's actions: the offline friend's moves it to
// the ignored players, the online friend's rename dialog gives it an alias
// the service keeps. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

// The online group's names in gold, the offline group's in grey.
bool Gold(uint32_t c) {
    return (c >> 16 & 255) > 225 && (c >> 8 & 255) > 200 && (c >> 8 & 255) < 245 && (c & 255) > 140 && (c & 255) < 205;
}
bool Grey(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 140 && r < 175 && g > 140 && g < 175 && b > 140 && b < 175 && r == g && g == b;
}
// Pixels of a kind in the rows y0..y1 of the window's columns x0..x1.
unsigned Count(const WindowShot& shot, bool (*kind)(uint32_t), unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    unsigned count = 0;
    for (unsigned y = y0; y < y1 && y < shot.height; ++y)
        for (unsigned x = x0; x < x1 && x < shot.width; ++x)
            count += kind(shot.Pixel(x, y));
    return count;
}

// The window lies at the view's left: the add field, the entries' name
// column and the entries' menu buttons left of their names.
const float ADD_FRIEND[2] = {150, 669}, ADD_IGNORED[2] = {150, 794};
const unsigned NAME_COLUMN[2] = {55, 140};
const float MENU_X = 43;
const unsigned WINDOW_RIGHT = 330, WINDOW_TOP = 560;
// The list's right edge, inside the window's frame (the world shows at its side).
const unsigned LIST_RIGHT = 300;
// The online friend's row, under the add field; its name ends before the
// column's middle, with an alias and the name in brackets past it.
const unsigned ONLINE_ROW = 688, ALIAS_AND_NAME_END = 112;

// The first row, from the top, of the offline friend's grey name; 0 for none.
unsigned GreyRow(const WindowShot& shot) {
    for (unsigned y = WINDOW_TOP; y < shot.height; ++y)
        if (Count(shot, Grey, NAME_COLUMN[0], y, NAME_COLUMN[1], y + 1) > 2)
            return y;
    return 0;
}

class QmFriends : public QmProgramTest {
protected:
    void Open(WindowShot* list) {
        ASSERT_NO_FATAL_FAILURE(EnterWorld());
        m_player->Key('N');
        ASSERT_TRUE(m_run.WaitLog("Friends: 3 entries", QM_STEP_MS)) << m_run.Log();
        *list = Wait("build/friends-1-list-failed.png", [](const WindowShot& s) {
            return Count(s, Gold, 0, 0, s.width, s.height) > 150 && Count(s, Grey, 0, 0, s.width, s.height) > 60;
        });
        ASSERT_TRUE(list->width) << m_run.Log();
    }
};

}  // namespace

TEST_F(QmFriends, TheListShowsTheServicesFriendsAddsRefusesAndMoves) {
    WindowShot list;
    ASSERT_NO_FATAL_FAILURE(Open(&list));
    QmSave(list, "qm/main/tests/friends/friends-1-list.png", true);
    const unsigned offlineBefore = GreyRow(list);
    ASSERT_TRUE(offlineBefore);

    // A name typed loosely is asked for as a name; it comes in offline, then online.
    m_player->Click(ADD_FRIEND[0], ADD_FRIEND[1]);
    m_player->Type(L"talia   moss");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("friend add Talia Moss 1")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Person: a notification of type 0 falls due (friend 1, guild member 0)", QM_STEP_MS))
        << m_run.Log();
    const WindowShot added = Wait("build/friends-2-added-failed.png", [&](const WindowShot& s) {
        return GreyRow(s) > offlineBefore + 10;  // one more online name above the offline one
    });
    ASSERT_TRUE(added.width) << m_run.Log();
    QmSave(added, "qm/main/tests/friends/friends-2-added.png", true);

    // A name the service does not know is refused: the chat says so.
    m_player->Click(ADD_FRIEND[0], ADD_FRIEND[1]);
    m_player->Type(L"Nobody Here");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("friend refused Nobody Here")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Friend: a request refused (error 12)", QM_STEP_MS)) << m_run.Log();
    // The name stays in the field for another try; Tab leaves it.
    m_player->Key(VK_TAB);

    // A name of the list typed in the ignore field moves that entry to the
    // ignored players: the online group loses a row.
    m_player->Click(ADD_IGNORED[0], ADD_IGNORED[1]);
    m_player->Type(L"talia moss");
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(m_run.WaitLog("Friends: moving an entry to category 2", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("friend move Talia Moss 2")) << m_run.Log();
    const WindowShot typed = Wait("build/friends-3-typed-failed.png", [&](const WindowShot& s) {
        const unsigned grey = GreyRow(s);
        return grey && grey + 10 < GreyRow(added);
    });
    ASSERT_TRUE(typed.width) << m_run.Log();

    // The offline friend's menu.
    const unsigned row = GreyRow(typed) + 4;
    m_player->Click(MENU_X, (float)row);
    ASSERT_TRUE(m_run.WaitLog("Friends: the menu of an entry of group 1, 3 items", QM_STEP_MS)) << m_run.Log();
    // The menu drops below its button: remove, ignore, rename.
    QmBox box;
    const WindowShot menu = Wait("build/friends-3-menu-failed.png", [&](const WindowShot& s) {
        box = ChangedBelow(typed, s, row + 8, WINDOW_RIGHT);
        return box.y1 > box.y0 + 30;
    });
    ASSERT_TRUE(menu.width) << m_run.Log();
    QmSave(menu, "qm/main/tests/friends/friends-3-menu.png", true);
    // Its second item moves the entry to the ignored players.
    const float item = (float)(box.y1 - box.y0) / 3;
    m_player->Click(box.MidX(), (float)box.y0 + 1.5f * item);
    ASSERT_TRUE(m_run.WaitLog("Friends: action 3 on an entry of group 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("friend move Oswin Reed 2")) << m_run.Log();
    // The offline group went with its only entry: the ignored players moved up into its place.
    const WindowShot moved = Wait("build/friends-4-moved-failed.png", [&](const WindowShot& s) {
        const QmBox changed = ChangedBelow(typed, s, row - 30, WINDOW_RIGHT);
        return changed.y1 > changed.y0 + 40 && Count(s, Grey, NAME_COLUMN[0], row - 4, NAME_COLUMN[1], row + 4) < 3;
    });
    ASSERT_TRUE(moved.width) << m_run.Log();
    QmSave(moved, "qm/main/tests/friends/friends-4-moved.png", true);

    // The online friend's menu: whisper, remove, ignore, rename. The rename
    // dialog asks the service for the alias the friend is known by, and the
    // entry shows it with the character's name.
    const unsigned mira = ONLINE_ROW;
    m_player->Click(MENU_X, (float)mira);
    ASSERT_TRUE(m_run.WaitLog("Friends: the menu of an entry of group 0, 4 items", QM_STEP_MS)) << m_run.Log();
    QmBox actions;
    const WindowShot offered = Wait("build/friends-5-actions-failed.png", [&](const WindowShot& s) {
        actions = ChangedBelow(moved, s, mira + 8, WINDOW_RIGHT);
        return actions.y1 > actions.y0 + 40;
    });
    ASSERT_TRUE(offered.width) << m_run.Log();
    m_player->Click(actions.MidX(), (float)actions.y0 + 3.5f * (float)(actions.y1 - actions.y0) / 4);
    ASSERT_TRUE(m_run.WaitLog("Friends: action 5 on an entry of group 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Friends: renaming an entry", QM_STEP_MS)) << m_run.Log();
    m_player->Type(L"Mimi");
    const WindowShot renaming = Wait("build/friends-5-rename-failed.png", [&](const WindowShot& s) {
        return ChangedBelow(offered, s, 0, s.width).count > 3000;
    });
    ASSERT_TRUE(renaming.width) << m_run.Log();
    QmSave(renaming, "qm/main/tests/friends/friends-5-rename.png", true);
    m_player->Key(VK_RETURN);
    ASSERT_TRUE(WaitStep("friend alias Mimi")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Friends: the rename answered (error 0)", QM_STEP_MS)) << m_run.Log();
    // The dialog went; only the name row changed, longer by the character's name.
    const WindowShot renamed = Wait("build/friends-6-renamed-failed.png", [&](const WindowShot& s) {
        const QmBox row = ChangedBelow(moved, s, mira - 8, LIST_RIGHT);
        return row.count && row.y1 < mira + 8 && row.x1 > ALIAS_AND_NAME_END;
    });
    ASSERT_TRUE(renamed.width) << m_run.Log();
    QmSave(renamed, "qm/main/tests/friends/friends-6-renamed.png", true);
}
