// The stand-in game server's match scores: the score summary (this
// project's own 0x3a4 {colour A, coded text A, colour B, coded text B, a
// word}) in three stages: both sides' first scores, side A's score changed,
// and the neutral form. See qm/char/cli/charcliscore.h.
#pragma once

#include <cstdint>

#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned SCORE_STAGES = 3;
void ScoreServerDefs(Defs* defs);
// Stage 1..SCORE_STAGES.
void ScoreSend(Conn* conn, unsigned stage);

}  // namespace standin
