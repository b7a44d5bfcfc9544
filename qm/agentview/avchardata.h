// The character data the HUD reads: one record per agent that was ever given
// data, with or without a view, kept until the agent views' world ends. Each
// record holds two stat rows (energy and health) whose fractions move on at
// their rates every frame. The servers' values come through the setters,
// which refuse what a record cannot hold with a log line. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// Status flags of a character (CCharData::status).
const uint32_t CHAR_STATUS_VISID = 0x4;           // the model shows variant 3
const uint32_t CHAR_STATUS_SLOW = 0x8;            // moves in the slow class
const uint32_t CHAR_STATUS_DEAD = 0x10;
const uint32_t CHAR_STATUS_LINKED_EFFECT = 0x200;  // the linked group 6 effect
const uint32_t CHAR_STATUS_POSE = 0x1000;          // the special status pose; no shadow
const uint32_t CHAR_STATUS_IDLE_B = 0x2000;
const uint32_t CHAR_STATUS_IDLE_A = 0x4000;
const uint32_t CHAR_STATUS_SHEATHED = 0x8000;
const unsigned CHAR_STATUS_FORM_SHIFT = 16;  // bits 16..23 the weapon form
const unsigned CHAR_STATUS_CLASS_SHIFT = 24;  // bits 24..30 the form class
const uint32_t CHAR_STATUS_REPORTED = 0x80008892;  // the bits the UI hears of

const unsigned AV_CHAR_STAT_ENERGY = 0;
const unsigned AV_CHAR_STAT_HEALTH = 1;
const unsigned AV_CHAR_STATS = 2;
const uint8_t AV_CHAR_LEVEL_UNKNOWN = 255;
const unsigned AV_CHAR_STATUS_SEQUENCES = 5;  // special status sequences 1..5

namespace IAgentView {

// A stat row: two fractions of the maximum, each moving at its own rate; the
// shown fraction is the smaller one.
struct CStatRow {
    float rateA, rateB;  // per second
    float fractionA, fractionB;
    uint32_t maximum;  // points at fraction 1; 0 unknown
};

class CCharData {
public:
    uint16_t guildId = 0;
    uint8_t primary = 0, secondary = 0;
    uint8_t level = AV_CHAR_LEVEL_UNKNOWN;
    uint8_t teamColor = 0;
    uint8_t statusSequence = 0;  // 1..5; a reset keeps it
    CStatRow rows[AV_CHAR_STATS] = {{0, 0, 1, 1, 0}, {0, 0, 1, 1, 0}};
    uint32_t status = 0;
};

}  // namespace IAgentView

// Row operations. The clamped add: value + delta, at most 1; a sum below
// min(value, 0) gives 0 for a positive value and leaves a value at or below 0
// where it is. *applied (when given) gets the change made.
float AvCharClampedAdd(float value, float delta, float* applied);
float AvCharRowFraction(const IAgentView::CStatRow& row);  // min(A, B) clamped to 0..1
void AvCharRowAdd(IAgentView::CStatRow* row, float delta, float* applied);
void AvCharRowAdvance(IAgentView::CStatRow* row, float seconds);
// 0 resets the row; otherwise the points kept rescale the fractions and rates.
void AvCharRowSetMaximum(IAgentView::CStatRow* row, uint32_t maximum);

// What the servers' word changes of a record: of a view's data at once, of
// its shown copy when the effect is applied, of an agent's record without a
// view. The maximum is written as it comes while the record is dead, else the
// row rescales; on outposts fraction B becomes 1 with it. With the dead bit
// the status zeroes both rows' B fractions and rates (always, or only when
// the bit becomes set).
void AvCharDataSetStatRate(IAgentView::CCharData* data, unsigned row, float fractionA, float rateA);
void AvCharDataSetRateB(IAgentView::CCharData* data, unsigned row, float rateB);
void AvCharDataSetMaximum(IAgentView::CCharData* data, unsigned row, uint32_t maximum, bool outpost);
void AvCharDataSetStatus(IAgentView::CCharData* data, uint32_t status, bool always);

// What the HUD reads of a row: five 32-bit words.
struct AvCharStatus {
    float fraction;  // the shown fraction; 0 when dead
    uint32_t maximum;
    float rate;       // rate B; 0 when dead
    float fractionA;  // at least 0
    uint32_t status;
};
static_assert(sizeof(AvCharStatus) == 20);
// From a record; a view's shown copy reports fraction A as 1 while dead. With
// no record: fraction 1 and all else 0.
void AvCharGetRowStatus(const IAgentView::CCharData* data, unsigned row, bool shown, AvCharStatus* out);

// The store. Get creates the record with the defaults; Find answers null
// where there is none. Agent ids the store cannot hold (0 and past
// AGENT_ID_LIMIT) have no record: Get logs and answers null.
IAgentView::CCharData* CharDataGet(AgentId agent);
IAgentView::CCharData* CharDataFind(AgentId agent);
// Every field back to its default but the status sequence index.
void CharDataReset(IAgentView::CCharData* data);
// Every frame: both rows of every record of agent 1 and above move on.
void CharDataAdvanceAll(float seconds);
void CharDataDestroyAll();

// Setters of the servers' values, for agents with or without a view; false
// (logged, nothing changed) for a value the record cannot hold.
bool CharDataSetProfessions(AgentId agent, unsigned primary, unsigned secondary);
bool CharDataSetLevel(AgentId agent, unsigned level);
bool CharDataSetTeamColor(AgentId agent, unsigned teamColor);
bool CharDataSetGuild(AgentId agent, unsigned guildId);
bool CharDataSetStatusSequence(AgentId agent, unsigned index);
// The UI hears of the change of the reported bits (AV_MSG_CHAR_STATUS); the
// rows are zeroed when the dead bit becomes set. The status set at once
// zeroes them whenever it is dead and tells the UI of every reported bit.
bool CharDataSetStatus(AgentId agent, uint32_t status);
bool CharDataSetStatusNow(AgentId agent, uint32_t status);
bool CharDataSetRow(AgentId agent, unsigned row, const IAgentView::CStatRow& values);
