// Frame ids, class stacks, message delivery, notifications and broadcasts.
#include "engine/frame/tests/frmtest.h"

using Msgs = std::vector<SeenMsg>;

// Copies the messages with the given ids out of g_seen in the order they arrived. Being a copy,
// the result survives a later g_seen.clear().
static Msgs Only(const std::vector<unsigned>& msgIds) {
    Msgs kept;
    for (const SeenMsg& seen : g_seen) {
        for (unsigned id : msgIds) {
            if (seen.msgId == id)
                kept.push_back(seen);
        }
    }
    return kept;
}

// TopProc sits on MidProc, which sits on FrameDefProc, giving slots 2, 1 and 0. The stack has to
// be found from the top, since each class names its own base, but is created from the bottom so
// that a base is ready before the class above it.
TEST_F(FrameTest, CreationBuildsTheStackDownwardThenCreatesItUpward) {
    FrameId id = FrameCreate(0, 0, 5, TopProc, 0x1234, nullptr);
    ASSERT_TRUE(FrameIsValid(id));
    // Init on first use, then the class query, from the most derived class down.
    Msgs expected = {{TopProc, 0, FRAME_MSG_CLASS_INIT, 0, 0},
                     {TopProc, 0, FRAME_MSG_CLASS_INFO, 0, g_seen[1].p1},
                     {MidProc, 0, FRAME_MSG_CLASS_INIT, 0, 0},
                     {MidProc, 0, FRAME_MSG_CLASS_INFO, 0, g_seen[3].p1}};
    // Only the first four entries are compared here. The p1 of each query is taken from the log
    // itself, because the address of the info block cannot be known beforehand.
    EXPECT_EQ(Msgs(g_seen.begin(), g_seen.begin() + 4), expected);
    // Create from the bottom up (FrameDefProc keeps nothing), then the own
    // notification, then the created message.
    // Each class passes the last two down.
    Msgs created = Only({FRAME_MSG_CREATE, FRAME_MSG_NOTIFY, FRAME_MSG_CREATED});
    uintptr_t notify = created[2].p1;
    // The fourth value is the slot for messages that travel down the stack: 2 at TopProc, then 1
    // at MidProc. Both classes must see the same notification pointer.
    Msgs expectedCreated = {{MidProc, id, FRAME_MSG_CREATE, 0, created[0].p1},
                            {TopProc, id, FRAME_MSG_CREATE, 0, created[1].p1},
                            {TopProc, id, FRAME_MSG_NOTIFY, 2, notify},
                            {MidProc, id, FRAME_MSG_NOTIFY, 1, notify},
                            {TopProc, id, FRAME_MSG_CREATED, 2, 0},
                            {MidProc, id, FRAME_MSG_CREATED, 1, 0}};
    EXPECT_EQ(created, expectedCreated);
    // Both queries fill in one and the same info block, so what one class leaves there is what the
    // next one starts from.
    EXPECT_EQ(((FrameMsgClassInfo*)g_seen[1].p1), ((FrameMsgClassInfo*)g_seen[3].p1));
    // FrameDefProc records nothing in g_seen, so its place in the stack has to be asked for.
    EXPECT_TRUE(FrameHasClass(id, FrameDefProc));
    EXPECT_TRUE(FrameTestState(id, FRAME_STATE_CREATED));
    EXPECT_EQ(FrameGetChildCode(id), 5u);
}

TEST_F(FrameTest, EachClassGetsTheCreateParamItsUpperClassPassedDown) {
    std::vector<uintptr_t> params;
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        // A message is added to g_seen before the script runs, so back() is the call being handled
        // and tells which class it is for.
        if (hdr->msgId == FRAME_MSG_CLASS_INFO && hdr->msgId && g_seen.back().proc == TopProc) {
            auto* info = (FrameMsgClassInfo*)p1;
            // The base parameter starts out as the class's own, so a class that doesn't change it
            // hands down the value it was given.
            EXPECT_EQ(info->baseParam, info->createParam);
            info->baseProc = MidProc;
            info->baseParam = 77;
            // True replaces TopProc's own answer, which is why the script has to name the base
            // class itself.
            return true;
        }
        if (hdr->msgId == FRAME_MSG_CREATE)
            params.push_back(*(uintptr_t*)p1);
        return false;
    };
    FrameCreate(0, 0, 0, TopProc, 11, nullptr);
    // TopProc keeps the 11 given to FrameCreate, while MidProc gets the 77 put into the query.
    EXPECT_EQ(params, (std::vector<uintptr_t>{77, 11}));  // MidProc first
}

TEST_F(FrameTest, AMessageDuringCreationReachesTheHighestCreatedClass) {
    unsigned answeredBy = 0;
    g_script = [&](const FrameMsgHdr* hdr, void*, void*, int* result) {
        if (hdr->msgId == FRAME_MSG_CREATE && g_seen.back().proc == MidProc) {
            // At this point TopProc is already on the stack but has not had its create message, so
            // delivery must start below it.
            FrameSendMsg(hdr->frameId, FRAME_MSG_EX, nullptr, nullptr);
        } else if (hdr->msgId == FRAME_MSG_EX) {
            // reserved holds the slot of the class being called, here 1 for MidProc.
            answeredBy = hdr->reserved;
            *result = 1;
            return true;
        }
        return false;
    };
    FrameCreate(0, 0, 0, TopProc, 0, nullptr);
    EXPECT_EQ(answeredBy, 1u);
}

TEST_F(FrameTest, AClassPushedDuringCreationIsCreatedOnce) {
    g_script = [](const FrameMsgHdr* hdr, void*, void*, int*) {
        if (hdr->msgId == FRAME_MSG_CREATE && g_seen.back().proc == MidProc)
            FramePushClass(hdr->frameId, TopProc, 0);
        return false;
    };
    FrameId id = FrameCreate(0, 0, 0, MidProc, 0, nullptr);
    unsigned creates = 0;
    for (const SeenMsg& seen : g_seen)
        creates += seen.proc == TopProc && seen.msgId == FRAME_MSG_CREATE;
    // One means that either the push or the climb created the class, not both.
    EXPECT_EQ(creates, 1u);
    EXPECT_TRUE(FrameHasClass(id, TopProc));
}

TEST_F(FrameTest, CallBaseProcWalksDownAndSkipsEmptySlots) {
    FrameId id = FrameCreate(0, 0, 0, TopProc, 0, nullptr);
    Frame* frame = FrameGetRecord(id);
    // Makes a hole between TopProc and FrameDefProc, which delivery has to step over instead of
    // calling a null procedure.
    frame->m_msg.m_classes[1].proc = nullptr;  // MidProc's slot emptied
    g_seen.clear();
    FrameSendMsg(id, FRAME_MSG_EX + 1, nullptr, nullptr);
    // TopProc alone is logged: the hole is skipped and FrameDefProc keeps no record.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].proc, TopProc);
    // From the bottom there is nothing below.
    FrameMsgHdr bottom = {id, FRAME_MSG_EX, nullptr, 0, 0, 0};
    EXPECT_EQ(FrameCallBaseProc(&bottom, nullptr, nullptr), 0);
    // Create and destroy are never passed on; unknown ids give 0.
    FrameMsgHdr create = {id, FRAME_MSG_CREATE, nullptr, 0, 0, 2};
    // The answer is the message's own number; MidProc and FrameDefProc below slot 2 are not
    // called.
    EXPECT_EQ(FrameCallBaseProc(&create, nullptr, nullptr), (int)FRAME_MSG_CREATE);
    FrameMsgHdr none = {0, FRAME_MSG_EX, nullptr, 0, 0, 0};
    EXPECT_EQ(FrameCallBaseProc(&none, nullptr, nullptr), 0);
    // Puts the slot back so that the frame is later destroyed with a whole stack.
    frame->m_msg.m_classes[1].proc = MidProc;
}

TEST_F(FrameTest, ADestroyedIdIsRefusedAtOnceAndReusedAfterTheTick) {
    FrameId a = Create();
    FrameId b = Create();
    FrameDestroy(a);
    FrameDestroy(b);
    EXPECT_FALSE(FrameIsValid(a));
    FrameMsgHdr released = {a, FRAME_MSG_EX, nullptr, 0, 0, 1};
    // An id that was in use and has been released gives -1, unlike id 0 above, which gives 0.
    EXPECT_EQ(FrameCallBaseProc(&released, nullptr, nullptr), -1);
    // Both ids are still waiting for the recycling, so a new one is handed out. A message still
    // under way for a cannot reach a stranger.
    FrameId c = Create();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    FrameIdsRecycle();
    // b was destroyed after a, so it is the first to come back.
    EXPECT_EQ(Create(), b);  // most recently freed first
    EXPECT_EQ(Create(), a);
}

TEST_F(FrameTest, PushInsertAndPopClasses) {
    FrameId id = Create();
    g_seen.clear();
    unsigned index = FramePushClass(id, MidProc, 0x5);
    // A frame from Create already fills slots 0 and 1, so the pushed class lands in 2.
    EXPECT_EQ(index, 2u);
    // A push asks for no class information: the pushed class brings no base of its own, just its
    // one-time init and its create message.
    Msgs expected = {{MidProc, 0, FRAME_MSG_CLASS_INIT, 0, 0}, {MidProc, id, FRAME_MSG_CREATE, index, g_seen[1].p1}};
    EXPECT_EQ(g_seen, expected);
    // The dispatchable flag is added to whatever flags the caller passes.
    EXPECT_EQ(FrameGetRecord(id)->m_msg.m_classes[index].flags, 0x5u | CLASS_FLAG_DISPATCHABLE);
    // Replacing a slot destroys the old class first.
    g_seen.clear();
    // TopProc has not been used before in this test, so its init comes between the old class's
    // destroy and its own create.
    FrameInsertClass(id, index, TopProc, 0);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].proc, MidProc);
    EXPECT_EQ(g_seen[0].msgId, FRAME_MSG_DESTROY);
    EXPECT_EQ(g_seen[1].msgId, FRAME_MSG_CLASS_INIT);
    EXPECT_EQ(g_seen[2].msgId, FRAME_MSG_CREATE);
    FrameModifyClassFlags(id, TopProc, 0x30, 0);
    // The third argument is set and the fourth cleared: 0 becomes 0x30, then 0x31 without 0x10,
    // which is 0x21. The dispatchable flag stays through both calls.
    FrameModifyClassFlags(id, TopProc, 0x1, 0x10);
    EXPECT_EQ(FrameGetRecord(id)->m_msg.m_classes[index].flags, 0x21u | CLASS_FLAG_DISPATCHABLE);
    g_seen.clear();
    FramePopClass(id, index);
    // Popping takes the class away without any message, not even a destroy.
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(FrameHasClass(id, TopProc));
}

TEST_F(FrameTest, DestructionSendsDestroyTopDownAndTheLastFrameEndsEveryProcedure) {
    FrameId id = FrameCreate(0, 0, 0, TopProc, 0, nullptr);
    g_seen.clear();
    FrameDestroy(id);
    Msgs destroys = Only({FRAME_MSG_DESTROY});
    ASSERT_EQ(destroys.size(), 2u);
    // The reverse of creation: the upper class is taken down while its base is still there.
    EXPECT_EQ(destroys[0].proc, TopProc);
    EXPECT_EQ(destroys[1].proc, MidProc);
    // Stop the system by hand: the root is the last frame.
    g_seen.clear();
    FrameCoreStop();
    Msgs exits = Only({FRAME_MSG_CLASS_EXIT});
    ASSERT_EQ(exits.size(), 2u);  // FrameDefProc keeps nothing
    // The check compares the addresses of the two procedures, so the one at the higher address
    // must be told first.
    EXPECT_EQ((uintptr_t)exits[0].proc > (uintptr_t)exits[1].proc, true);  // last first
    // Gives the rest of the test, and the teardown after it, a running system again.
    FrameCoreStart(1024, 768);
    // Known again from scratch.
    g_seen.clear();
    FrameCreate(0, 0, 0, MidProc, 0, nullptr);
    // Stopping forgets which procedures have had their init, so the first use afterwards sends it
    // anew.
    EXPECT_EQ(g_seen[0].msgId, FRAME_MSG_CLASS_INIT);
}

TEST_F(FrameTest, AFrameDestroyedInsideItsOwnHandlerIsSafe) {
    FrameId id = FrameCreate(0, 0, 0, TopProc, 0, nullptr);
    FrameId child = Create(id);
    g_script = [&](const FrameMsgHdr* hdr, void*, void*, int* result) {
        if (hdr->msgId == FRAME_MSG_EX && hdr->frameId == id) {
            // The frame goes away, with its child, while its own message is still being delivered.
            FrameDestroy(id);
            *result = 3;
            return true;
        }
        return false;
    };
    // The result written by the handler still reaches the sender, although the frame that answered
    // no longer exists.
    EXPECT_EQ(FrameSendMsg(id, FRAME_MSG_EX, nullptr, nullptr), 3);
    EXPECT_FALSE(FrameIsValid(id));
    EXPECT_FALSE(FrameIsValid(child));
}

TEST_F(FrameTest, ADestroyHandlerThatDestroysAgainEndsTheOuterDestruction) {
    FrameId id = FrameCreate(0, 0, 0, TopProc, 0, nullptr);
    g_script = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        // The validity check ends the recursion once the id has been given up.
        if (hdr->msgId == FRAME_MSG_DESTROY && FrameIsValid(hdr->frameId))
            FrameDestroy(hdr->frameId);
        return false;
    };
    FrameDestroy(id);
    EXPECT_FALSE(FrameIsValid(id));
    // Two logging classes and two messages: the inner call finishes the stack, and the outer one
    // must notice that and not go through it again.
    EXPECT_EQ(CountSeen(id, FRAME_MSG_DESTROY), 2u);  // each class once
}

TEST_F(FrameTest, NotificationsGoToTheChildFirstThenItsParent) {
    FrameId parent = Create();
    // The 9 is the child code that the parent later finds as childId.
    FrameId child = Create(parent, 0, 9);
    g_seen.clear();
    int answer = 0;
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void*, int* result) {
        if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
            auto* notify = (FrameMsgNotify*)p1;
            EXPECT_EQ(notify->frameId, child);
            EXPECT_EQ(notify->childId, 9u);
            EXPECT_EQ(notify->notifyId, FRAME_NOTIFY_EX + 1);
            EXPECT_EQ(notify->notifyParam, 42u);
            *result = ++answer;
            return true;
        }
        return false;
    };
    EXPECT_EQ(FrameNotify(child, FRAME_NOTIFY_EX + 1, 42, nullptr), 1);
    EXPECT_EQ(SeenIds(FRAME_MSG_NOTIFY), (std::vector<unsigned>{child}));
    EXPECT_EQ(SeenIds(FRAME_MSG_CHILD_NOTIFY), (std::vector<unsigned>{parent}));

    // Handled by the child's own classes: the parent never hears of it.
    g_seen.clear();
    g_script = [&](const FrameMsgHdr* hdr, void*, void* p2, int*) {
        if (hdr->msgId == FRAME_MSG_NOTIFY)
            *(unsigned*)p2 = 1;
        return false;
    };
    // With nobody answering, the result is 0.
    EXPECT_EQ(FrameNotify(child, FRAME_NOTIFY_EX, 0, nullptr), 0);
    EXPECT_TRUE(SeenIds(FRAME_MSG_CHILD_NOTIFY).empty());
}

TEST_F(FrameTest, BroadcastsReachRegisteredFramesOnceInRegistrationOrder) {
    FrameId a = Create(), b = Create(), c = Create(), late = Create();
    FrameRegisterBroadcast(b, 100);
    FrameRegisterBroadcast(a, 100);
    FrameRegisterBroadcast(a, 100);  // twice: once
    FrameRegisterBroadcast(c, 100);
    FrameRegisterBroadcast(c, 101);
    // b registers late during the delivery and unregisters c before its turn.
    g_script = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        // The list starts as b, a, c. On its turn b moves to the end, late joins behind it and c
        // is removed, leaving a, b, late. Then a has its turn and moves back, leaving b, late, a.
        // So late misses this round, and the next one begins with b.
        if (hdr->msgId == 100 && hdr->frameId == b) {
            FrameRegisterBroadcast(late, 100);
            FrameUnregisterBroadcast(c, 100);
        }
        return false;
    };
    g_seen.clear();
    int payload = 5;
    FrameBroadcast(100, &payload, sizeof(payload));
    EXPECT_EQ(SeenIds(100), (std::vector<unsigned>{b, a}));
    // Receivers get the sender's own pointer and not a copy of the payload.
    EXPECT_EQ(g_seen[0].p1, (uintptr_t)&payload);
    // Stops the changes to the list, so the second round shows the order that the first one left
    // behind.
    g_script = nullptr;
    g_seen.clear();
    FrameBroadcast(100, nullptr, 0);
    // Each delivered node went back to the end of the list as its turn came.
    EXPECT_EQ(SeenIds(100), (std::vector<unsigned>{b, late, a}));
    // A destroyed frame's registrations go with it.
    FrameDestroy(a);
    g_seen.clear();
    FrameBroadcast(100, nullptr, 0);
    EXPECT_EQ(SeenIds(100), (std::vector<unsigned>{b, late}));
    FrameUnregisterBroadcast(b, 100);
    FrameUnregisterBroadcast(late, 100);
    // Unregistering c from 100 left its registration for 101 in place.
    FrameUnregisterBroadcast(c, 101);
    FrameBroadcast(102, nullptr, 0);  // nobody registered
}

// A receiver reads the payload's length of the broadcast it handles; one
// broadcast inside another gives the outer one's back when it ends.
TEST_F(FrameTest, ABroadcastsReceiverKnowsItsPayloadsLength) {
    FrameId outer = Create(), inner = Create();
    FrameRegisterBroadcast(outer, 100);
    FrameRegisterBroadcast(inner, 101);
    std::vector<unsigned> lengths;
    g_script = [&](const FrameMsgHdr* hdr, void*, void*, int*) {
        // Read on every delivery: once in the outer receiver, once in the inner one, and once more
        // in the outer after the nested broadcast.
        lengths.push_back(FrameGetBroadcastBytes());
        if (hdr->msgId == 100) {
            FrameBroadcast(101, nullptr, 0);
            lengths.push_back(FrameGetBroadcastBytes());
        }
        return false;
    };
    int payload[3] = {};
    FrameBroadcast(100, payload, sizeof(payload));
    // Three ints of four bytes make 12. The inner broadcast has no payload and reads 0, after
    // which the outer 12 must be back.
    EXPECT_EQ(lengths, (std::vector<unsigned>{12, 0, 12}));
    // Outside a broadcast the length is 0.
    EXPECT_EQ(FrameGetBroadcastBytes(), 0u);
    // The script refers to locals of this test, so it is dropped before they go.
    g_script = nullptr;
}

TEST_F(FrameTest, CloseAsksTheFrameThenItsParent) {
    struct Case {
        const char* name;
        unsigned cancelOn;  // the message whose handler cancels, or 0
        bool destroyOnQuery;
        bool gone;
    };
    const Case cases[] = {
        {"nobody cancels", 0, false, true},
        {"the frame cancels", FRAME_MSG_CLOSE_QUERY, false, false},
        {"the parent cancels", FRAME_MSG_CHILD_NOTIFY, false, false},
        {"the frame destroys itself", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameId parent = Create();
        FrameId id = Create(parent);
        g_seen.clear();
        // The frame cancels through p2, the parent through notifyData inside the notification. The
        // parent hears other notifications as well, so notifyId is checked before anything is
        // written through that pointer.
        g_script = [&](const FrameMsgHdr* hdr, void* p1, void* p2, int*) {
            if (hdr->msgId == FRAME_MSG_CLOSE_QUERY && c.destroyOnQuery)
                FrameDestroy(hdr->frameId);
            else if (hdr->msgId == FRAME_MSG_CLOSE_QUERY && c.cancelOn == FRAME_MSG_CLOSE_QUERY)
                *(unsigned*)p2 = 1;
            else if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && c.cancelOn == FRAME_MSG_CHILD_NOTIFY &&
                     ((FrameMsgNotify*)p1)->notifyId == FRAME_NOTIFY_CLOSE_QUERY)
                *(unsigned*)((FrameMsgNotify*)p1)->notifyData = 1;
            return false;
        };
        // True means that the frame is gone, whether the close destroyed it or its own handler did
        // during the query.
        EXPECT_EQ(FrameCloseRecord(FrameGetRecord(id)), c.gone);
        EXPECT_EQ(FrameIsValid(id), !c.gone);
        // Matters most for the frame that destroys itself: the close must not go on to destroy it
        // again.
        EXPECT_LE(CountSeen(id, FRAME_MSG_DESTROY), 1u);
        // Removes the case's handler before the parent is destroyed, so it takes no part in the
        // cleanup.
        g_script = nullptr;
        FrameDestroy(parent);
    }
}

TEST_F(FrameTest, DestroyingNotificationIsRaisedOnceWhenItsHandlerDestroysAgain) {
    FrameId parent = Create();
    FrameId id = Create(parent);
    unsigned destroying = 0;
    g_script = [&](const FrameMsgHdr* hdr, void* p1, void*, int*) {
        if (hdr->msgId == FRAME_MSG_NOTIFY && ((FrameMsgNotify*)p1)->notifyId == FRAME_NOTIFY_DESTROYING) {
            ++destroying;
            // Runs before the outer call has finished. The inner call must carry the destruction
            // through without raising the notification again, or this would recurse without end.
            FrameDestroy(hdr->frameId);
        }
        return false;
    };
    FrameDestroy(id);
    EXPECT_EQ(destroying, 1u);
    EXPECT_FALSE(FrameIsValid(id));
    EXPECT_TRUE(FrameIsValid(parent));
}

TEST_F(FrameTest, DestructionTakesChildrenLastFirst) {
    FrameId parent = Create();
    FrameId a = Create(parent, 0, 1), b = Create(parent, 0, 2), c = Create(b, 0, 3);
    g_seen.clear();
    FrameDestroy(parent);
    // Depth first, and the youngest child first: b's own child c goes before b, then a, and the
    // parent last, once nothing is left beneath it.
    EXPECT_EQ(SeenIds(FRAME_MSG_DESTROY), (std::vector<unsigned>{c, b, a, parent}));
}

TEST_F(FrameTest, EnableAndShowSendOnlyOnChange) {
    FrameId id = Create();
    g_seen.clear();
    // The return value is the state before the call: enabled here and at the next call, so both
    // give true although only the second one changes anything.
    EXPECT_TRUE(FrameEnable(id, true));
    EXPECT_EQ(CountSeen(id, FRAME_MSG_ENABLE), 0u);
    EXPECT_TRUE(FrameEnable(id, false));
    EXPECT_FALSE(FrameIsEnabled(id));
    EXPECT_EQ(CountSeen(id, FRAME_MSG_ENABLE), 1u);
    // p1 carries the new state, 0 for disabled.
    EXPECT_EQ(g_seen.back().p1, 0u);
    EXPECT_TRUE(FrameShow(id, false));
    // False because the frame was hidden until now. With the hide before it, this makes the two
    // show messages counted below.
    EXPECT_FALSE(FrameShow(id, true));
    EXPECT_TRUE(FrameIsShown(id));
    EXPECT_EQ(CountSeen(id, FRAME_MSG_SHOW), 2u);
    // Style bits start a frame hidden or disabled.
    FrameId hidden = Create(0, FRAME_STYLE_HIDDEN | FRAME_STYLE_DISABLED);
    EXPECT_FALSE(FrameIsShown(hidden));
    EXPECT_FALSE(FrameIsEnabled(hidden));
    // The hidden style also marks the frame as hideable.
    EXPECT_TRUE(FrameTestState(hidden, FRAME_STATE_HIDEABLE));
}

TEST_F(FrameTest, StateFlagSetters) {
    FrameId id = Create();
    // This setter works the other way round: false sets the flag that suppresses viewport
    // messages, and true clears it.
    FrameSetStateFlag1000(id, false);
    EXPECT_TRUE(FrameTestState(id, FRAME_STATE_NO_VIEWPORT_MSG));
    FrameSetStateFlag1000(id, true);
    EXPECT_FALSE(FrameTestState(id, FRAME_STATE_NO_VIEWPORT_MSG));
    // Here the argument and the flag agree: false clears hideable and true sets it.
    FrameSetStateFlag4000(id, false);
    EXPECT_FALSE(FrameTestState(id, FRAME_STATE_HIDEABLE));
    FrameSetStateFlag4000(id, true);
    EXPECT_TRUE(FrameTestState(id, FRAME_STATE_HIDEABLE));
    FrameSetCustomOpacity(id, true);
    EXPECT_TRUE(FrameTestState(id, FRAME_STATE_CUSTOM_OPACITY));
    FrameSetUserData(id, 0xabc);
    EXPECT_EQ(FrameGetUserData(id), 0xabcu);
}
