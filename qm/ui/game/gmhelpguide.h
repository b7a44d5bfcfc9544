// The help guide's memory of what the player met lately (the missions
// arrived at and the skills met, newest first), which the guide's groups of
// wiki links are made from, and its search address. Game thread only.
#pragma once

#include <cstdint>

const unsigned HELP_RECENT_MISSIONS = 5, HELP_RECENT_SKILLS = 18;
const unsigned HELP_MSG_RECENT_MISSIONS = 0x10000194, HELP_MSG_RECENT_SKILLS = 0x10000195;

struct HelpGuideMission {
    unsigned mission;
    unsigned mapKind;  // 0 an outpost, 1 a game map
};

// The player arrived on a map / met a skill: the pair goes to the front
// (the oldest dropped past the limit) and the change is broadcast; nothing
// when it is the newest already. Ids from outside are checked: a mission
// past the missions or a skill past the skills is dropped with a log line.
void HelpGuideNoteMission(unsigned mission, unsigned mapKind);
void HelpGuideNoteSkill(unsigned skill);
// Newest first; their count.
unsigned HelpGuideGetRecentMissions(HelpGuideMission out[HELP_RECENT_MISSIONS]);
unsigned HelpGuideGetRecentSkills(unsigned out[HELP_RECENT_SKILLS]);
void HelpGuideClearRecent();

// The address the search box opens: the wiki's search for the text, its
// query escaped, or the wiki's own address for an empty text.
void HelpGuideSearchAddress(const wchar_t text[], unsigned chars, char address[]);
const unsigned HELP_URL_WIKI = 20;
