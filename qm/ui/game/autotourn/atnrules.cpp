// The tournament window's rules: phases, how parties are placed in rows,
// and the texts chosen by a tournament's type, month and a party's state.
#include <cstdio>
#include <iterator>
#include <set>

#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/text/text.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

// Answers questions about a tournament from its data and from fixed tables, keeping no state
// between calls. The phase decides which categories the list shows, and the two placing functions
// turn the client's entries into rows of a kind and an entry index. The title, description and
// match texts are built in a buffer the caller owns, with the parts encoded or printed into local
// buffers first and joined last.
const unsigned STATE_TEXTS[] = {ATN_TEXT_NONE, 61760, 61761, 61762, 61763, 63121, 63126, 61764,
                                61765,         63123, 63122, 100298, 63125, 63247};
// The row is the month minus 1. Columns 0 and 4 stand alone in the description; columns 1 to 3 are
// joined into its middle segment.
const unsigned MONTHS[12][5] = {
    {41160, 39732, 10696, 10690, 10666}, {39738, 22084, 22072, 22078, 10696}, {10660, 10666, 41564, 39732, 10690},
    {10702, 41564, 22078, 22084, 39738}, {39738, 22078, 22072, 10690, 10666}, {22066, 22084, 10690, 22078, 39732},
    {10660, 22078, 39732, 41564, 39738}, {10702, 10690, 22072, 10666, 41160}, {41564, 10696, 41160, 22066, 39732},
    {22072, 39732, 22084, 10702, 41564}, {41160, 22078, 10678, 22072, 22084}, {10660, 10696, 10690, 10666, 39732},
};
const unsigned TEXT_TITLE = 61756, TEXT_Q = 88057;
const unsigned TYPE0_A = 76871, TYPE0_Q = 76873, TYPE0_P = 76875;
const uint32_t STATE_BOTH_OUT = 5;

bool Walked(const MissionCliTournParty& p, unsigned category) {
    return category != 1 || p.standing != 0;
}

}  // namespace

// The period is tested first, so with period 1 the stage does not count. Otherwise, with 5 stages,
// stage 0 gives 1, stages 1 to 4 give 2 and stage 5 gives 3.
unsigned AtnTournamentGetPhase(const MissionCliTournament& tourn) {
    if (tourn.period == 1)
        return 0;
    if (!tourn.currentStage)
        return 1;
    return tourn.currentStage >= tourn.stageCount ? 3 : 2;
}

// The first null entry ends the walk. Skipped parties leave gaps in the stored indices, which
// still refer to the client's entries.
void AtnPlaceAll(uint32_t tournamentId, uint32_t instance, unsigned category, std::vector<AtnRow>* rows) {
    for (unsigned i = 0; const MissionCliTournParty* p = MissionCliGetTournamentEntry(tournamentId, instance, i); ++i)
        if (Walked(*p, category))
            rows->push_back({ATN_ROW_SINGLE, i});
}

// Pairs come first, then the singles by index. With 0 and 3 paired, 1 and 2 paired and 4 alone,
// the rows are {0, 0}, {1, 3}, {2, 1}, {3, 2} and a single 4. The kinds switch between 0/1 and
// 2/3, so neighbouring pairs get different bands.
void AtnPlacePairs(uint32_t tournamentId, uint32_t instance, unsigned category, std::vector<AtnRow>* rows) {
    std::set<unsigned> placed, singles;
    unsigned k = 0;
    for (unsigned i = 0; const MissionCliTournParty* p = MissionCliGetTournamentEntry(tournamentId, instance, i); ++i) {
        if (!Walked(*p, category) || placed.count(i))
            continue;
        const int32_t o = p->opponent;
        const MissionCliTournParty* opp =
            o >= 0 ? MissionCliGetTournamentEntry(tournamentId, instance, (unsigned)o) : nullptr;
        if (o >= 0 && !opp)
            LogPrintf(LOG_ERROR, "AtnPartyList: party %u names opponent %d past the parties; shown single", i, o);
        // A pair needs both parties to name each other. One that names itself would fill two rows,
        // and two parties both in state 5 are shown singly.
        if (!opp || (unsigned)o == i || opp->opponent != (int32_t)i ||
            (p->state == STATE_BOTH_OUT && opp->state == STATE_BOTH_OUT)) {
            singles.insert(i);
            continue;
        }
        rows->push_back({k, i});
        // The opponent is not put through Walked, so a pair in category 1 can hold a party whose
        // standing is 0.
        rows->push_back({k + 1, (unsigned)o});
        placed.insert(i);
        placed.insert((unsigned)o);
        singles.erase((unsigned)o);
        k = k == 0 ? 2 : 0;
    }
    for (unsigned i : singles)
        rows->push_back({ATN_ROW_SINGLE, i});
}

unsigned AtnPartyStateText(uint32_t state) {
    // The table covers states 0 to 13; from 14 on the result is the same as for state 0.
    return state < std::size(STATE_TEXTS) ? STATE_TEXTS[state] : ATN_TEXT_NONE;
}

unsigned AtnPartyCategoryTitle(unsigned category, unsigned phase) {
    if (category == 1)
        return 73507;
    if (category == 2)
        return phase == 2 ? 73509 : 73508;
    return ATN_TEXT_NONE;
}

void AtnDescriptionMonthTexts(unsigned month, unsigned texts[5]) {
    // Months count from 1; 0 or 13 gives 10666 in all five places instead of reading outside the
    // table.
    for (unsigned i = 0; i < 5; ++i)
        texts[i] = month >= 1 && month <= 12 ? MONTHS[month - 1][i] : 10666;
}

void AtnDateText(uint32_t seconds, wchar_t text[16]) {
    OsTimeDesc d = {};
    OsTimeToDesc(TimeSecondsToFileTime(seconds), &d);
    swprintf(text, 16, L"%04u-%02u-%02u", (unsigned)d.year, (unsigned)d.month, (unsigned)d.day);
}

const wchar_t* AtnTournamentGetTitle(const MissionCliTournament& tourn, TArray<wchar_t>* buffer) {
    wchar_t date[16];
    AtnDateText(tourn.startTime, date);
    TArray<wchar_t> name;
    TextBufferEncodeId(&name, tourn.nameText);
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name.Ptr()}, {TEXT_PARAM_STR1 + 1, 0, date}, {}};
    return TextBufferEncodeParams(buffer, TEXT_TITLE, params);
}

const wchar_t* AtnTournamentGetDescription(const MissionCliTournament& tourn, TArray<wchar_t>* buffer) {
    TArray<wchar_t> a, q, p;
    if (tourn.type == 0) {
        TextBufferEncodeId(&a, TYPE0_A);
        TextBufferEncodeId(&q, TYPE0_Q);
        TextBufferEncodeId(&p, TYPE0_P);
    } else {
        OsTimeDesc d = {};
        // The end of the tournament decides the month, not its start. Month 6 gives 22066 for a,
        // then 22084, 10690 and 22078 inside q, and 39732 for p.
        OsTimeToDesc(TimeSecondsToFileTime(tourn.endTime), &d);
        unsigned m[5];
        AtnDescriptionMonthTexts(d.month, m);
        TextBufferEncodeId(&a, m[0]);
        TArray<wchar_t> c, s, r;
        TextBufferEncodeId(&c, m[1]);
        TextBufferEncodeId(&s, m[2]);
        TextBufferEncodeId(&r, m[3]);
        const TextParam qp[] = {{TEXT_PARAM_SEGMENT1, 0, c.Ptr()},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, s.Ptr()},
                                {TEXT_PARAM_SEGMENT1 + 2, 0, r.Ptr()},
                                {}};
        TextBufferEncodeParams(&q, TEXT_Q, qp);
        TextBufferEncodeId(&p, m[4]);
    }
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, a.Ptr()},
                                {TEXT_PARAM_SEGMENT1 + 1, 0, q.Ptr()},
                                {TEXT_PARAM_SEGMENT1 + 2, 0, p.Ptr()},
                                {}};
    return TextBufferEncodeParams(buffer, tourn.descText, params);
}

const wchar_t* AtnMatchText(const MissionCliTournament& tourn, TArray<wchar_t>* buffer) {
    const unsigned TEXT_PLAIN = 8;
    wchar_t stage[32];
    // Two numbers of ten digits, the separator and the terminator need 24 of the 32 places.
    swprintf(stage, 32, L"%u / %u", (unsigned)tourn.currentStage, (unsigned)tourn.stageCount);
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, stage}, {}};
    return TextBufferEncodeParams(buffer, TEXT_PLAIN, params);
}
