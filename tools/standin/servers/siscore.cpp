/*
 * Sends one fixed match score, chosen by stage number, as a summary message of two colours with
 * their texts and a closing zero. ScoreServerDefs declares the same field order that ScoreSend
 * builds, so the two must change together.
 */
#include "tools/standin/servers/siscore.h"

#include <iterator>
#include <string>

#include "tools/standin/servers/sitexts.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

const uint32_t S_SUMMARY = 0x3a4, v = MSG_FIELD_U32;
const unsigned TEXT_ROOM = 64;

struct Stage {
    uint32_t colourA;
    const wchar_t* a;
    uint32_t colourB;
    const wchar_t* b;
};
const Stage STAGES[SCORE_STAGES] = {
    {1, L"Red Hand 3", 2, L"Blue Tide 5"},
    {1, L"Red Hand 4", 2, L"Blue Tide 5"},
    {0, L"Sudden death", 0, L""},
};

}  // namespace

void ScoreServerDefs(Defs* defs) {
    const uint32_t summary[] = {S_SUMMARY, v, MsgFieldText(TEXT_ROOM), v, MsgFieldText(TEXT_ROOM), v};
    defs->Add(summary, (unsigned)std::size(summary));
}

void ScoreSend(Conn* conn, unsigned stage) {
    // Stages count from 1, so stage 3 reads STAGES[2]; 0 or 4 sends nothing.
    if (stage < 1 || stage > SCORE_STAGES)
        return;
    const Stage& s = STAGES[stage - 1];
    MsgBuilder m(S_SUMMARY);
    m.V(s.colourA).S(CodedLiteral(s.a), TEXT_ROOM).V(s.colourB).S(s.b[0] ? CodedLiteral(s.b) : std::wstring(), TEXT_ROOM).V(0);
    Send(conn, m);
}

}  // namespace standin
