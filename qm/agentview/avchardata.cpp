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
    row->fractionB = AvCharClampedAdd(MathMin(row->fractionA, row->fractionB), delta, applied);
}

void AvCharRowAdvance(CStatRow* row, float seconds) {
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
    if (const uint32_t old = row->maximum) {
        const float m0 = (float)old, m = (float)maximum;
        for (float* fraction : {&row->fractionA, &row->fractionB}) {
            const float points = m0 * *fraction;
            float gain = m - m0;
            if (gain > 0)
                gain = MathMin(gain, m - points);
            *fraction = (points + gain) / m;
        }
        row->rateA = row->rateA * m0 / m;
        row->rateB = row->rateB * m0 / m;
    }
    row->maximum = maximum;
}

void AvCharGetRowStatus(const CCharData* data, unsigned row, bool shown, AvCharStatus* out) {
    ASSERT_TEXT(out, "stat");
    ASSERT(row < AV_CHAR_STATS);
    if (!data) {
        *out = {1, 0, 0, 0, 0};
        return;
    }
    const CStatRow& r = data->rows[row];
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
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "AgentView: no character data for agent %u", agent);
        return nullptr;
    }
    TArray<CCharData*>& records = s_store.records;
    if (records.Count() <= agent) {
        const unsigned old = records.Count();
        records.SetCount(agent + 1);
        for (unsigned i = old; i <= agent; ++i)
            records[i] = nullptr;
    }
    records[agent] = new (s_store.pool.Alloc(sizeof(CCharData), "IAgentView::CCharData")) CCharData;
    return records[agent];
}

void CharDataReset(CCharData* data) {
    ASSERT(data);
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

void CharDataDestroyAll() {
    for (CCharData* data : s_store.records)
        if (data)
            data->~CCharData();
    s_store.records.Clear();
    s_store.pool.Destroy();
}

// ---------------------------------------------------------------------------
// Setters.

bool CharDataSetProfessions(AgentId agent, unsigned primary, unsigned secondary) {
    if (primary > 255 || secondary > 255)
        return Refuse(agent, "profession", primary > 255 ? primary : secondary);
    CCharData* data = CharDataGet(agent);
    if (!data)
        return false;
    data->primary = (uint8_t)primary;
    data->secondary = (uint8_t)secondary;
    return true;
}

bool CharDataSetLevel(AgentId agent, unsigned level) {
    if (level > AV_CHAR_LEVEL_UNKNOWN)
        return Refuse(agent, "level", level);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->level = (uint8_t)level;
    return data != nullptr;
}

bool CharDataSetTeamColor(AgentId agent, unsigned teamColor) {
    if (teamColor > 255)
        return Refuse(agent, "team colour", teamColor);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->teamColor = (uint8_t)teamColor;
    return data != nullptr;
}

bool CharDataSetGuild(AgentId agent, unsigned guildId) {
    if (guildId > 0xffff)
        return Refuse(agent, "guild", guildId);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->guildId = (uint16_t)guildId;
    return data != nullptr;
}

bool CharDataSetStatusSequence(AgentId agent, unsigned index) {
    if (index > AV_CHAR_STATUS_SEQUENCES)
        return Refuse(agent, "status sequence", index);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->statusSequence = (uint8_t)index;
    return data != nullptr;
}

bool CharDataSetStatus(AgentId agent, uint32_t status) {
    CCharData* data = CharDataGet(agent);
    if (!data)
        return false;
    const uint32_t changed = (data->status ^ status) & CHAR_STATUS_REPORTED;
    data->status = status;
    if (changed) {
        const uint32_t msg[3] = {agent, status & CHAR_STATUS_REPORTED, changed};
        FrameBroadcast(AV_MSG_CHAR_STATUS, (void*)msg, sizeof(msg));
    }
    return true;
}

bool CharDataSetRow(AgentId agent, unsigned row, const CStatRow& values) {
    if (row >= AV_CHAR_STATS)
        return Refuse(agent, "stat row", row);
    for (float f : {values.fractionA, values.fractionB, values.rateA, values.rateB})
        if (!std::isfinite(f))
            return Refuse(agent, "stat", f);
    CCharData* data = CharDataGet(agent);
    if (data)
        data->rows[row] = values;
    return data != nullptr;
}
