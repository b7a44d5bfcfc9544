// The stand-in game server's quest completions, in a table of their own:
// asked, it tells the players in the map that they completed a quest, in
// this client's own message 0x3a0 {completion 0..4, notes coded text,
// reward count, a, b, c, word 3, word 4}: completion 1 (the client's
// 0x10000151), its notes QUEST_DONE_NOTES and a reward of 250 experience
// and 75 gold (a, b). Asked apart, it tells them that they unlocked a skill
// (the unlock services' 0x326 {skill}, siunlock.h): QUEST_DONE_SKILL; asked
// apart again, a hero (this client's own 0x3f0 {hero,
// appearance}: QUEST_DONE_HERO) and an account upgrade (0x3f1 {unlock,
// picture file, name text, description text}: QUEST_DONE_UPGRADE_*).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

void QuestDoneServerDefs(Defs* defs);

const wchar_t QUEST_DONE_NOTES[] = L"The bridge is held";
const uint32_t QUEST_DONE_COMPLETION = 1, QUEST_DONE_A = 250, QUEST_DONE_B = 75;
const uint32_t QUEST_DONE_SKILL = 4;
const uint32_t QUEST_DONE_HERO = 1, QUEST_DONE_HERO_LOOK = 2 | 1 << 16 | 1 << 26;
const uint32_t QUEST_DONE_UPGRADE = 3, QUEST_DONE_UPGRADE_PICTURE = 0x00FB0001;  // a book page's picture
const uint32_t QUEST_DONE_UPGRADE_NAME = 99760, QUEST_DONE_UPGRADE_DESCRIPTION = 99761;

MsgBuilder QuestDone(uint32_t completion, const std::wstring& coded, uint32_t rewards, uint32_t a, uint32_t b,
                     uint32_t c, uint32_t w3, uint32_t w4);

class QuestCompletions {
public:
    void Ask() { m_asked = true; }
    void AskSkill() { m_skillAsked = true; }
    void AskHeroAndUpgrade() { m_othersAsked = true; }
    // Sends the completion once asked, a step "quest completed"; the
    // skill's unlock, a step "skill unlocked"; the hero's and the upgrade's,
    // a step "hero and upgrade unlocked".
    void Send(Conn* conn, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_skillAsked = false, m_othersAsked = false;
};

}  // namespace standin
