/*
 * Keeps character records in an array indexed by agent id and does the arithmetic on their stat
 * rows. A setter checks its value first and then goes through CharDataGet, which creates the
 * record on first use, so a refused value creates nothing. The row functions work on any record
 * they are given, stored here or held elsewhere. CharDataAdvanceAll moves the stored rows by their
 * rates, and CharDataDestroyAll ends every record together with the pool that holds it.
 */
#include "qm/agentview/avchardata.h"

#include <cmath>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "qm/agentview/avmsg.h"

using IAgentView::CCharData;
using IAgentView::CStatRow;

namespace {

// The array holds only pointers into the pool, so growing it does not move a record. Null marks an
// id without one.
struct Store {
    TArray<CCharData*> records;  // by agent id
    CFixedPool pool;
};
Store s_store;

bool Refuse(AgentId agent, const char what[], double value) {
    LogPrintf(LOG_ERROR, "AgentView: refused %s %g of agent %u", what, value, agent);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rows.

float AvCharClampedAdd(float value, float delta, float* applied) {
    // From 0.3, a delta of -0.5 gives 0 with -0.3 applied. From -0.2, a delta of -0.1 changes
    // nothing, while +0.1 gives -0.1: a value below 0 can climb back but sinks no further.
    float sum = value + delta;
    if (sum > 1)
        sum = 1;
    else if (sum < MathMin(value, 0.0f))
        sum = value > 0 ? 0 : value;
    if (applied)
        *applied = sum - value;
    return sum;
}

float AvCharRowFraction(const CStatRow& row) {
    return MathMax(MathMin(MathMin(row.fractionA, row.fractionB), 1.0f), 0.0f);
}

void AvCharRowAdd(CStatRow* row, float delta, float* applied) {
    // The sum starts from the shown fraction but is stored in B alone. With A 0.4 and B 0.9, a
    // delta of -0.1 gives B 0.3, which shows at once; +0.1 gives B 0.5, and A still holds the
    // shown fraction at 0.4.
    row->fractionB = AvCharClampedAdd(MathMin(row->fractionA, row->fractionB), delta, applied);
}

void AvCharRowAdvance(CStatRow* row, float seconds) {
    // A rate of 0 skips the add and with it the clamp, so a resting fraction keeps its exact
    // value.
    if (row->rateB != 0)
        row->fractionB = AvCharClampedAdd(row->fractionB, row->rateB * seconds, nullptr);
    if (row->rateA != 0)
        row->fractionA = AvCharClampedAdd(row->fractionA, row->rateA * seconds, nullptr);
}

void AvCharRowSetMaximum(CStatRow* row, uint32_t maximum) {
    if (!maximum) {
        *row = {0, 0, 1, 1, 0};
        return;
    }
    // With no known old maximum there is nothing to rescale from, and the fractions and rates stay
    // as they are.
    if (const uint32_t old = row->maximum) {
        const float m0 = (float)old, m = (float)maximum;
        for (float* fraction : {&row->fractionA, &row->fractionB}) {
            const float points = m0 * *fraction;
            // The missing points stay the same: half of 100 becomes 70 of 120, 50 short both
            // times. A fraction above 1 gains only up to the new maximum. A falling maximum takes
            // its whole difference, so 10 of 100 becomes -10 of 80, or -0.125.
            float gain = m - m0;
            if (gain > 0)
                gain = MathMin(gain, m - points);
            *fraction = (points + gain) / m;
        }
        // Keeps the points per second: 0.02 of 100 becomes 0.01 of 200.
        row->rateA = row->rateA * m0 / m;
        row->rateB = row->rateB * m0 / m;
    }
    row->maximum = maximum;
}

void AvCharDataSetStatRate(CCharData* data, unsigned row, float fractionA, float rateA) {
    ASSERT(row < AV_CHAR_STATS);
    data->rows[row].fractionA = fractionA;
    data->rows[row].rateA = rateA;
}

void AvCharDataSetRateB(CCharData* data, unsigned row, float rateB) {
    ASSERT(row < AV_CHAR_STATS);
    data->rows[row].rateB = rateB;
}

void AvCharDataSetMaximum(CCharData* data, unsigned row, uint32_t maximum, bool outpost) {
    ASSERT(row < AV_CHAR_STATS);
    // Rescaling would move the B fraction that death set to 0.
    if (data->status & CHAR_STATUS_DEAD)
        data->rows[row].maximum = maximum;
    else
        AvCharRowSetMaximum(&data->rows[row], maximum);
    if (outpost)
        data->rows[row].fractionB = 1;
}

void AvCharDataSetStatus(CCharData* data, uint32_t status, bool always) {
    // Compared before the new status overwrites the old one; afterwards the change to dead could
    // no longer be seen.
    const bool dies = (status & CHAR_STATUS_DEAD) && (always || !(data->status & CHAR_STATUS_DEAD));
    data->status = status;
    if (dies) {
        for (CStatRow& row : data->rows) {
            // Zeroing B is enough to empty the row, since the shown fraction is the smaller one,
            // and without its rate B does not grow back.
            row.fractionB = 0;
            row.rateB = 0;
        }
    }
}

void AvCharGetRowStatus(const CCharData* data, unsigned row, bool shown, AvCharStatus* out) {
    ASSERT_TEXT(out, "stat");
    ASSERT(row < AV_CHAR_STATS);
    if (!data) {
        *out = {1, 0, 0, 0, 0};
        return;
    }
    const CStatRow& r = data->rows[row];
    // Death overrides the row here, so values written by CharDataSetRow after it still read as
    // empty.
    const bool dead = (data->status & CHAR_STATUS_DEAD) != 0;
    *out = {dead ? 0 : AvCharRowFraction(r), r.maximum, dead ? 0 : r.rateB, MathMax(r.fractionA, 0.0f), data->status};
    if (dead && shown)
        out->fractionA = 1;
}

// ---------------------------------------------------------------------------
// The store.

CCharData* CharDataFind(AgentId agent) {
    return agent < s_store.records.Count() ? s_store.records[agent] : nullptr;
}

CCharData* CharDataGet(AgentId agent) {
    if (CCharData* data = CharDataFind(agent))
        return data;
    // Checked before the array grows, so a bad id cannot enlarge it.
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "AgentView: no character data for agent %u", agent);
        return nullptr;
    }
    TArray<CCharData*>& records = s_store.records;
    if (records.Count() <= agent) {
        const unsigned old = records.Count();
        records.SetCount(agent + 1);
        // New slots must be null before anyone looks them up: growing from 10 entries for agent 12
        // clears slots 10 to 12, and only 12 then gets a record.
        for (unsigned i = old; i <= agent; ++i)
            records[i] = nullptr;
    }
    records[agent] = new (s_store.pool.Alloc(sizeof(CCharData), "IAgentView::CCharData")) CCharData;
    return records[agent];
}

void CharDataReset(CCharData* data) {
    ASSERT(data);
    // Saved first, because the assignment below overwrites the whole record.
    const uint8_t statusSequence = data->statusSequence;
    *data = CCharData();
    data->statusSequence = statusSequence;
}

void CharDataAdvanceAll(float seconds) {
    TArray<CCharData*>& records = s_store.records;
    for (unsigned id = 1; id < records.Count(); ++id) {
        if (CCharData* data = records[id]) {
            AvCharRowAdvance(&data->rows[AV_CHAR_STAT_ENERGY], seconds);
            AvCharRowAdvance(&data->rows[AV_CHAR_STAT_HEALTH], seconds);
        }
    }
}

// The records were built by placement new, so their destructors are called by hand, and before the
// pool gives up the memory.
void CharDataDestroyAll() {
    for (CCharData* data : s_store.records)
        if (data)
            data->~CCharData();
    s_store.records.Clear();
    s_store.pool.Destroy();
}

// ---------------------------------------------------------------------------
// Setters.

namespace {

// The agent's record when the value fits its field; null (logged) otherwise.
CCharData* Settable(AgentId agent, unsigned value, unsigned limit, const char what[]) {
    // The limit itself is accepted.
    if (value > limit) {
        Refuse(agent, what, value);
        return nullptr;
    }
    return CharDataGet(agent);
}

// The limit must fit T, or the cast would cut the value: 300 in an 8-bit field would become 44.
template <class T>
bool SetField(AgentId agent, unsigned value, unsigned limit, const char what[], T CCharData::*field) {
    CCharData* data = Settable(agent, value, limit, what);
    if (data)
        data->*field = (T)value;
    return data != nullptr;
}

}  // namespace

bool CharDataSetProfessions(AgentId agent, unsigned primary, unsigned secondary) {
    // Checking the larger of the two means that either both are written or neither.
    CCharData* data = Settable(agent, primary > secondary ? primary : secondary, 255, "profession");
    if (data) {
        data->primary = (uint8_t)primary;
        data->secondary = (uint8_t)secondary;
    }
    return data != nullptr;
}

bool CharDataSetLevel(AgentId agent, unsigned level) {
    return SetField(agent, level, AV_CHAR_LEVEL_UNKNOWN, "level", &CCharData::level);
}

bool CharDataSetTeamColor(AgentId agent, unsigned teamColor) {
    return SetField(agent, teamColor, 255, "team colour", &CCharData::teamColor);
}

bool CharDataSetGuild(AgentId agent, unsigned guildId) {
    return SetField(agent, guildId, 0xffff, "guild", &CCharData::guildId);
}

// 0 passes as well, the value of a record with no sequence set.
bool CharDataSetStatusSequence(AgentId agent, unsigned index) {
    return SetField(agent, index, AV_CHAR_STATUS_SEQUENCES, "status sequence", &CCharData::statusSequence);
}

namespace {

bool SetStatus(AgentId agent, uint32_t status, bool now) {
    CCharData* data = CharDataGet(agent);
    if (!data)
        return false;
    // Taken before the record changes. From 0x10 to 0x8 the differing bits are 0x18, of which only
    // 0x10 is reported. The forced form names every reported bit, so its message always goes out.
    const uint32_t changed = now ? CHAR_STATUS_REPORTED : (data->status ^ status) & CHAR_STATUS_REPORTED;
    AvCharDataSetStatus(data, status, now);
    // Sent after the record is updated, so a listener that reads it finds the new status.
    if (changed) {
        const uint32_t msg[3] = {agent, status & CHAR_STATUS_REPORTED, changed};
        FrameBroadcast(AV_MSG_CHAR_STATUS, (void*)msg, sizeof(msg));
    }
    return true;
}

}  // namespace

bool CharDataSetStatus(AgentId agent, uint32_t status) {
    return SetStatus(agent, status, false);
}

bool CharDataSetStatusNow(AgentId agent, uint32_t status) {
    return SetStatus(agent, status, true);
}

bool CharDataSetRow(AgentId agent, unsigned row, const CStatRow& values) {
    if (row >= AV_CHAR_STATS)
        return Refuse(agent, "stat row", row);
    // All four are checked before the record is touched, since an infinity or NaN would carry on
    // through every later advance. Finite values outside 0..1 are accepted and clamped when read.
    for (float f : {values.fractionA, values.fractionB, values.rateA, values.rateB})
        if (!std::isfinite(f))
            return Refuse(agent, "stat", f);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->rows[row] = values;
    return data != nullptr;
}
