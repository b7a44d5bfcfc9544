// The feat board: a ranking of a board index in three categories, each a
// page of ranked entries (rank, score, name) with a tip of the entry's
// details; the open board asks for the shown page every 30 seconds, which
// the mission client answers from its minute's cache or the server. Game
// thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned GM_FEAT_CATEGORIES = 3;
const float GM_FEAT_REFRESH_SECONDS = 30;

enum : unsigned {
    GM_FEAT_BOARD_CHILD_TEXT = 0,
    GM_FEAT_BOARD_CHILD_PAGES = 1,
};
// Every page's content: its header and its entries, keyed by rank.
enum : unsigned {
    GM_FEAT_PAGE_CHILD_HEADER = 0,
    GM_FEAT_PAGE_CHILD_ENTRIES = 1,
};
enum : unsigned {
    GM_FEAT_PAGE_MSG_ADD = 70,    // p1: const MissionCliFeatEntry*
    GM_FEAT_PAGE_MSG_CLEAR = 71,
};
// An entry's children: the rank (its number; a medal's place for the first
// three), its score and its name.
enum : unsigned {
    GM_FEAT_ENTRY_CHILD_RANK = 0,
    GM_FEAT_ENTRY_CHILD_SCORE = 1,
    GM_FEAT_ENTRY_CHILD_NAME = 2,
};
// The detail tip's create parameter.
struct GmFeatDetailCreate {
    uint32_t board, category, rank;
};

// The board dialog (messages 0x10000042 {agent, board} and 0x10000084 {board, category}).
int GmFeatBoardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A page's content. Create parameter: the category.
int GmFeatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An entry. Create parameter: const MissionCliFeatEntry*.
int GmFeatEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An entry's details. Create parameter: const GmFeatDetailCreate* (its record
// read when made; without one it is empty).
int GmFeatDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The description text of a board (below 13).
unsigned GmFeatBoardText(unsigned board);
// The page button, header and detail texts of a category (below 3).
struct GmFeatCategoryTexts {
    unsigned button, header, detail;
};
GmFeatCategoryTexts GmFeatCategoryText(unsigned category);
