// What the character views' tests share: character views of generated agents
// with class records, counts of a view's lists and the records of the
// notifications a test listens to.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "qm/agentview/avaction.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/tests/avtest.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/party/cli/partycli.h"

namespace avtest {

const uint32_t CLASS_PLAIN = 0x2001;
const uint32_t CLASS_HERO = 0x2002;
const uint32_t CLASS_DEAD_TARGET = 0x2003;  // targetable when dead
const uint32_t CLASS_UNTARGETABLE = 0x2004;
const uint32_t CLASS_FIGHTER = 0x2005;  // the fighter's body: the composites' race 2
const uint8_t CLASS_LEVEL = 12;
const AgentId A = 1, B = 2;  // the characters of a test, where two will do

// The fighter's sequences (tools/contentgen/avmodels.py): the rows' base ids
// in the unarmed stance, their lengths and their events (seconds in).
namespace fighter {
const float IDLE = 1.0f, COMBAT_IDLE = 0.5f, WALK = 1.0f;
const float WALK_STEPS[2] = {0.25f, 0.75f};  // events 2 and 6
const float ATTACK = 1.0f, ATTACK_HIT = 0.3f;                                  // row 41
const float ATTACK_NEXT = 0.8f, ATTACK_NEXT_HIT = 0.2f, ATTACK_NEXT_FOLLOW = 0.5f;  // row 42
const float ATTACK_STANCE = 1.0f, ATTACK_STANCE_HIT = 0.6f;                   // row 44
const float CAST_QUICK = 0.5f, CAST_QUICK_HIT = 0.25f;                        // row 52
const float CAST = 1.0f, CAST_HIT = 0.4f;                                     // row 50
const float CAST_LONG = 2.0f, CAST_LONG_HIT = 0.5f;                           // row 48
const float GOING_DOWN = 0.5f, LYING = 1.0f, GETTING_UP = 0.5f;
const float DYING = 1.0f;
const uint32_t SKILL_BASE = 0x3aaa0001;  // the test skill's attack, hit at 0.3 of 1 s
const uint32_t SKILL_BASE_AT_ONCE = 0x3aaa0002;  // another, hit at 0 of 1 s
const uint32_t STATUS_SEQUENCE_1 = 0xb0c99972, EMOTE = 0x6e000001, DANCE = 0x43394f1d, DANCE_ALT = 0x31939cbb;
const float EMOTE_LENGTH = 0.8f;
}  // namespace fighter

inline void SetClasses() {
    CharCliClassSet(CLASS_PLAIN, {0, 0, 1, CLASS_LEVEL});
    CharCliClassSet(CLASS_FIGHTER, {0, CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, 2), 1, CLASS_LEVEL});
    CharCliClassSet(CLASS_HERO, {CHAR_CLASS_HERO, 0, 2, 20});
    CharCliClassSet(CLASS_DEAD_TARGET, {CHAR_CLASS_TARGETABLE_DEAD, 0, 3, 5});
    CharCliClassSet(CLASS_UNTARGETABLE, {CHAR_CLASS_UNTARGETABLE, 0, 0, 1});
}

// The state of a character's agent at a point, of a team, facing a direction.
inline AgentState CharState(AgentId id, float x, float y, uint32_t classId = CLASS_PLAIN,
                            uint32_t team = 0x656E656D /* "enem" */, float dx = 1, float dy = 0) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.direction[0] = dx;
    s.direction[1] = dy;
    s.def = QM_AGENTDEF_CHAR;
    s.defObject = classId;
    s.teamToken = team;
    return s;
}

// The agent of the team token at a point, and its character view.
inline AvChar* MakeChar(AgentId id, float x, float y, uint32_t classId = CLASS_PLAIN, uint32_t player = 0,
                        uint32_t team = 0x656E656D /* "enem" */, float dx = 1, float dy = 0) {
    EXPECT_TRUE(AgentSync(CharState(id, x, y, classId, team, dx, dy)));
    AvCharCreateEx(id, classId, player);
    AvChar* view = AvCharFind(id);
    EXPECT_TRUE(view);
    return view;
}

template <class List>
unsigned CountOf(const List& list) {
    unsigned n = 0;
    for (auto* item = list.Head(); item; item = list.Next(item))
        ++n;
    return n;
}

inline unsigned HeldBy(const IAgentView::CTrigger* trigger) {
    return trigger ? CountOf(trigger->m_attached) : 0;
}

// Notifications a test listens to beyond the fixture's, in order, each with
// the bytes of its record (none for one sent without a record).
struct HeardRecord {
    unsigned msg;
    uint8_t bytes[48];
    template <class T>
    T As() const {
        static_assert(sizeof(T) <= sizeof(bytes));
        T t;
        std::memcpy(&t, bytes, sizeof(T));
        return t;
    }
};
// A record of words, as most character notifications send.
struct HeardWords {
    unsigned msg;
    uint32_t w[3];
    bool operator==(const HeardWords&) const = default;
};
inline std::vector<std::pair<unsigned, unsigned>> g_recordMsgs;  // (id, record bytes)
inline std::vector<HeardRecord> g_records;

inline int RecordProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    for (auto [msg, bytes] : g_recordMsgs) {
        if (hdr->msgId != msg)
            continue;
        HeardRecord heard = {msg, {}};
        if (bytes)
            std::memcpy(heard.bytes, p1, bytes);
        g_records.push_back(heard);
    }
    return FrameDefProc(hdr, p1, p2);
}

inline void ListenRecords(std::initializer_list<std::pair<unsigned, unsigned>> msgs) {
    g_recordMsgs = msgs;
    g_records.clear();
    const FrameId frame = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, RecordProc, 0);
    for (auto [msg, bytes] : g_recordMsgs) {
        EXPECT_LE(bytes, sizeof(HeardRecord::bytes));
        FrameRegisterBroadcast(frame, msg);
    }
}

// The records heard of one notification.
template <class T>
std::vector<T> HeardRecords(unsigned msg) {
    std::vector<T> out;
    for (const HeardRecord& h : g_records)
        if (h.msg == msg)
            out.push_back(h.As<T>());
    return out;
}

// The records of words heard, of every notification listened to that sends
// at most three words.
inline std::vector<HeardWords> HeardWordsAll() {
    std::vector<HeardWords> out;
    for (const HeardRecord& h : g_records)
        for (auto [msg, bytes] : g_recordMsgs)
            if (msg == h.msg && bytes <= sizeof(HeardWords::w)) {
                HeardWords words = {h.msg, {}};
                std::memcpy(words.w, h.bytes, sizeof(words.w));
                out.push_back(words);
            }
    return out;
}

// The character fixture: classes known, the clients emptied after.
class AvCharTest : public AvTest {
protected:
    // Frames of the game view: the clock and the views move on, then the
    // visual pass animates them.
    void Frames(unsigned count, float seconds = 0.05f) {
        for (unsigned i = 0; i < count; ++i) {
            AvUpdate(seconds);
            TArray<HGrModel> models;
            AvUpdateVisuals(seconds, &models, nullptr, nullptr);
            for (HGrModel m : models)
                HandleClose(HandleToRec(m));
        }
    }
    float Clock() { return (float)AvTriggerGetClock(); }
    // A view of the generated fighter that attacks once a second, animated once.
    AvChar* Fighter(AgentId id, float x = 0, float y = 0, uint32_t player = 0) {
        AvChar* view = MakeChar(id, x, y, CLASS_FIGHTER, player);
        view->SetAttackSpeed(1, 1);
        Frames(1);
        return view;
    }
    // The due time of the view's first unfired trigger of the type, from now;
    // -1 when there is none.
    float DueIn(AvChar* view, int type) {
        const IAgentView::CTrigger* t = view->FindTrigger(type, true);
        return t ? t->DueTime() - Clock() : -1;
    }
    void SetUp() override {
        AvTest::SetUp();
        SetClasses();
    }
    void TearDown() override {
        AvTest::TearDown();
        CharCliAgentClearAll();
        GuildCliClear();
        PartyCliClear();
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetMission(MISSION_NONE);
        MissionCliSetTeamCount(0);
    }
};

}  // namespace avtest
