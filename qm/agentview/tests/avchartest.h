// What the character views' tests share: character views of generated agents
// with class records, and counts of a view's lists.
#pragma once

#include "qm/agentview/avaction.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/tests/avtest.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/party/cli/partycli.h"

namespace avtest {

const uint32_t CLASS_PLAIN = 0x2001;
const uint32_t CLASS_HERO = 0x2002;
const uint32_t CLASS_DEAD_TARGET = 0x2003;  // targetable when dead
const uint32_t CLASS_UNTARGETABLE = 0x2004;
const uint8_t CLASS_LEVEL = 12;

inline void SetClasses() {
    CharCliClassSet(CLASS_PLAIN, {0, 0, 1, CLASS_LEVEL});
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
