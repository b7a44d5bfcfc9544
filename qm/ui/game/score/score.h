// The match's score displays: the score summary strip of the HUD (the game
// view makes it on the first summary the server sends and passes it every
// later one as message 70).
#pragma once

#include <string>

#include "engine/frame/frame.h"
#include "qm/char/cli/charcliscore.h"

// Create parameter and message 70: a CharCliScoreSummary.
const unsigned SCORE_SUMMARY_MSG_UPDATE = 70;
int GmScoreSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Which sides of the summary pulse on an update, and what it keeps of it:
// in the two-sided form a side pulses when its new text is given, the kept
// one is not empty and the two differ; the neutral form never pulses. A null
// text keeps an empty one.
struct ScoreSummaryTexts {
    std::wstring a, b;
    // Bit 0 side A pulses, bit 1 side B.
    unsigned Update(const CharCliScoreSummary& content);
};
