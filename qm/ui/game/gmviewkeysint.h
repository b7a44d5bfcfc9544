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
