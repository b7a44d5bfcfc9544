// What the game view's key files share.
#pragma once

#include "engine/frame/frame.h"

// Whether the player plays as game master (the mission client's word, through
// the input hooks).
bool GmViewIsGameMaster();
// The game master's release of a held key: true when it was the game
// master's and nothing else sees it.
bool GmViewOnGmKeyUp(FrameId view, unsigned key);
// The highlight filters from the view's highlight flags.
void GmViewApplyHighlights();
// The start menu's button raised a chosen item: the view carries it out as
// the item's key command. False for any other notification.
bool GmViewStartMenuChosen(FrameId view, const FrameMsgNotify& notify);
// The item carried out, when it is enabled now.
void GmViewStartMenuCarryOut(FrameId view, unsigned item);
// The start menu's HUD icons: an item dragged out of the menu placed, an
// icon clicked, moved or taken off. False for any other notification.
bool GmViewStartMenuIconNotify(FrameId view, const FrameMsgNotify& notify);
// The icons whose items are listed and placed, made where they were left.
void GmViewStartMenuIconsCreate(FrameId view);
