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

// The window: groups of wiki links about what the player does now, a fixed
// group of general pages and a search row at the bottom.
#include "engine/frame/frame.h"
int GmHelpGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    HELP_CHILD_SEARCH_BUTTON = 0,
    HELP_CHILD_SEARCH_BOX = 1,
    HELP_CHILD_SEPARATOR = 2,
    HELP_CHILD_VIEW = 3,
};
// The view's page: the general pages' list, the list of the groups about
// now, the headings over them.
enum : unsigned { HELP_PAGE_GENERAL = 0, HELP_PAGE_NOW = 1, HELP_PAGE_GENERAL_HEADING = 2, HELP_PAGE_NOW_HEADING = 3 };
// The groups' types, and the caption of a mission's link (its name and the
// kind of place, by the map's type and whether it is an outpost; 0 none).
const unsigned HELP_GROUP_TYPES = 6;
unsigned HelpGuideMissionTypeText(unsigned mapType, unsigned mapKind);
