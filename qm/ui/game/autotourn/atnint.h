// What the tournament window's files share: the controls' messages and
// notifications, the phase of a tournament, and how an instance's parties
// are placed in rows.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rtl/array.h"

#include "engine/frame/frame.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/ui/game/autotourn/autotourn.h"

const unsigned ATN_TEXT_NONE = 100298;
const float ATN_BUTTON_WIDTH = 120;

// The notifications the pages raise to the window.
const unsigned ATN_NOTIFY_BACK = 6, ATN_NOTIFY_CLOSE = 7, ATN_NOTIFY_INSTANCE = 8, ATN_NOTIFY_ARRANGEMENT = 9;
const unsigned ATN_LOBBY_NOTIFY_CLOSE = 6, ATN_LOBBY_NOTIFY_CHOSEN = 7;
// Messages of the selection page and its list panel.
const unsigned ATN_LIST_MSG_REBUILD = 70, ATN_LIST_MSG_MARKERS = 71;
const unsigned ATN_LIST_NOTIFY_ACTIVATED = 6, ATN_LIST_NOTIFY_SELECTED = 7;
// Messages of the detail panel.
const unsigned ATN_DETAIL_MSG_UPDATE = 70, ATN_DETAIL_MSG_SET = 71;
// Messages of the parties view.
const unsigned ATN_VIEW_MSG_BACK_SHOWN = 70, ATN_VIEW_MSG_REFRESH = 71, ATN_VIEW_MSG_INSTANCE = 72,
               ATN_VIEW_MSG_ARRANGEMENT = 73, ATN_VIEW_MSG_CHANGED = 74, ATN_VIEW_MSG_TOURNAMENT = 75;
// Messages of the party list and its categories.
const unsigned ATN_PARTIES_MSG_REFRESH = 70, ATN_PARTIES_MSG_SET = 71, ATN_PARTIES_MSG_ARRANGEMENT = 72;
const unsigned ATN_CATEGORY_MSG_ADD = 70, ATN_CATEGORY_MSG_CLEAR = 72, ATN_CATEGORY_MSG_SET = 73;
const unsigned ATN_ROW_MSG_SET = 70;

// The arrangement of the running phases: 0 pairs, others standings.
const uint32_t ATN_ARRANGE_PAIRS = 0, ATN_ARRANGE_STANDINGS = 1;

// 0 before the start (state 1), 1 before the first stage, 3 after the last, 2 between.
unsigned AtnTournamentGetPhase(const MissionCliTournament& tourn);

// A row of the party list: its kind (0 and 1 an even pair's rows, 2 and 3
// an odd pair's, 4 a single row) and the party's index in the instance.
const unsigned ATN_ROW_SINGLE = 4;
struct AtnRow {
    unsigned kind;
    unsigned index;
};
// Every party (outside category 1 those that are out too) as single rows.
void AtnPlaceAll(uint32_t tournamentId, uint32_t instance, unsigned category, std::vector<AtnRow>* rows);
// The parties as the pairs that meet, then the singles in index order. A
// party whose opponent is -1, past the parties or does not name it back,
// and two parties both in state 5, are singles (a bad index with a log line).
void AtnPlacePairs(uint32_t tournamentId, uint32_t instance, unsigned category, std::vector<AtnRow>* rows);

// The party state's text (none for 11 and states outside 1..13).
unsigned AtnPartyStateText(uint32_t state);
// The category's header text for a phase (category 0 has none).
unsigned AtnPartyCategoryTitle(unsigned category, unsigned phase);
// The description's texts of a type-1 tournament by the month of its end (1..12): A, C, S, R, P.
void AtnDescriptionMonthTexts(unsigned month, unsigned texts[5]);
// A tournament's title (text 61756 with its name and start date) and
// description, as coded text in the buffer.
const wchar_t* AtnTournamentGetTitle(const MissionCliTournament& tourn, TArray<wchar_t>* buffer);
const wchar_t* AtnTournamentGetDescription(const MissionCliTournament& tourn, TArray<wchar_t>* buffer);
// The matches' text of a tournament: its stage of its stages (the observer
// tables' match texts are not among the constant tables yet).
const wchar_t* AtnMatchText(const MissionCliTournament& tourn, TArray<wchar_t>* buffer);
// The short date (year-month-day) of a tournament's time, literal.
void AtnDateText(uint32_t seconds, wchar_t text[16]);

int AtnLobbyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnTournamentListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnTournamentEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnViewPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnPartyCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int AtnPartyRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A row's record for a category and a row.
struct AtnRowRecord {
    unsigned category, phase, kind;
    const MissionCliTournParty* party;
};
