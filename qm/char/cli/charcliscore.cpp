// The score summary's message on the game connection, in a table of its own.
#include "qm/char/cli/charcliscore.h"

#include <cwchar>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgfields.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// Takes the score summary off the game connection, turns empty texts into null, checks colours and
// texts, and broadcasts the result to the UI. The handler does the unpacking and the bounded text
// check, then calls the public entry, which can also be called directly and so checks again.
constexpr uint32_t TEXT = MsgField(MSG_FIELD_WSTRING, 1, CHAR_SCORE_TEXT_CHARS);

// The field's text, or null when it is empty; false when it is unterminated or no coded text.
bool Text(const wchar_t* field, const wchar_t** out) {
    // The terminator is looked for within the field's room first, because the validation below
    // gets a pointer and no length.
    if (!wmemchr(field, 0, CHAR_SCORE_TEXT_CHARS))
        return false;
    *out = field[0] ? field : nullptr;
    // An empty field passes as null without being validated.
    return !*out || TextValidateCoded(*out);
}

int OnSummary(const void* msg, uintptr_t) {
    MsgFields f(msg);
    CharCliScoreSummary s = {};
    s.colorA = f.U();
    const wchar_t* a = f.S(CHAR_SCORE_TEXT_CHARS);
    s.colorB = f.U();
    const wchar_t* b = f.S(CHAR_SCORE_TEXT_CHARS);
    s.unused = f.U();
    if (!Text(a, &s.textA) || !Text(b, &s.textB)) {
        LogPrintf(LOG_WARNING, "CharCli: a score summary whose text is no coded text: message dropped");
        return 1;
    }
    CharCliScoreSummaryArrived(s);
    return 1;
}

const uint32_t sSummary[] = {CHAR_S_SCORE_SUMMARY, V, TEXT, V, TEXT, V};
const MsgRecvDef s_scoreRecvs[] = {{sSummary, (unsigned)std::size(sSummary), OnSummary}};

}  // namespace

bool CharCliScoreSummaryArrived(const CharCliScoreSummary& summary) {
    // Both ends are valid: 0 is no team and 7 the last colour, so 8 is the first one refused.
    if (summary.colorA > CHAR_TEAM_COLORS || summary.colorB > CHAR_TEAM_COLORS) {
        LogPrintf(LOG_WARNING, "CharCli: a score summary of team colours %u and %u: message dropped", summary.colorA,
                  summary.colorB);
        return false;
    }
    // Null texts pass. Others must be terminated, as no length is known here.
    if ((summary.textA && !TextValidateCoded(summary.textA)) || (summary.textB && !TextValidateCoded(summary.textB))) {
        LogPrintf(LOG_WARNING, "CharCli: a score summary whose text is no coded text: message dropped");
        return false;
    }
    LogPrintf(LOG_INFO, "CharCli: score summary (colours %u and %u)", summary.colorA, summary.colorB);
    // The broadcast takes a non-const pointer, so it gets a copy and the caller's summary stays
    // untouched.
    CharCliScoreSummary copy = summary;
    FrameBroadcast(UI_MSG_SCORE_SUMMARY, &copy, sizeof(copy));
    return true;
}

void CharCliScoreChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_scoreRecvs, (unsigned)std::size(s_scoreRecvs));
}
