// The scene's states, its messages 70-83, the notifications it relays to the
// Game frame and the return to login.
#include "qm/char/cli/charcliappear.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/pregame/tests/pgtest.h"

using namespace pgtest;

namespace {

// Only the profession is set; the other fields of the packed appearance stay zero.
const uint32_t APPEARANCE = CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 2);

}  // namespace

// Covers what exists right after creation with a login: state, child frames, sound and file
// requests, the loaded stage and its anchor.
TEST_F(Scene, SetUpAtTheLogin) {
    PregameScene* s = Create(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_NE(Child(UI_PREGAME_CHILD_LOGIN), 0u);
    EXPECT_NE(Child(UI_PREGAME_CHILD_DNSTAT), 0u);
    EXPECT_EQ(Child(UI_PREGAME_CHILD_SELECT), 0u);
    // The whole log is compared, so both the order and the absence of any further request are
    // checked.
    const std::vector<std::string> asked = {"stop 500", "request 134812 flags 17", "play 96693 65"};
    EXPECT_EQ(s_asked, asked);
    // The stage: every model of the generated archive, and the anchor its attach point gives
    // (until the stage animates, the model system answers the model's own place).
    for (HModel m : s->m_models)
        EXPECT_TRUE(ModelIsLoaded(m));
    // Reads the attach point again under the key the stage uses, so the anchor is compared with
    // the model's own answer and not with a fixed number.
    TArray<Coord3f> positions, directions;
    ModelGetAttachPoints(s->m_models[PREGAME_MODEL_SCENE], 36543, &positions, &directions);
    ASSERT_EQ(positions.Count(), 1u);
    EXPECT_EQ(s->m_anchor.y, positions[0].y);
    EXPECT_EQ(s->m_anchorForward.y, 1.0f);
    EXPECT_TRUE(s_broadcasts.empty());
    // The music starts once its file is there, tested every second.
    FrameTimersAdvance(0.01f);
    EXPECT_EQ(s_asked.size(), 3u);
    // The file appears between two ticks. The next advance is slightly over a second so that the
    // one-second check is sure to fall due.
    s_present.insert(134812);
    FrameTimersAdvance(1.01f);
    EXPECT_EQ(s_asked.back(), "play 134812 67");
    // Only one scene may exist at a time. The death check runs in a child process, so the scene of
    // this test is not affected.
    EXPECT_DEATH(Create(true), "!s_scene");
}

// Without a login the scene announces character select while it is being created, and that must be
// its only broadcast.
TEST_F(Scene, WithoutALoginParameterStraightToCharacterSelect) {
    PregameScene* s = Create(false);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_SELECT);
    EXPECT_EQ(s->m_pitch.m_target, 0.0190058f);
    EXPECT_EQ(s_broadcasts, std::vector<unsigned>{UI_MSG_CHAR_SELECT_ENTER});
}

// Each row gives a notification from a child and the code and parameter the Game frame must
// receive. The codes are translated, not passed on: 6 becomes 11 from the login frame but 7 from
// the select frame.
TEST_F(Scene, RelaysToTheGameFrame) {
    Create(true);
    // A scene that starts at the login has no select or choice frame yet, so both are made by hand
    // to have senders for the notifications.
    FrameCreate(m_frame, 0, UI_PREGAME_CHILD_SELECT, ScreenProc, 0);
    FrameCreate(m_frame, 0, UI_PREGAME_CHILD_CHOICE, ScreenProc, 0);
    struct Case {
        unsigned child, code;
        uintptr_t param;
        unsigned raised;
        // Where the raised parameter is 0, the sender's own parameter is dropped: login code 8
        // with 9 arrives as code 9 with 0.
        uintptr_t raisedParam;
    } cases[] = {
        {UI_PREGAME_CHILD_LOGIN, 6, 0x1234, 11, 0x1234}, {UI_PREGAME_CHILD_LOGIN, 7, 5, 6, 5},
        {UI_PREGAME_CHILD_LOGIN, 8, 9, 9, 0},            {UI_PREGAME_CHILD_SELECT, 6, 9, 7, 0},
        {UI_PREGAME_CHILD_SELECT, 12, 44, 10, 44},       {UI_PREGAME_CHILD_SELECT, 14, 45, 12, 45},
        {UI_PREGAME_CHILD_SELECT, 16, 46, 13, 46},       {UI_PREGAME_CHILD_CHOICE, 7, 47, 14, 47},
    };
    for (const Case& c : cases) {
        s_raised.clear();
        Notify(c.child, c.code, c.param);
        ASSERT_EQ(s_raised.size(), 1u) << c.child << " " << c.code;
        EXPECT_EQ(s_raised[0].code, c.raised);
        EXPECT_EQ(s_raised[0].param, c.raisedParam);
    }
    // Other codes are not relayed.
    s_raised.clear();
    for (unsigned child : {UI_PREGAME_CHILD_LOGIN, UI_PREGAME_CHILD_SELECT, UI_PREGAME_CHILD_CHOICE})
        Notify(child, 17, 0);
    // The same code 6 is relayed when the login frame sends it, so this shows that the sender
    // counts as well as the code.
    Notify(UI_PREGAME_CHILD_DNSTAT, 6, 0);
    EXPECT_TRUE(s_raised.empty());
}

// Follows a login through to character select.
TEST_F(Scene, LoggedInFadesTheLoginAndEntersSelect) {
    Create(true);
    // The id is kept from before the login, so the same frame can be checked while it fades: still
    // valid, but no longer enabled.
    const FrameId login = Child(UI_PREGAME_CHILD_LOGIN);
    FrameSendMsg(m_frame, PREGAME_MSG_AUTO_LOGIN, nullptr, nullptr);
    EXPECT_EQ(s_screenMsgs.back(), std::make_pair((unsigned)UI_PREGAME_CHILD_LOGIN, 79u));
    FrameSendMsg(m_frame, PREGAME_MSG_LOGGED_IN, nullptr, nullptr);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    EXPECT_TRUE(FrameIsValid(login));
    EXPECT_FALSE(FrameIsEnabled(login));
    EXPECT_EQ(s_broadcasts, std::vector<unsigned>{UI_MSG_CHAR_SELECT_ENTER});
    // Automatic login is allowed only in the login state, and that state has just been left.
    EXPECT_DEATH(FrameSendMsg(m_frame, PREGAME_MSG_AUTO_LOGIN, nullptr, nullptr), "IsStateLogin\\(\\)");
    // The select frame is asked to refresh.
    FrameSendMsg(m_frame, PREGAME_MSG_SELECT_REFRESH, nullptr, nullptr);
    EXPECT_EQ(s_screenMsgs.back(), std::make_pair((unsigned)UI_PREGAME_CHILD_SELECT, 73u));
}

// Walks through creating a character and back: choose a slot, build a model, dress it, end
// creation and return to the list with the old selection.
TEST_F(Scene, CreationRoundTrip) {
    PregameScene* s = Create(false);
    AddCharacter(Entry(L"Ann", APPEARANCE));
    Notify(UI_PREGAME_CHILD_SELECT, 7, 0);  // an empty slot
    ASSERT_EQ(s->m_charSlots.Count(), 2u);
    // Starts at a value that is neither the expected answer nor PREGAME_NONE, so the message has
    // to write it.
    unsigned slot = 7;
    FrameSendMsg(m_frame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, PREGAME_NONE);
    FrameSendMsg(m_frame, PREGAME_MSG_CREATE_BEGIN, nullptr, nullptr);  // no slot chosen: nothing
    EXPECT_EQ(s->m_charCreation, PREGAME_NONE);

    // Choosing slot 0 (held by Ann) opens the choice page in the login view.
    Notify(UI_PREGAME_CHILD_SELECT, 8, 0);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_CREATE_PREPARE);
    EXPECT_FALSE(FrameIsShown(Child(UI_PREGAME_CHILD_SELECT)));
    EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_LOGIN);
    FrameSendMsg(m_frame, PREGAME_MSG_CREATE_BEGIN, nullptr, nullptr);
    // The slot chosen above was 0, but Ann's model is there, so creation takes slot 1.
    EXPECT_EQ(s->m_charCreation, 1u);  // the first slot without a model
    ASSERT_NE(s->m_charSlots[1].model, nullptr);
    EXPECT_EQ(UiCharModelGetControlled(), s->m_charSlots[1].model);
    EXPECT_FALSE(FrameIsShown(Child(UI_PREGAME_CHILD_CHOICE)));
    FrameSendMsg(m_frame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, 1u);

    // Starts at -1 so that the 0 expected below can only come from the scene.
    float height = -1;
    FrameSendMsg(m_frame, PREGAME_MSG_GET_CREATE_HEIGHT, nullptr, &height);
    EXPECT_EQ(height, 0.0f);  // nothing built yet
    FrameSendMsg(m_frame, PREGAME_MSG_SET_CREATE_APPEARANCE, (void*)(uintptr_t)APPEARANCE, nullptr);
    FrameSendMsg(m_frame, PREGAME_MSG_GET_CREATE_HEIGHT, nullptr, &height);
    EXPECT_EQ(height, 72.0f);
    float span[2] = {};
    FrameSendMsg(m_frame, PREGAME_MSG_GET_CREATE_SPAN, nullptr, span);
    EXPECT_LT(span[0], span[1]);
    // The item has to be known to the item client before the scene is asked to put it on.
    ItemCliSetItem(44, ItemCliData{});  // an item the item client knows, into equipment slot 3
    // The message takes a pair, the item id first and the equipment slot second.
    const uint32_t item[2] = {44, 3};
    FrameSendMsg(m_frame, PREGAME_MSG_SET_CREATE_ITEM, (void*)item, nullptr);
    uint32_t id, color, third;
    EXPECT_TRUE(CompositeGetSlotItem(UiCharModelGetComposite(s->m_charSlots[1].model), 3, &id, &color, &third));
    EXPECT_EQ(id, item[0]);
    // The item client's data is not part of the scene, so it is cleared here and does not carry
    // over into other tests.
    ItemCliClear();
    // The parameter works as a switch: non-zero selects the slot under creation and null clears
    // the selection.
    FrameSendMsg(m_frame, PREGAME_MSG_FOCUS_CREATION, (void*)1, nullptr);
    EXPECT_EQ(s->m_selectedSlot, 1u);
    FrameSendMsg(m_frame, PREGAME_MSG_FOCUS_CREATION, nullptr, nullptr);
    EXPECT_EQ(s->m_selectedSlot, PREGAME_NONE);

    // Ending creation shows the choice page again and lets the creation model go.
    FrameSendMsg(m_frame, PREGAME_MSG_CREATE_END, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(Child(UI_PREGAME_CHILD_CHOICE)));
    EXPECT_EQ(s->m_charCreation, PREGAME_NONE);
    // The slot itself remains and only its model goes, while Ann in slot 0 is untouched.
    EXPECT_EQ(s->m_charSlots[1].model, nullptr);
    EXPECT_NE(s->m_charSlots[0].model, nullptr);

    // Leaving the choice page: the select frame's selection comes back.
    s_selectAnswer = 0;
    Notify(UI_PREGAME_CHILD_CHOICE, 6, 0);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    EXPECT_EQ(s->m_selectedSlot, 0u);
    EXPECT_TRUE(FrameIsShown(Child(UI_PREGAME_CHILD_SELECT)));
    EXPECT_EQ(UiCharModelGetControlled(), s->m_charSlots[0].model);
    EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_SELECT);
    // There are two slots, so 2 is the first index out of range.
    EXPECT_DEATH(Notify(UI_PREGAME_CHILD_SELECT, 8, 2), "slot < m_charSlots.Count\\(\\)");
}

// Hiding the select frame clears the selection but stores it in m_savedSlot. Showing the frame
// again puts it back, so Ann in slot 0 is selected once more.
TEST_F(Scene, ShowActiveKeepsTheSelection) {
    PregameScene* s = Create(false);
    AddCharacter(Entry(L"Ann", APPEARANCE));
    Notify(UI_PREGAME_CHILD_SELECT, 15, (uintptr_t)L"Ann");
    EXPECT_EQ(s->m_selectedSlot, 0u);
    FrameSendMsg(m_frame, PREGAME_MSG_SHOW_ACTIVE, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(Child(UI_PREGAME_CHILD_SELECT)));
    EXPECT_EQ(s->m_selectedSlot, PREGAME_NONE);
    EXPECT_EQ(s->m_savedSlot, 0u);
    FrameSendMsg(m_frame, PREGAME_MSG_SHOW_ACTIVE, (void*)1, nullptr);
    EXPECT_TRUE(FrameIsShown(Child(UI_PREGAME_CHILD_SELECT)));
    EXPECT_EQ(s->m_selectedSlot, 0u);
}

// Logs out with a character selected and checks that slots, selection, camera and child frames all
// go back to the login's state.
TEST_F(Scene, LogoutReturnsToLogin) {
    PregameScene* s = Create(false);
    UiCharModel* ann = AddCharacter(Entry(L"Ann", APPEARANCE));
    UiCharModelAddRef(ann);  // the test's own, to see the scene's go
    Notify(UI_PREGAME_CHILD_SELECT, 15, (uintptr_t)L"Ann");
    // Creation and selection have already left entries in both logs. Emptying them lets the
    // logout's own entries be compared exactly.
    s_broadcasts.clear();
    s_asked.clear();

    // The first word decides whether anything happens. The second is 1 here to show that it does
    // not cause a logout by itself.
    uint32_t words[2] = {0, 1};
    FrameBroadcast(UI_MSG_LOGOUT, words, sizeof(words));  // a zero first word changes nothing
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    EXPECT_EQ(s->m_charSlots.Count(), 1u);

    words[0] = 1;
    FrameBroadcast(UI_MSG_LOGOUT, words, sizeof(words));
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_EQ(Child(UI_PREGAME_CHILD_SELECT), 0u);
    EXPECT_EQ(s->m_charSlots.Count(), 0u);
    // One reference is left, the one taken by the test, so the scene has let go of its own. The
    // model stays alive for this check and is released below.
    EXPECT_EQ(UiCharModelGetRefCount(ann), 1);
    EXPECT_EQ(s->m_selectedSlot, PREGAME_NONE);
    EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_LOGIN);
    EXPECT_EQ(s_asked, std::vector<std::string>{"logout"});
    EXPECT_EQ(s_broadcasts, std::vector<unsigned>{UI_MSG_LOGIN_ENTER});
    UiCharModelRelease(ann);

    // The sync message asks every frame for a logout that changes nothing.
    FrameSendMsg(m_frame, PREGAME_MSG_LOGGED_IN, nullptr, nullptr);
    FrameBroadcast(UI_MSG_PREGAME_SYNC, nullptr, 0);
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_LIST);
    // Select notification 11 returns to login too.
    Notify(UI_PREGAME_CHILD_SELECT, 11, 0);
    // Reached from character select, which the sync message left in place, so the change of state
    // comes from notification 11 alone.
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_LOGIN);
}

// Logging out in the middle of creation must also close the choice page and drop all slots.
TEST_F(Scene, LogoutFromTheChoicePage) {
    PregameScene* s = Create(false);
    AddCharacter(Entry(L"Ann", APPEARANCE));
    Notify(UI_PREGAME_CHILD_SELECT, 8, 0);
    ASSERT_EQ(State(), (unsigned)UI_STATE_PREGAME_CHAR_CREATE_PREPARE);
    const uint32_t words[2] = {1, 0};
    FrameBroadcast(UI_MSG_LOGOUT, (void*)words, sizeof(words));
    EXPECT_EQ(State(), (unsigned)UI_STATE_PREGAME_LOGIN);
    EXPECT_EQ(Child(UI_PREGAME_CHILD_CHOICE), 0u);
    EXPECT_EQ(s->m_charSlots.Count(), 0u);
}
