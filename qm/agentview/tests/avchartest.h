// What the character views' tests share: character views of generated agents
// with class records, and counts of a view's lists.
#pragma once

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

// The agent of the team token at a point, and its character view.
inline AvChar* MakeChar(AgentId id, float x, float y, uint32_t classId = CLASS_PLAIN, uint32_t player = 0,
                        uint32_t team = 0x656E656D /* "enem" */, float dx = 1, float dy = 0) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.direction[0] = dx;
    s.direction[1] = dy;
    s.def = QM_AGENTDEF_CHAR;
    s.defObject = classId;
    s.teamToken = team;
    EXPECT_TRUE(AgentSync(s));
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
