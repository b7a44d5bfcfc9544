// The match's scores as the game server tells them: the score summary's
// content (this client's own message), checked where it enters and raised to
// the game view as UI_MSG_SCORE_SUMMARY.
#pragma once

#include <cstdint>

#include "net/msg/msgchannel.h"

const unsigned CHAR_SCORE_TEXT_CHARS = 64;  // a side's coded text, with the terminator
const unsigned CHAR_TEAM_COLORS = 7;        // team colour ids 1..7, 0 none

// What UI_MSG_SCORE_SUMMARY carries: both colours 0 = the neutral form,
// which shows text A alone. A null text is none.
struct CharCliScoreSummary {
    uint32_t colorA;
    const wchar_t* textA;
    uint32_t colorB;
    const wchar_t* textB;
    uint32_t unused;
};
const unsigned UI_MSG_SCORE_SUMMARY = 0x10000158;

// A summary as it arrives (an empty text is none): a colour past the team
// colours or a text that is no coded text is refused with a log line.
bool CharCliScoreSummaryArrived(const CharCliScoreSummary& summary);

enum : uint32_t {
    CHAR_S_SCORE_SUMMARY = 0x3a4,  // the project's own: colour A, text A, colour B, text B, a word
};
void CharCliScoreChannelRegister();
