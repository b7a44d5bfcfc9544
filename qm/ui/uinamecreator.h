// The name entry control: the edit box in which a player types a character
// name, a guild name or a guild tag, the choice of the name mode where the
// account's territory offers more than one, the rejected characters marked in
// the edit box, a line per name rule marked as met or broken, and the length
// message. The owner is told after every change (notification 6) and asks
// message 72 whether the name is valid.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/frame/frmimglist.h"

// The create parameter of the control.
enum : unsigned {
    NAME_CREATOR_CHARACTER = 0,
    NAME_CREATOR_GUILD = 1,
    NAME_CREATOR_GUILD_TAG = 2,
    NAME_CREATOR_TYPES = 3,
};

enum : unsigned {
    UI_NAME_MSG_GET_NAME = 70,    // p1: destination size in characters, p2: wchar_t*
    UI_NAME_MSG_GET_LENGTH = 71,  // p2: uint32_t*
    UI_NAME_MSG_IS_VALID = 72,    // p2: uint32_t*
};
const unsigned UI_NAME_NOTIFY_CHANGED = 6;

enum : unsigned {
    UI_NAME_CHILD_MODES = 0,
    UI_NAME_CHILD_EDIT = 1,
    UI_NAME_CHILD_HINT = 2,
    UI_NAME_CHILD_LABEL = 3,
    UI_NAME_CHILD_LENGTH = 4,
    UI_NAME_CHILD_RULES = 5,  // rule check c has child code 5 + c
    UI_NAME_RULE_CHECKS = 6,
};
// The rule checks, one line each.
enum : unsigned {
    UI_NAME_CHECK_MAXIMUM = 0,
    UI_NAME_CHECK_MINIMUM = 1,
    UI_NAME_CHECK_CHARACTERS = 2,
    UI_NAME_CHECK_NATIVE = 3,
    UI_NAME_CHECK_SPACE = 4,
    UI_NAME_CHECK_NO_SPACES = 5,
};

int UiNameCreatorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The modes offered follow the account's territory, as the network client
// knows it; tests put a source of their own in its place (null restores it).
using UiNameTerritoryFunc = int (*)();
void UiNameCreatorSetTerritoryFunc(UiNameTerritoryFunc func);

// A rule line. Create parameter: pointer to {rules check, creator type}.
enum : unsigned {
    UI_NAME_RULE_MSG_SET_MODE = 70,    // p1: name mode (5: none yet)
    UI_NAME_RULE_MSG_SET_PASSED = 71,  // p1: flag
};
enum : unsigned {
    UI_NAME_RULE_CHILD_MARK = 0,
    UI_NAME_RULE_CHILD_TEXT = 1,
};
int UiNameRuleCheckProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The marks of rules met and broken: four 32 x 32 images of one art file,
// UI_MARK_PASSED and UI_MARK_FAILED among them. Needs the device.
const unsigned UI_MARK_PASSED = 1;
const unsigned UI_MARK_FAILED = 3;
HFrameImageList UiMarkImageListCreate();
// The coded text of a rule line, and its mark image (1 passed, 3 failed).
const wchar_t* UiNameRuleText(unsigned rulesCheck, unsigned creatorType, unsigned nameMode, bool passed);
