/*
 * Sends up to three kinds of notice, each behind a flag of its own. An Ask sets the flag and the
 * next Send clears it and sends, so a notice can be asked for again later, while two asks before
 * one Send give a single notice. If several are waiting, the skill goes first, then the hero with
 * the upgrade, then the completion.
 */
#include "tools/standin/servers/siquestdone.h"

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_QUEST_DONE = 0x3a0;
// QuestDoneServerDefs does not add this layout, so the unlock services' table must be added too
// before a skill is told.
const uint32_t S_SKILL_UNLOCKED = 0x326;  // the unlock services' (siunlock.h), whose table defines it
const uint32_t S_HERO_UNLOCKED = 0x3f0, S_UPGRADE_UNLOCKED = 0x3f1;
const uint32_t v = MSG_FIELD_U32;
const unsigned NOTES_CHARS = 256;  // the room of the notes, terminator included

}  // namespace

void QuestDoneServerDefs(Defs* defs) {
    // Nine fields: the message number, the completion, the notes and six words, in the order
    // QuestDone writes them.
    const uint32_t done[] = {S_QUEST_DONE, v, MsgFieldText(NOTES_CHARS), v, v, v, v, v, v};
    defs->Add(done, 9);
    const uint32_t hero[] = {S_HERO_UNLOCKED, v, v}, upgrade[] = {S_UPGRADE_UNLOCKED, v, v, v, v};
    defs->Add(hero, 3);
    defs->Add(upgrade, 5);
}

MsgBuilder QuestDone(uint32_t completion, const std::wstring& coded, uint32_t rewards, uint32_t a, uint32_t b,
                     uint32_t c, uint32_t w3, uint32_t w4) {
    return MsgBuilder(S_QUEST_DONE).V(completion).S(coded, NOTES_CHARS).V(rewards).V(a).V(b).V(c).V(w3).V(w4);
}

void QuestCompletions::Send(Conn* conn, const std::function<void(const std::string&)>& step) {
    if (m_skillAsked) {
        m_skillAsked = false;
        standin::Send(conn, MsgBuilder(S_SKILL_UNLOCKED).V(QUEST_DONE_SKILL));
        step("skill unlocked");
    }
    if (m_othersAsked) {
        m_othersAsked = false;
        standin::Send(conn, MsgBuilder(S_HERO_UNLOCKED).V(QUEST_DONE_HERO).V(QUEST_DONE_HERO_LOOK));
        standin::Send(conn, MsgBuilder(S_UPGRADE_UNLOCKED)
                                .V(QUEST_DONE_UPGRADE)
                                .V(QUEST_DONE_UPGRADE_PICTURE)
                                .V(QUEST_DONE_UPGRADE_NAME)
                                .V(QUEST_DONE_UPGRADE_DESCRIPTION));
        step("hero and upgrade unlocked");
    }
    // This early return must stay below the other two notices, which do not depend on the
    // completion being asked for.
    if (!m_asked)
        return;
    m_asked = false;
    // One reward, with 250 and 75 as its first two words and the rest zero.
    standin::Send(conn, QuestDone(QUEST_DONE_COMPLETION, CodedLiteral(QUEST_DONE_NOTES), 1, QUEST_DONE_A, QUEST_DONE_B,
                                  0, 0, 0));
    step("quest completed");
}

}  // namespace standin
