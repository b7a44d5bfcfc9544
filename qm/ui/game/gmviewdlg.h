// The game view's floating dialogs: movable windows such as the inventory or
// the friends list, each a child of the view with child code 18 + its dialog
// id, described by one table row (procedure, frame name, dialog class flags,
// style, flags, title, key command, start-menu item, window preference).
// A dialog is opened, closed and toggled by id; rows with
// GM_DLG_REMEMBER_OPEN keep their open state in their window preference and
// reopen when the view is created. Every dialog is made the shared way
// (uiwindow.h), so its placement is remembered in its window preference.
// A row whose window is not in the program yet opens nothing and says so in
// a log line. All functions take the view's frame and plain values: the
// view calls them from its messages.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/game/gmview.h"  // the view's child codes

enum : unsigned {
    DLG_AGENT_COMMANDER0 = 0,
    DLG_AGENT_COMMANDER1 = 1,
    DLG_AGENT_COMMANDER2 = 2,
    DLG_AGENT_COMMANDER3 = 3,
    DLG_AGENT_COMMANDER4 = 4,
    DLG_AGENT_COMMANDER5 = 5,
    DLG_AGENT_COMMANDER6 = 6,
    DLG_ANNOUNCEMENT = 7,
    DLG_ATTRIBUTES = 8,
    DLG_AUTO_TOURN = 9,
    DLG_DECK_BUILDER = 10,
    DLG_DYE = 11,
    DLG_FEAT_BOARD = 12,
    DLG_FRIENDS = 13,
    DLG_GUILD = 14,
    DLG_HAIR_STYLE = 15,
    DLG_HELP_GUIDE = 16,
    DLG_INVENTORY = 17,
    DLG_INV_ACCOUNT = 18,
    DLG_INV_AGGREGATE = 19,
    DLG_INV_AUXILIARY = 20,
    DLG_INV_EQUIP_SET = 21,
    DLG_INV_UPGRADE = 22,
    DLG_MAP_WINDOW = 23,
    DLG_MERCENARY_ROSTER = 24,
    DLG_NPC_INTERACT = 25,
    DLG_OBSERVE_SELECT = 26,
    DLG_PARTY_BATTLE = 27,
    DLG_PARTY_MINIONS = 28,
    DLG_PARTY_SEARCH = 29,
    DLG_PET_COMMANDER_PLAYER = 30,
    DLG_PET_COMMANDER_HERO0 = 31,
    DLG_PET_COMMANDER_HERO1 = 32,
    DLG_PET_COMMANDER_HERO2 = 33,
    DLG_PET_COMMANDER_HERO3 = 34,
    DLG_PET_COMMANDER_HERO4 = 35,
    DLG_PET_COMMANDER_HERO5 = 36,
    DLG_PET_COMMANDER_HERO6 = 37,
    DLG_PVP_ITEM_CREATE = 38,
    DLG_QUEST = 39,
    DLG_SALVAGE = 40,
    DLG_SCORE_CHART = 41,
    DLG_SELECT_MISSION = 42,
    DLG_SKILL_CAPTURE = 43,
    DLG_SKILL_PLACE = 44,
    DLG_SKILL_TOME = 45,
    DLG_TEMPLATES_CODE_EQUIP = 46,
    DLG_TEMPLATES_CODE_SKILL = 47,
    DLG_TEMPLATES_LOAD_EQUIP = 48,
    DLG_TEMPLATES_LOAD_SKILL = 49,
    DLG_TEMPLATES_MANAGE = 50,
    DLG_TEMPLATES_SAVE_EQUIP = 51,
    DLG_TEMPLATES_SAVE_SKILL = 52,
    DLG_TRADE = 53,
    DLG_VENDOR = 54,
    DLG_VENDOR_NPC_INTERACT = 55,
    DLG_VOTE = 56,
    DLG_COUNT = 57,
};
const unsigned DLG_AGENT_COMMANDERS = 7;  // ids 0..6
const unsigned GM_VIEW_CHILD_DIALOG_FIRST = 18;    // child code of dialog 0
const unsigned GM_START_MENU_NONE = 17;             // START_MENU_ITEMS: a dialog without a start-menu item
const unsigned GM_VIEW_CHILD_CHAT = 12;
const unsigned GM_CHAT_MSG_DIALOGS_CLOSED = 70;

// Row flags.
const unsigned GM_DLG_REMEMBER_OPEN = 0x1;        // the open state lives in the window preference
const unsigned GM_DLG_REOPEN_WITHOUT_ITEM = 0x2;  // reopens although it has no start-menu item

struct GmFloatingDialog {
    FrameProc proc;  // null while the window is not in the program
    const wchar_t* name;
    unsigned classParam;  // UiCtlDlgProc's flags
    unsigned style;
    unsigned flags;
    unsigned title;          // text id, or UI_TEXT_NONE
    unsigned keyCommand;     // or UI_KEY_NONE
    unsigned startMenuItem;  // or GM_START_MENU_NONE
    unsigned windowPref;     // or UI_WINDOW_NO_PREF
};
const GmFloatingDialog& GmViewGetDialogInfo(unsigned dialog);

// What the view answers the dialogs: whether a child code starts hidden
// (the view's hidden bytes) and whether a start-menu item is enabled. Without
// hooks nothing starts hidden and every item is enabled.
struct GmViewDialogHooks {
    bool (*isChildHidden)(FrameId view, unsigned childCode);
    bool (*isStartMenuItemEnabled)(unsigned item);
};
void GmViewDialogsSetHooks(const GmViewDialogHooks* hooks);  // null removes them

// The dialog's frame, or 0 while it is closed.
FrameId DialogGetFrame(FrameId view, unsigned dialog);
// Open: an open dialog is brought to the front (createParam 0) or made anew
// with the parameter; returns the frame, 0 for a row without a window.
// Closing destroys the frame; returns 0.
FrameId GmViewOpenDialog(FrameId view, unsigned dialog, bool open, uintptr_t createParam);
// Opens a closed dialog, closes an open one.
FrameId GmViewToggleDialog(FrameId view, unsigned dialog, uintptr_t createParam);
// Every open dialog but the trade window, through the frame system's close
// (each may refuse); then the chat window (child 12) gets message 70.
void GmViewCloseAllDialogs(FrameId view);
// At the view's creation: the remembered dialogs stored open, each whose
// start-menu item is enabled (or that reopens without one).
void GmViewReopenDialogs(FrameId view);
// After a change of the key bindings (message 63): the titles and key names
// of the open dialogs again.
void GmViewDialogsKeyRemap(FrameId view);
// A child's notification (message 46) that the dialogs handle: code 1 from a
// dialog closes it. True when handled.
bool GmViewDialogsChildNotify(FrameId view, const FrameMsgNotify& notify);
// The templates dialogs by index (0..6).
unsigned GmViewTemplateDialog(unsigned index);
// Whether the game view shows the templates dialog of the index (0..6).
bool GmViewIsTemplateDialogShown(unsigned index);

// UI message 0x10000028: the announcement dialog with the coded text, in
// place of one still open.
void GmViewShowAnnouncement(FrameId view, const wchar_t codedText[]);
// The announcement dialog's procedure. Create parameter: the coded text.
int GmAnnouncementProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The deck builder: create parameter a pointer to the agent (0: the
// controlled character), or null.
int GmDeckBuilderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The skill acquisition's dialogs: capture (create parameter a
// CharCliCaptureOffer*), place (a CharCliPlaceOffer*) and tome (an
// ItemCliTomeUse*).
int GmSkillCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmSkillPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmSkillTomeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_DECK_BUILDER_CHILD_SKILLS = 5;
const unsigned GM_DECK_BUILDER_CHILD_TEMPLATES = 6;  // the template storage menu
const unsigned GM_DECK_BUILDER_SKILLS_CHILD_BAR = 2, GM_DECK_BUILDER_SKILLS_CHILD_LIST = 3;
const unsigned GM_DECK_BUILDER_SKILLS_MSG_SET_AGENT = 70;
const unsigned GM_ANNOUNCEMENT_CHILD_VIEW = 0;
