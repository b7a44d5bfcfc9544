// What the party window's files share.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/ui/game/party/party.h"

// The height of one line of a member entry.
const float PT_LINE_HEIGHT = 20;
const float PT_HERO_INDENT = 14;
const unsigned PT_NOTIFY_ENTRY_SELECT = 7;  // an entry's own: param PtSelection*

// The opening requests of the entries' lines, which the party window passes
// to the game view.
const unsigned UI_MSG_PET_COMMANDER_OPEN = 0x100001ad;  // {pet agent}

// The assist button of a player's line, which notifies
// CTL_BTN_NOTIFY_CLICKED when pressed; message 83 (p1 non-zero) marks the
// latest caller's, which names the assist key.
int GmPartyAssistBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_ASSIST_MSG_LATEST = 83;
const float PT_ASSIST_WIDTH = 32, PT_ASSIST_HEIGHT = 16;

// The party window's title, rebuilt as the own party changes.
void PtWindowTitle(FrameId window);

// The commander panels' portrait: a doll child showing a copy of the agent's
// figure (none for an agent without a view).
FrameId PtPortraitCreate(FrameId panel, unsigned code);
void PtPortraitShow(FrameId doll, AgentId agent);

// A line of text at the top of a frame; colour by selection.
FrameId PtLineCreate(FrameId parent, unsigned code, const wchar_t codedText[]);
void PtLineSelect(FrameId line, bool selected);

// The party buttons, children of the party window in an outpost (none
// elsewhere): made, shown as the party allows, and their clicks with the
// roster's selection (true when the child is one of them).
const unsigned PT_CHILD_KICK = 1, PT_CHILD_LEAVE = 2;
const float PT_BUTTON_HEIGHT = 24;
void PtButtonsCreate(FrameId parent);
void PtButtonsUpdate(FrameId parent);
bool PtButtonsOnClick(unsigned childId, const PtSelection& selection);

// A stance button's icon, a child of the button (create param: the stance);
// it shows the stance's image, lit while the button is checked, and is
// redrawn with FrameInvalidateContent when the check changes.
int GmPartyModeIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned PT_MODE_ICON_IMAGES = 6;
unsigned PtModeIconImage(unsigned mode, bool lit);  // 2 x stance, + 1 lit
