// What the quest log's tests share: the UI on the interactive context with
// coded text read as its literal runs, the stand-in's quests in the
// character client, an owner frame that records the page's and window's
// notifications, and clicks on entries.
#pragma once

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/frame/frmtext.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/quest/questint.h"
#include "qm/ui/tests/uitest.h"
#include "tools/standin/servers/siquest.h"
#include "tools/standin/servers/sitexts.h"

// Global because QuestOwnerProc is a plain function and cannot reach the fixture; SetUp clears it
// so that no test sees another's notes.
inline std::vector<std::string> g_questNotes;

// Keeps the characters from 32 to 127 and drops the rest, so a coded name without literal text
// comes out empty. Null gives an empty string too.
inline std::string QuestNarrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text)
        if (*text >= 32 && *text < 128)
            out += (char)*text;
    return out;
}

// Writes down the two selection notices as text, such as "selected 0 21" for type 0 and id 21,
// while the tag pointer is still valid. Every message, recorded or not, goes on to the default
// procedure.
inline int QuestOwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if ((n->notifyId == QUEST_LIST_NOTIFY_DESELECTED || n->notifyId == QUEST_LIST_NOTIFY_SELECTED) && n->notifyParam) {
            const QuestTag& tag = *(const QuestTag*)n->notifyParam;
            g_questNotes.push_back(std::string(n->notifyId == QUEST_LIST_NOTIFY_SELECTED ? "selected " : "deselected ") +
                                   std::to_string(tag.questType) + " " + std::to_string(tag.id));
        }
    }
    return FrameDefProc(hdr, p1, p2);
}

// Hands over the result before it returns, so no decoding is ever pending and QuestCancel has
// nothing to do. The text lives only until the callback returns.
inline void QuestDecode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    std::wstring text;
    for (const wchar_t* c = coded; *c; ++c)
        if (*c >= 32 && *c < 256)
            text += *c;
    result(text.c_str(), param);
}
inline void QuestCancel(FrameTextResultFunc, void*) {}

class QuestTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;  // the headers' names show the hand
        // Static because the text system is given a pointer to it, which has to stay valid until
        // TearDown sets the decoder back to null.
        static const FrameTextDecoder decoder = {QuestDecode, QuestCancel};
        FrameTextSetDecoder(&decoder);
        CharCliQuestReset();
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        MissionCliSetMission(MISSION_NONE);
        g_questNotes.clear();
        m_owner = FrameCreate(0, 0, 0, QuestOwnerProc, 0);
        FrameSetRect(m_owner, {0, 0}, {800, 600});
    }
    void TearDown() override {
        // The frames go first, while the device and the decoder they were built with still exist.
        FrameDestroy(m_owner);
        delete m_device;
        FrameTextSetDecoder(nullptr);
        CharCliQuestReset();
        UiTest::TearDown();
    }
    static void StoreAll() {
        for (const standin::QuestRow& row : standin::QuestRows()) {
            const std::wstring group = row.group[0] ? standin::CodedLiteral(row.group) : L"";
            ASSERT_TRUE(CharCliChallengeStore((int32_t)row.id, row.flags, 877, row.x, row.y, group.c_str(),
                                              standin::CodedLiteral(row.name).c_str()));
        }
    }
    static void StoreObjectives() {
        for (const standin::QuestObjectiveRow& row : standin::QuestObjectiveRows())
            ASSERT_TRUE(CharCliQuestStore(row.id, row.flags, standin::CodedLiteral(row.text).c_str()));
    }
    // The entry of a tag in a list page.
    static FrameId EntryOf(FrameId page, int32_t id) {
        const QuestTag tag = {id < 0 ? QUEST_TYPE_MISSION : QUEST_TYPE_CHALLENGE, id};
        const FrameId groups = FrameGetChild(page, 0);
        for (unsigned code = 0, next = 0, i = 0;; code = next, ++i) {
            const FrameId group =
                CtlFrameListGetItem(groups, i ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_FIRST, code, &next);
            if (!group)
                return 0;
            if (const FrameId entry =
                    CtlFrameListGetItemFrameId(FrameGetChild(group, QUEST_GROUP_CHILD_ENTRIES), QuestEntryCode(tag)))
                return entry;
        }
    }
    // What a press of the first button on an entry raises.
    static void Click(FrameId entry) {
        // A failed check leaves only this function; the test itself goes on.
        ASSERT_TRUE(entry);
        FrameNotify(entry, CTL_FRAMELIST_ITEM_NOTIFY_SELECT_ME, 0, nullptr);
    }
    // Swapping empties the record, so each call returns only the notes since the last one.
    static std::vector<std::string> Notes() {
        std::vector<std::string> notes;
        notes.swap(g_questNotes);
        return notes;
    }
    FrameId m_owner = 0;
    UiCtlTestDevice* m_device = nullptr;
};
