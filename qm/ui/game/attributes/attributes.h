// The attributes window: the controlled character's sheet, with its name and
// professions, an experience bar with two statistics, and a page control of
// the factions, titles, account and attribute points pages, reopened on the page it was
// closed on; and the pieces it is made of.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmAttributesProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The window's children and its pages' codes.
const unsigned GM_ATTRIB_CHILD_STATS = 0, GM_ATTRIB_CHILD_PAGES = 2, GM_ATTRIB_CHILD_NAME = 3,
               GM_ATTRIB_CHILD_PROFESSIONS = 4;
const unsigned GM_ATTRIB_PAGE_ACCOUNT = 0, GM_ATTRIB_PAGE_FACTIONS = 1, GM_ATTRIB_PAGE_TITLES = 2,
               GM_ATTRIB_PAGE_POINTS = 3;
// The page the next window opens on: the one current when the last closed.
unsigned GmAttributesGetRememberedPage();

// The statistics panel: the experience bar (child 0) and the displays of
// statistics 9 and 13 (children 1 and 2).
int GmAttribStatsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The experience bar's maximum and value, and its tip's text id and number,
// for an experience in a step start..end (end 0xFFFFFFFF: the last step).
struct GmAttribExperience {
    uint32_t maximum, value;
    unsigned tipText;
    uint32_t tipNumber;
};
GmAttribExperience GmAttribGetExperience(uint32_t experience, uint32_t start, uint32_t end, uint32_t level);

// A statistic's display (create record: the statistic, below CHAR_STATS):
// its label and number, kept current, with its tip.
int GmCharStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A statistic's label text (3, with a log line, for one without a label).
unsigned GmCharStatGetLabel(unsigned stat);

// The factions page: a bar per faction standing, faction 2 first; the
// others shown on the mission's world 2 or once any of their totals is not 0.
int GmAttribFactionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The rows shown, in order, for the world index and the statistics.
unsigned GmAttribFactionsShown(uint32_t world, const uint32_t stats[], unsigned out[4]);
// The row flags: bit 0 the first shown row, bit 1 the last.
const unsigned GM_ATTRIB_ROW_FIRST = 0x1, GM_ATTRIB_ROW_LAST = 0x2;

// The attribute list: one row a attribute of an agent (message
// GM_ATTRIB_LIST_MSG_SET_AGENT), each with its decrease button, level,
// increase button and name, kept current by the character client's notes.
int GmAttribListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_ATTRIB_LIST_MSG_SET_AGENT = 70;  // p1: the agent (0: none)
const unsigned GM_ATTRIB_ROW_CHILD_DEC = 0, GM_ATTRIB_ROW_CHILD_INC = 1, GM_ATTRIB_ROW_CHILD_LEVEL = 2,
               GM_ATTRIB_ROW_CHILD_NAME = 3;
// A row's, a point button's and a level display's create record.
struct GmAttribRowRecord {
    uint32_t agent;
    uint32_t attribute;  // below CHAR_ATTRIBS
};
int GmAttribRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmAttribBtnDecProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmAttribBtnIncProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmAttribLevelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A point button's look for an attribute and the agent's unspent points
// (kind 0 the decrease button, 1 the increase button); the caption's number.
struct CharCliAttrib;
struct GmAttribPlace;
const unsigned GM_ATTRIB_BTN_DEC = 0, GM_ATTRIB_BTN_INC = 1;
struct GmAttribBtnState {
    bool shown, enabled;
    uint32_t caption;
};
GmAttribBtnState GmAttribBtnGetState(unsigned kind, const CharCliAttrib& a, uint32_t avail, const GmAttribPlace& place);
// The level's colour: below, above or at the base rank.
const uint32_t GM_ATTRIB_LEVEL_BELOW = 0xFFE65046, GM_ATTRIB_LEVEL_ABOVE = 0xFF4BB3F6, GM_ATTRIB_LEVEL_EQUAL = 0xFFF0F0F0;
uint32_t GmAttribLevelColor(const CharCliAttrib& a);
// The attribute list's page of the window: the controlled character's list.
int GmAttribPointsPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The titles page: a row a held title, each with its display toggle (0x5e,
// 0x5f), its tier and a bar of its progress, sorted by GmAttribTitleAfter.
int GmAttribTitlesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Whether title p is listed after title q: one without a next tier first,
// then by class, the higher rank, the further progress; titles equal in all
// of these keep the order they arrived in.
bool GmAttribTitleAfter(unsigned p, unsigned q);
// A title's bar: its maximum and value, and its coded text.
struct GmAttribTitleBar {
    uint32_t maximum, value;
    const wchar_t* text;
};
GmAttribTitleBar GmAttribGetTitleBar(unsigned title);
// The title's tip; a next tier without a name is left out with a log line.
const wchar_t* GmAttribGetTitleTip(unsigned title);
