// The automated tournament window (the game view's floating dialog
// "AutoTourn"): the tournaments the mission client knows with the details of
// the selected one, then the parties of one instance by phase, as pairs or
// standings, refreshed every 5 seconds while shown. The UI context remembers
// per tournament the instance looked at last.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter: null, or a pointer to the id of the agent that offered the tournaments.
int GmAutoTournProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Message 70 to the window: show that tournament (its parties) without the back button.
const unsigned ATN_MSG_SHOW_TOURNAMENT = 70;

void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();
// The remembered instance of a tournament (0 none) and its change.
uint32_t AtnContextGetInstance(uint32_t tournamentId);
void AtnContextSetInstance(uint32_t tournamentId, uint32_t instance);

// The value map of the party sort preference ("AutoTournPartySort"), key 0
// of the game view's value maps: two pairs, {1, 0} then {0, 1}. Any other
// key leaves both outputs as the caller set them.
struct PrefValuePair;
void AtnPartySortValueMap(unsigned key, const PrefValuePair** table, unsigned* count);
