// The select screen's info panel ("Info", child 14 of the screen): the
// selected character's name, chapter, level, professions and where it was
// last, read from its summary record, and the answers the screen asks of
// that character. Create parameter: the name of the first character shown.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int UiCharInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages: 70-74 answer into a u32 (p2).
enum : unsigned {
    UI_CHAR_INFO_MSG_CHAPTER = 70,      // -1 while the summary is not valid
    UI_CHAR_INFO_MSG_IS_PVP = 71,
    UI_CHAR_INFO_MSG_PROF_PRIMARY = 72,   // 11 while the summary is not valid
    UI_CHAR_INFO_MSG_PROF_SECONDARY = 73,
    UI_CHAR_INFO_MSG_IS_VALID = 74,
    UI_CHAR_INFO_MSG_SHOW = 75,  // p1: the name of the character to show
};

// Its lines, in the order they are made and laid out top down.
enum : unsigned {
    UI_CHAR_INFO_CHILD_CHAPTER = 0,
    UI_CHAR_INFO_CHILD_LEVEL = 1,
    UI_CHAR_INFO_CHILD_LOCATION = 2,
    UI_CHAR_INFO_CHILD_NAME = 3,
    UI_CHAR_INFO_CHILD_PROFESSIONS = 4,
    UI_CHAR_INFO_CHILD_INVALID = 5,
    UI_CHAR_INFO_CHILD_PLAY_MODE = 6,
    UI_CHAR_INFO_CHILDREN = 7,
};
