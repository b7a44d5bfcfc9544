// Keyboard focus, the modal stack and the routing of keys and characters.
#include "engine/event/event.h"
#include "engine/frame/tests/frmtest.h"

namespace {

// Feeds key and character events straight into the frame system and compares the messages that
// reach the frames. The fixture's script logs focus, key and character messages in order of
// arrival, then offers every message to a reaction the test may set. Take returns the log and
// empties it, so tests call it after their preparations to keep just what the next events cause.
// Expected lists give message numbers: 3 is a character, 30 a key-down, 31 a focus change, 32 a
// key-up. CountSeen and SeenIds read g_seen instead, which Take does not empty.
struct KeyMsg {
    FrameId frameId;
    unsigned msgId;
    unsigned value;  // the delivered key, the character, or the focus flag
    unsigned repeat;
    bool operator==(const KeyMsg&) const = default;
};

// Lets a failed comparison print the messages in readable form.
std::ostream& operator<<(std::ostream& out, const KeyMsg& m) {
    return out << "{" << m.frameId << ", msg " << m.msgId << ", " << m.value << ", " << m.repeat << "}";
}

class FrameKeyTest : public FrameTest {
protected:
    void SetUp() override {
        // The base set-up clears g_script, so the script has to be installed after it.
        FrameTest::SetUp();
        g_script = [this](const FrameMsgHdr* hdr, void* p1, void* p2, int* result) {
            switch (hdr->msgId) {
                case FRAME_MSG_CHAR:
                case FRAME_MSG_KEY_DOWN:
                case FRAME_MSG_KEY_UP: {
                    auto* key = (const FrameMsgKey*)p1;
                    m_msgs.push_back({hdr->frameId, hdr->msgId, key->key, key->repeat});
                    break;
                }
                // The focus flag is p1 itself, not something it points to: 1 for gained, 0 for
                // lost.
                case FRAME_MSG_FOCUS: m_msgs.push_back({hdr->frameId, hdr->msgId, (unsigned)(uintptr_t)p1, 0}); break;
                default: break;
            }
            // Without a reaction this is false and the message goes on to the frame's class.
            return m_react && m_react(hdr, p1, p2, result);
        };
    }
    void TearDown() override {
        // A reaction may hold references to locals of the test body, which has returned by now,
        // and setting the remap table below can still send messages.
        m_react = nullptr;
        unsigned identity[KEYS];
        for (unsigned i = 0; i < KEYS; ++i)
            identity[i] = i;
        // Puts every key back to itself, so a remapping made by one test does not reach the next.
        FrameSetKeyRemapTable(KEYS, identity);
        FrameTest::TearDown();
    }

    void Down(unsigned key, unsigned repeat = 0, unsigned modifiers = 0) { FrameKeyOnDown({key, repeat, modifiers}); }
    void Up(unsigned key) { FrameKeyOnUp({key, 0, 0}); }
    void Char(unsigned ch, unsigned repeat = 0) { FrameKeyOnChar({ch, repeat, 0}); }
    std::vector<KeyMsg> Take() {
        std::vector<KeyMsg> msgs;
        // The swap leaves m_msgs empty for the next round.
        msgs.swap(m_msgs);
        return msgs;
    }

    std::vector<KeyMsg> m_msgs;
    // Returning true answers the message with the result and keeps it from the class; false passes
    // it down.
    std::function<bool(const FrameMsgHdr*, void*, void*, int*)> m_react;
};

const unsigned KEY_A = 60;
const unsigned KEY_B = 61;
const unsigned KEY_F1 = 35;  // among the keys 32 to 43

}  // namespace

TEST_F(FrameKeyTest, FocusMovesWithMessagesAndStateBit) {
    FrameId a = Create();
    FrameId b = Create();
    EXPECT_EQ(FrameSetFocus(a), 0);
    EXPECT_EQ(FrameSetFocus(a), 0);  // nothing changed
    FrameSetFocus(b);
    EXPECT_EQ(FrameGetFocus(), b);
    EXPECT_FALSE(FrameHasFocus(a));
    EXPECT_TRUE(FrameHasFocus(b));
    // The second call for a sent nothing, and on the move to b the loss goes out before the gain.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{a, 31, 1, 0}, {a, 31, 0, 0}, {b, 31, 1, 0}}));

    FrameId hidden = Create(0, FRAME_STYLE_HIDDEN);
    // A hidden frame is refused and the focus stays where it was.
    EXPECT_EQ(FrameSetFocus(hidden), 0);
    EXPECT_EQ(FrameGetFocus(), b);
}

TEST_F(FrameKeyTest, FocusHandlerThatMovesTheFocusWins) {
    FrameId a = Create();
    FrameId b = Create();
    FrameId c = Create();
    FrameSetFocus(a);
    m_react = [&](const FrameMsgHdr* hdr, void* p1, void*, int* result) {
        if (hdr->msgId != FRAME_MSG_FOCUS)
            return false;
        *result = hdr->frameId == c ? 77 : 0;
        // This runs inside the outer FrameSetFocus(b), while a is being told of its loss.
        if (hdr->frameId == a && !p1)
            FrameSetFocus(c);
        return true;
    };
    // The nested call gives the focus to c, whose answer is 77. The outer call then drops its move
    // to b, which hears nothing, and returns that 77.
    EXPECT_EQ(FrameSetFocus(b), 77);
    EXPECT_EQ(FrameGetFocus(), c);
    EXPECT_EQ(CountSeen(b, FRAME_MSG_FOCUS), 0u);
}

TEST_F(FrameKeyTest, KeysWithoutTargetAreDroppedButRecordTheirPress) {
    FrameId a = Create();
    // No frame has the focus, so the press reaches nobody, yet KEY_A now counts as down until its
    // key-up.
    Down(KEY_A);
    FrameSetFocus(a);
    Take();
    Down(KEY_A);  // a second first press of a key that is down
    EXPECT_TRUE(Take().empty());
    Up(KEY_A);
    Down(KEY_A);
    Up(KEY_A);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{a, 30, KEY_A, 0}, {a, 32, KEY_A, 0}}));
}

TEST_F(FrameKeyTest, RegistrationsCompeteWithTheFocus) {
    FrameId focus = Create();
    FrameId other = Create();
    FrameSetFocus(focus);
    FrameRegisterKey(other, KEY_A, 0);
    FrameRegisterKey(other, KEY_F1, 0);
    Take();
    Down(KEY_A);  // an ordinary key: the focus keeps it
    Down(KEY_F1);  // keys 32 to 43: any registration beats the focus
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{focus, 30, KEY_A, 0}, {other, 30, KEY_F1, 0}}));
    Up(KEY_A);
    Up(KEY_F1);

    // With precedence, a registration beats the focus for an ordinary key too.
    FrameRegisterKey(other, KEY_B, FRAME_KEY_PRECEDENCE);
    Take();
    Down(KEY_B);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{other, 30, KEY_B, 0}}));
    // The key-up goes where the key-down went, though the focus moved.
    FrameSetFocus(other);
    // Moving the focus away and back ends with it on focus, so a key-up that followed the focus
    // would go to the wrong frame.
    FrameSetFocus(focus);
    Take();
    Up(KEY_B);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{other, 32, KEY_B, 0}}));
}

TEST_F(FrameKeyTest, EqualRegistrationsGoToTheFrameDrawnLaterOrTheFocus) {
    FrameId a = Create();
    FrameId b = Create();  // in front of a
    FrameRegisterKey(a, KEY_A, 0);
    FrameRegisterKey(b, KEY_A, 0);
    Down(KEY_A);
    Up(KEY_A);
    FrameSetDepthLayer(a, 1);  // a to the front
    Down(KEY_A);
    Up(KEY_A);
    FrameSetFocus(b);
    Take();
    Down(KEY_A);
    Up(KEY_A);
    FrameId hidden = Create();
    FrameSetDepthLayer(hidden, 2);  // in front, but not drawn
    FrameRegisterKey(hidden, KEY_A, 0);
    FrameShow(hidden, false);
    FrameSetFocus(0);
    Down(KEY_A);
    Up(KEY_A);
    // The four presses in turn: b is drawn later; a has been raised to layer 1; b has the focus,
    // which outweighs depth; and with no focus a wins again, since the frame in front is hidden.
    EXPECT_EQ(SeenIds(FRAME_MSG_KEY_DOWN), (std::vector<FrameId>{b, a, b, a}));
}

TEST_F(FrameKeyTest, ModifiersMustMatchUnlessAnyIsAllowed) {
    FrameId ctrl = Create();
    FrameId any = Create();
    FrameRegisterKey(ctrl, KEY_A, FRAME_KEY_CTRL);
    FrameRegisterKey(any, KEY_A, FRAME_KEY_ANY_MODIFIERS);
    // any is drawn later, yet loses against an equal exact one
    struct Case {
        unsigned modifiers;
        FrameId target;
    } cases[] = {
        {EVENT_MOD_CTRL, ctrl},
        {EVENT_MOD_CTRL | EVENT_MOD_SHIFT, any},
        {0, any},
    };
    // Ctrl alone matches the exact registration; Ctrl with Shift, or no modifier at all, leaves
    // just the one that accepts any.
    for (const Case& c : cases) {
        Take();
        Down(KEY_A, 0, c.modifiers);
        // Without this key-up the next round's press would count as a key already down and be
        // dropped.
        Up(KEY_A);
        // The log was emptied before the press, so its front is the key-down and the key-up comes
        // second.
        EXPECT_EQ(Take().front().frameId, c.target) << c.modifiers;
    }
    // A registration for the Ctrl key itself needs its own bit.
    FrameRegisterKey(ctrl, 1, 0);
    Down(1, 0, EVENT_MOD_CTRL);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{ctrl, 30, 1, 0}}));
    Up(1);
}

TEST_F(FrameKeyTest, RemappedKeyReachesItsRegistrationAndTheFocusGetsThePressedKey) {
    FrameId focus = Create();
    FrameId hotkey = Create();
    unsigned table[KEYS];
    FrameGetKeyRemapTable(KEYS, table);
    EXPECT_EQ(table[KEY_A], KEY_A);
    // The table is indexed by the pressed key and holds the key to look up.
    table[KEY_A] = KEY_B;
    FrameSetKeyRemapTable(KEYS, table);
    EXPECT_EQ(CountSeen(focus, FRAME_MSG_KEY_REMAP), 0u);  // not registered for the broadcast

    FrameSetFocus(focus);
    Take();
    // Nobody is registered for KEY_B yet, so the focus gets the press, and as KEY_A, not as the
    // remapped key.
    Down(KEY_A);
    Up(KEY_A);
    FrameRegisterKey(hotkey, KEY_B, FRAME_KEY_PRECEDENCE);
    Down(KEY_A);
    Up(KEY_A);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{focus, 30, KEY_A, 0},
                                           {focus, 32, KEY_A, 0},
                                           {hotkey, 30, KEY_B, 0},
                                           {hotkey, 32, KEY_B, 0}}));

    unsigned index = 0, osKey = 0;
    std::vector<unsigned> keys;
    // index carries the search from one call to the next. KEY_A now leads to KEY_B and KEY_B still
    // leads to itself, so both are found.
    while (FrameKeyToOsKey(KEY_B, &index, &osKey))
        keys.push_back(osKey);
    EXPECT_EQ(keys, (std::vector<unsigned>{KEY_A, KEY_B}));
}

TEST_F(FrameKeyTest, RepeatsReachOnlyTheFocusOrRegistrationsThatAskForThem) {
    FrameId focus = Create();
    FrameId plain = Create();
    FrameId repeating = Create();
    FrameSetFocus(focus);
    FrameRegisterKey(plain, KEY_F1, 0);
    FrameRegisterKey(repeating, KEY_F1 + 1, FRAME_KEY_REPEATS);
    Take();
    Down(KEY_F1);
    Down(KEY_F1, 1);
    Down(KEY_F1 + 1);
    Down(KEY_F1 + 1, 1);
    Down(KEY_A);
    Down(KEY_A, 1);
    // Both registered keys lie in 32 to 43 and beat the focus. The repeat of KEY_F1 is missing:
    // plain did not ask for repeats, and it does not fall back to the focus.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{plain, 30, KEY_F1, 0},
                                           {repeating, 30, KEY_F1 + 1, 0},
                                           {repeating, 30, KEY_F1 + 1, 1},
                                           {focus, 30, KEY_A, 0},
                                           {focus, 30, KEY_A, 1}}));
}

TEST_F(FrameKeyTest, CharactersGoToCatchAllOrToTheFocusThatHasAKeyDown) {
    FrameId focus = Create();
    FrameId hotkey = Create();
    FrameSetFocus(focus);
    FrameRegisterKey(hotkey, KEY_A, FRAME_KEY_PRECEDENCE);
    Take();
    Down(KEY_A);
    Char('a');  // its key went elsewhere: the focus gets nothing
    Up(KEY_A);
    Down(KEY_B);
    Char('b');
    Up(KEY_B);
    // This one is 'b', whose key-down went to the focus.
    EXPECT_EQ(CountSeen(focus, FRAME_MSG_CHAR), 1u);

    FrameId catcher = Create();
    FrameCaptureKeys(catcher, 0);
    FrameCaptureKeys(catcher, 0);  // replaces its earlier one
    Take();
    Down(KEY_B);
    Char('c');
    Char('c', 1);  // consumed without 0x10
    Up(KEY_B);
    // One release is enough because the second capture replaced the first; were both kept, 'd'
    // would still go to catcher.
    FrameReleaseKeys(catcher);
    Down(KEY_B);
    Char('d');
    Up(KEY_B);
    std::vector<KeyMsg> chars;
    // The key messages of these presses are logged too, but the routing of characters is what
    // counts here.
    for (const KeyMsg& m : Take()) {
        if (m.msgId == FRAME_MSG_CHAR)
            chars.push_back(m);
    }
    EXPECT_EQ(chars, (std::vector<KeyMsg>{{catcher, 3, 'c', 0}, {focus, 3, 'd', 0}}));
}

TEST_F(FrameKeyTest, ModalFrameConfinesKeysAndGivesTheFocusBack) {
    FrameId owner = Create();
    FrameId hotkey = Create();
    FrameRegisterKey(hotkey, KEY_A, FRAME_KEY_PRECEDENCE);
    FrameSetFocus(owner);
    FrameId dialog = Create(0, FRAME_STYLE_MODAL);
    FrameId button = Create(dialog);
    // Creating the modal frame takes the focus from owner and remembers it for later.
    EXPECT_EQ(FrameGetFocus(), 0u);
    EXPECT_FALSE(FrameHasFocus(owner));
    FrameRegisterKey(button, KEY_B, 0);
    Take();
    Down(KEY_A);  // outside the modal frame: blocked
    // button lies inside the modal frame, so its registration still works.
    Down(KEY_B);
    Up(KEY_A);
    Up(KEY_B);
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{button, 30, KEY_B, 0}, {button, 32, KEY_B, 0}}));

    FrameDestroy(dialog);
    // With the modal frame gone, the remembered focus returns to owner.
    EXPECT_EQ(FrameGetFocus(), owner);

    // The saved focus died while the dialog was open: the focus stays empty.
    dialog = Create(0, FRAME_STYLE_MODAL);
    FrameDestroy(owner);
    FrameDestroy(dialog);
    EXPECT_EQ(FrameGetFocus(), 0u);
}

TEST_F(FrameKeyTest, ModalFrameHoldingTheFocusLosesItEvenWhenTheSavedFrameIsHidden) {
    FrameId owner = Create();
    FrameSetFocus(owner);
    FrameId dialog = Create(0, FRAME_STYLE_MODAL);
    FrameSetFocus(dialog);
    // A hidden frame cannot take the focus, so there is nothing to give it back to.
    FrameShow(owner, false);
    FrameDestroy(dialog);  // asserts inside when the focus names the dead frame
    EXPECT_EQ(FrameGetFocus(), 0u);
}

TEST_F(FrameKeyTest, HidingTheParentOfTheFocusClearsIt) {
    FrameId parent = Create();
    FrameId child = Create(parent);
    FrameSetFocus(child);
    Take();
    FrameShow(parent, false);
    EXPECT_EQ(FrameGetFocus(), 0u);
    // The child is told of the loss although it was its parent that was hidden.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{child, 31, 0, 0}}));
}

TEST_F(FrameKeyTest, DisablingOrDestroyingAFrameReleasesItsKeysAtOnce) {
    FrameId a = Create();
    FrameSetFocus(a);
    Down(KEY_A, 0, EVENT_MOD_SHIFT);
    Take();
    FrameEnable(a, false);
    // The key-up is sent by the disabling itself, so the frame is not left believing the key is
    // held.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{a, 32, KEY_A, 0}}));
    Up(KEY_A);  // the real key-up sends nothing more
    EXPECT_TRUE(Take().empty());

    FrameId b = Create();
    FrameRegisterKey(b, KEY_F1, 0);
    FrameCaptureKeys(b, 0);
    Down(KEY_F1);
    Take();
    FrameDestroy(b);  // its registrations and dispatched keys go with it
    // b still receives the key-up for the key it holds while it is being destroyed.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{b, 32, KEY_F1, 0}}));
    Up(KEY_F1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameKeyTest, UnregisterRemovesOnlyMatchingFlagsAndAnyModifiersReplaces) {
    FrameId a = Create();
    FrameRegisterKey(a, KEY_F1, FRAME_KEY_CTRL);
    FrameRegisterKey(a, KEY_F1, 0);
    FrameUnregisterKey(a, KEY_F1, FRAME_KEY_CTRL);
    Down(KEY_F1);
    Up(KEY_F1);
    Down(KEY_F1, 0, EVENT_MOD_CTRL);
    Up(KEY_F1);
    // The plain press matches the registration left over; the press with Ctrl does not, as that
    // registration was removed and the plain one wants no modifiers.
    EXPECT_EQ(CountSeen(a, FRAME_MSG_KEY_DOWN), 1u);

    FrameRegisterKey(a, KEY_F1, FRAME_KEY_ANY_MODIFIERS);  // replaces the rest
    FrameRegisterKey(a, KEY_F1, FRAME_KEY_CTRL);  // ignored while the catch-any one stands
    FrameUnregisterKey(a, KEY_F1, FRAME_KEY_ANY_MODIFIERS);
    Down(KEY_F1);
    Up(KEY_F1);
    // The count covers the whole test, so staying at 1 means the last press reached nobody:
    // removing the any-modifiers registration left a with none.
    EXPECT_EQ(CountSeen(a, FRAME_MSG_KEY_DOWN), 1u);
}

TEST_F(FrameKeyTest, CancelKeyClosesTheEphemeralFrameFirst) {
    FrameId a = Create();
    FrameSetFocus(a);
    FrameId popup = Create(0, FRAME_STYLE_EPHEMERAL);
    Take();
    Down(FRAME_KEY_CANCEL);
    EXPECT_FALSE(FrameIsValid(popup));
    Down(FRAME_KEY_CANCEL);  // the first press was consumed whole: no record
    // The first press closed popup and never reached a, and unlike a press that merely finds no
    // target it does not mark the key as down.
    EXPECT_EQ(Take(), (std::vector<KeyMsg>{{a, 30, FRAME_KEY_CANCEL, 0}}));
    Up(FRAME_KEY_CANCEL);
}

TEST_F(FrameKeyTest, HandlerDestroyingItsFrameDuringKeyUpsIsSafe) {
    FrameId a = Create();
    FrameId b = Create();
    FrameSetFocus(a);
    FrameRegisterKey(b, KEY_F1, 0);
    Down(KEY_A);
    Down(KEY_F1);
    m_react = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        // Destroying b while it holds KEY_F1 can send another key-up and enter this handler again;
        // the check also covers key-ups that come after b is gone.
        if (hdr->msgId == FRAME_MSG_KEY_UP && FrameIsValid(b))
            FrameDestroy(b);
        return false;
    };
    Up(KEY_A);
    EXPECT_FALSE(FrameIsValid(b));
    // This key went down to b, which no longer exists; its key-up must pass without touching the
    // dead frame.
    Up(KEY_F1);
    EXPECT_EQ(FrameGetFocus(), a);
}

TEST_F(FrameKeyTest, ModalFrameDestroyedAsItsCreationEndsGivesTheFocusBack) {
    FrameId owner = Create();
    FrameSetFocus(owner);
    m_react = [](const FrameMsgHdr* hdr, void*, void*, int*) {
        if (hdr->msgId == FRAME_MSG_CREATED)
            FrameDestroy(hdr->frameId);
        return false;
    };
    // The reaction destroys the frame while FrameCreate is still running, and the call reports
    // that with 0.
    EXPECT_EQ(Create(0, FRAME_STYLE_MODAL), 0u);
    // Left in place, the reaction would destroy the next frame at its creation as well.
    m_react = nullptr;
    EXPECT_EQ(FrameGetFocus(), owner);
    FrameId other = Create();
    FrameRegisterKey(other, KEY_A, FRAME_KEY_PRECEDENCE);
    Take();
    Down(KEY_A);  // no modal frame blocks it
    Up(KEY_A);
    EXPECT_EQ(CountSeen(other, FRAME_MSG_KEY_DOWN), 1u);
}
