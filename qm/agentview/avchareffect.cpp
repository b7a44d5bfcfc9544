// The character effect queue: the records' pool, one creator per code (each
// changing the character's data at once where its code does), the binding to
// the action that shows the cause, and the application of the queue in
// order: the unbound head every frame, up to a bound effect when its action
// is released, all of it in a flush.
#include <cmath>
#include <new>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/pool.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avutil.h"
#include "qm/const/consteffect.h"
#include "qm/mission/cli/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::EffectChar;

namespace {

// The count goes up in AvEffectAlloc and down in AvEffectFree, so it tells whether any record is
// still out when the pool is torn down.
struct EffectPool {
    CFixedPool pool;
    unsigned count = 0;
};
EffectPool s_effects;

const unsigned TEXT_GAIN = 1149, TEXT_FLOAT = 1150;
const uint32_t FLOAT_KIND = 2, FLOAT_A = 8, FLOAT_B = 0;
const uint32_t COLOR_GAIN = 0xff00ff00;
// Indexed by the kind of a floating text. Kinds 0 to 3 have a colour here and larger ones take
// COLOR_FLOAT_OTHER.
const uint32_t s_floatColors[] = {0xff0000ff, 0xffff0000, 0xfffadc46, 0xff7d6e96};
const uint32_t COLOR_FLOAT_OTHER = 0xffffffff;
const float PULSE_STRENGTH = 16, PULSE_SECONDS = 0.25f;
const float AURA_SCALE_RADIUS = 14;  // an aura is made for a character this wide
const uint32_t LEVEL_GHOST_FLAGS = 0x1, LEVEL_GHOST_FLAGS_FOCUS = 0x5;
const uint32_t GHOST_KIND_SCALED = 0x2;

// A number for a text of the string files.
const wchar_t* NumberText(unsigned text, uint32_t number) {
    const TextParam params[] = {{TEXT_PARAM_NUM1, number, nullptr}, {}};
    return TextEncodeParams(text, params);
}

}  // namespace

// The record is built in pool memory with placement new and is in no list yet. It must go back
// through AvEffectFree, since a plain delete would miss both the pool and the count.
EffectChar* AvEffectAlloc(uint32_t code, AgentId agent) {
    ASSERT(code < AV_CHAR_EFFECT_CODES);
    EffectChar* effect = new (s_effects.pool.Alloc(sizeof(EffectChar), "IAgentView::EffectChar")) EffectChar();
    effect->code = code;
    effect->agent = agent;
    ++s_effects.count;
    return effect;
}

// Takes the record out of its character's queue and out of the action it is bound to before the
// memory goes, so neither list keeps a dangling entry. The destructor is called by hand because
// the memory belongs to the pool.
void AvEffectFree(EffectChar* effect) {
    effect->queueLink.Unlink();
    effect->effectLink.Unlink();
    effect->~EffectChar();
    s_effects.pool.Free(effect);
    --s_effects.count;
}

unsigned AvEffectCount() {
    return s_effects.count;
}

// Needs every queue emptied first, through ReleaseEffects or ApplyAllEffects, since the records
// live in the pool's memory.
void AvEffectDestroyAll() {
    ASSERT_TEXT(!s_effects.count, "effects left");
    s_effects.pool.Destroy();
}

// ---------------------------------------------------------------------------
// Creation.

EffectChar* AvChar::QueueEffect(uint32_t code) {
    // The effect joins the queue of the character it happens to, while the action it may be bound
    // to can belong to another character, the one that causes it.
    EffectChar* effect = AvEffectAlloc(code, m_agentId);
    m_effectQueue.Link(effect);
    uint32_t bindCode = 0;
    const AgentId bindAgent = AvActionGetBindSource(&bindCode);
    // With no bind source, an unknown source or no action of that code, the effect stays unbound
    // and is applied as soon as it reaches the head of the queue.
    if (AvChar* source = bindAgent ? AvCharFind(bindAgent) : nullptr) {
        // The search runs from the tail, so when several queued actions share the code, the one
        // nearest the tail gets the effect.
        for (ActionChar* a = source->m_actionQueue.Tail(); a; a = source->m_actionQueue.Prev(a)) {
            if (a->code == bindCode) {
                effect->boundAction = a;
                a->effects.Link(effect);
                break;
            }
        }
    }
    return effect;
}

void AvChar::EffectAura(uint32_t aura, bool on) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_AURA);
    e->param[0].u = aura;
    e->param[1].u = on;
}

void AvChar::EffectPulse() {
    QueueEffect(AV_CHAR_EFFECT_PULSE);
}

// Damage reaches m_data here and m_dataVisible only when ApplyDamage runs. The amount AvCharRowAdd
// reports is kept in the record beside the requested one. With AV_DAMAGE_GAIN the health row is
// left alone and the applied amount stays 0.
void AvChar::EffectDamage(AgentId source, float amount, uint32_t skill, uint32_t flags) {
    ASSERT((flags & AV_DAMAGE_GAIN) || amount <= 0);
    float applied = 0;
    if (!(flags & AV_DAMAGE_GAIN) && m_data)
        AvCharRowAdd(&m_data->rows[AV_CHAR_STAT_HEALTH], amount, &applied);
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_DAMAGE);
    e->param[0].u = source;
    e->param[1].f = amount;
    e->param[2].f = applied;
    e->param[3].u = skill;
    e->param[4].u = flags;
}

// At most one tag effect waits per character: a new tag drops the waiting one, and the break is
// enough because tags are queued only here. Tag 0 clears the tag and tells the listeners at once,
// without a place in the queue.
void AvChar::EffectTag(uint32_t tag) {
    for (EffectChar* e = m_effectQueue.Head(); e; e = m_effectQueue.Next(e)) {
        if (e->code == AV_CHAR_EFFECT_TAG) {
            // The record is gone after this call, so the loop must not step on from it.
            AvEffectFree(e);
            break;
        }
    }
    if (!tag) {
        m_tag = 0;
        AvBroadcastWords(AV_MSG_CHAR_TAG, {m_agentId, 0});
        return;
    }
    QueueEffect(AV_CHAR_EFFECT_TAG)->param[0].u = tag;
}

void AvChar::EffectGainText(uint32_t number) {
    QueueEffect(AV_CHAR_EFFECT_GAIN_TEXT)->param[0].u = number;
}

void AvChar::EffectFloatText(uint32_t kind, uint32_t number) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_FLOAT_TEXT);
    e->param[0].u = kind;
    e->param[1].u = number;
}

// The level is stored in a byte, hence the limit. The data takes it now; the visible level, the
// ghost and the broadcast wait for the effect's turn.
void AvChar::EffectLevel(uint32_t level) {
    ASSERT(level <= 0xff);
    if (m_data)
        m_data->level = (uint8_t)level;
    QueueEffect(AV_CHAR_EFFECT_LEVEL)->param[0].u = level;
}

void AvChar::EffectImpact(AgentId source, uint32_t variant) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_IMPACT);
    e->param[0].u = source;
    e->param[1].u = variant;
}

void AvChar::EffectAllegiance(unsigned relation) {
    QueueEffect(AV_CHAR_EFFECT_ALLEGIANCE)->param[0].u = relation;
}

void AvChar::EffectSpawn(AgentId source, uint32_t effect) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_SPAWN_FX);
    e->param[0].u = source;
    e->param[1].u = effect;
}

// An unbound effect runs the queue before returning, which may free the new record, so nothing may
// use it after that. Whatever is unbound ahead of it is applied too, and a bound effect at the
// head still holds it back.
void AvChar::EffectGround(const AgentPoint& point, uint32_t value, uint32_t effect, uint32_t timeByte,
                          uint32_t colorByte) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_GROUND_FX);
    e->param[0].f = point.x;
    e->param[1].f = point.y;
    e->param[2].u = point.plane;
    e->param[3].u = value;
    e->param[4].u = effect;
    // Time sits in the low byte, capped at 255, and colour in the next. Time 300 with colour 3
    // gives 0x3ff, which ApplyEffect reads back as 255 and 3.
    e->param[5].u = (timeByte < 255 ? timeByte : 255u) | (colorByte & 0xff) << 8;
    // Nothing to wait for: it shows at once.
    if (!e->boundAction)
        ApplyUnboundEffects();
}

// Changes the row in m_data at once and keeps both the requested change and the amount
// AvCharRowAdd reports, for ApplyHealthChange to use later.
void AvChar::EffectHealthChange(AgentId source, unsigned row, float change, uint32_t skill, uint32_t flags) {
    ASSERT(row < AV_CHAR_STATS);
    float applied = 0;
    if (m_data)
        AvCharRowAdd(&m_data->rows[row], change, &applied);
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_HEALTH_CHANGE);
    e->param[0].u = source;
    e->param[1].u = row;
    e->param[2].f = change;
    e->param[3].f = applied;
    e->param[4].u = skill;
    e->param[5].u = flags;
}

// The same setter runs twice with the same values: here on m_data, and on m_dataVisible when the
// effect is applied.
void AvChar::EffectStatRate(unsigned row, float fractionA, float rateA) {
    if (m_data)
        AvCharDataSetStatRate(m_data, row, fractionA, rateA);
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_STAT_RATE);
    e->param[0].u = row;
    e->param[1].f = fractionA;
    e->param[2].f = rateA;
}

void AvChar::EffectNumber(uint32_t a, int32_t value) {
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_NUMBER);
    e->param[0].u = a;
    e->param[1].i = value;
}

void AvChar::EffectStatMax(unsigned row, uint32_t maximum) {
    if (m_data)
        AvCharDataSetMaximum(m_data, row, maximum, AvMapIsOutpost());
    // A visible row without a maximum takes the new one right away instead of staying at zero
    // until the effect's turn. A row that already has one keeps it until then.
    if (!m_dataVisible.rows[row].maximum)
        m_dataVisible.rows[row].maximum = maximum;
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_STAT_MAX);
    e->param[0].u = row;
    e->param[1].u = maximum;
}

void AvChar::EffectStatValue(unsigned row, float rateB) {
    if (m_data)
        AvCharDataSetRateB(m_data, row, rateB);
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_STAT_VALUE);
    e->param[0].u = row;
    e->param[1].f = rateB;
}

void AvChar::EffectEnergy(float change) {
    if (m_data)
        AvCharRowAdd(&m_data->rows[AV_CHAR_STAT_ENERGY], change, nullptr);
    EffectChar* e = QueueEffect(AV_CHAR_EFFECT_ENERGY);
    e->param[0].u = AV_CHAR_STAT_ENERGY;
    e->param[1].f = change;
}

// With now set, the lying flag and the ground alignment change here, but m_dataVisible.status does
// not. ApplyStatus therefore still sees the dead bit flip later and runs ShowDeath or
// ShowResurrection.
void AvChar::EffectStatus(uint32_t status, bool now) {
    if (m_data)
        AvCharDataSetStatus(m_data, status, now);
    if (now) {
        // What is said at once shows at once: the dead character lies on the
        // ground before its death plays.
        const bool dead = (status & CHAR_STATUS_DEAD) != 0;
        m_viewFlags = dead ? m_viewFlags | AV_CHAR_DEAD : m_viewFlags & ~AV_CHAR_DEAD;
        SetAlignToGround(dead);
    }
    QueueEffect(now ? AV_CHAR_EFFECT_STATUS_NOW : AV_CHAR_EFFECT_STATUS)->param[0].u = status;
}

void AvChar::EffectLieDown(float seconds) {
    QueueEffect(AV_CHAR_EFFECT_LIE_DOWN)->param[0].f = seconds;
}

// ---------------------------------------------------------------------------
// Application.

void AvChar::ApplyEffect(EffectChar* effect) {
    // Consumes the effect: the record is freed at the end, so a caller must not touch it
    // afterwards. What a creator did to m_data is repeated here on m_dataVisible.
    ASSERT(effect->queueLink.IsLinked());
    const IAgentView::EffectParam* p = effect->param;
    switch (effect->code) {
        // The aura number is also the key of the link, so switching it off finds the same link
        // again. The effect is scaled to the character: a radius of 21 gives 21 / 14 = 1.5. An
        // aura without a file links nothing.
        case AV_CHAR_EFFECT_AURA:
            if (p[1].u) {
                if (const uint32_t file = ConstAuraGet(p[0].u))
                    LinkEffectFile(AV_LINK_AURA, file, p[0].u, m_radius / AURA_SCALE_RADIUS, AV_LINK_ONCE);
            } else {
                RemoveLink(AV_LINK_AURA, p[0].u);
            }
            break;
        case AV_CHAR_EFFECT_PULSE: {
            struct {
                float strength, seconds;
                uint32_t agent;
            } msg = {PULSE_STRENGTH, PULSE_SECONDS, m_agentId};
            FrameBroadcast(AV_MSG_SCREEN_EFFECT, &msg, sizeof(msg));
            break;
        }
        case AV_CHAR_EFFECT_DAMAGE: ApplyDamage(effect); break;
        case AV_CHAR_EFFECT_TAG: {
            m_tag = (uint8_t)p[0].u;
            AvBroadcastWords(AV_MSG_CHAR_TAG, {m_agentId, p[0].u});
            break;
        }
        case AV_CHAR_EFFECT_GAIN_TEXT:
            PostFloatingText(FLOAT_KIND, NumberText(TEXT_GAIN, p[0].u), COLOR_GAIN, FLOAT_A, FLOAT_B);
            break;
        case AV_CHAR_EFFECT_FLOAT_TEXT: {
            const uint32_t color = p[0].u < std::size(s_floatColors) ? s_floatColors[p[0].u] : COLOR_FLOAT_OTHER;
            PostFloatingText(FLOAT_KIND, NumberText(TEXT_FLOAT, p[1].u), color, FLOAT_A, FLOAT_B);
            break;
        }
        case AV_CHAR_EFFECT_LEVEL: {
            m_dataVisible.level = (uint8_t)p[0].u;
            SubmitGhost(QueueGhost(AvFileId(AV_FILE_LEVEL_UP), SEQ_NONE, 0, 0, IsFocus() ? LEVEL_GHOST_FLAGS_FOCUS : LEVEL_GHOST_FLAGS));
            AvBroadcastWords(AV_MSG_CHAR_LEVEL, {m_agentId, p[0].u});
            break;
        }
        // The impact handler gets the record itself, which stays valid until the free below the
        // switch.
        case AV_CHAR_EFFECT_IMPACT: ApplyImpact(effect); break;
        case AV_CHAR_EFFECT_ALLEGIANCE:
            m_relation = (uint8_t)p[0].u;
            SelectRefreshAgent(m_agentId);
            RecolorBar();
            break;
        case AV_CHAR_EFFECT_SPAWN_FX: ShowEffectRecord(p[1].u, p[0].u); break;
        case AV_CHAR_EFFECT_GROUND_FX: {
            const unsigned file = p[4].u ? AvEffectFile(p[4].u) : 0;
            // This leaves only the switch, so the record is still freed.
            if (!file)
                break;
            const AgentPoint at = {p[0].f, p[1].f, p[2].u, 0};
            Coord3f normal;
            // The point holds no height; it comes from the ground query on the point's plane.
            const Coord3f position = {at.x, at.y, QueryGround(at, &normal)};
            wchar_t path[FILE_PSEUDO_PATH_CHARS];
            ArchiveFileIdToPath(file, path, FILE_PSEUDO_PATH_CHARS);
            if (AvGhost* ghost = AvGhostCreateFromFile(path, SEQ_NONE, (float)(p[5].u & 0xff), position, 0)) {
                // Colour 0 means none, and the ghost keeps its own.
                if (const unsigned color = p[5].u >> 8 & 0xff)
                    AvGhostSetTeamColor(ghost, color);
            }
            break;
        }
        case AV_CHAR_EFFECT_HEALTH_CHANGE: ApplyHealthChange(effect); break;
        case AV_CHAR_EFFECT_STAT_RATE: AvCharDataSetStatRate(&m_dataVisible, p[0].u, p[1].f, p[2].f); break;
        case AV_CHAR_EFFECT_NUMBER: PostFloatingValue(p[1].i, m_agentId, 1); break;
        case AV_CHAR_EFFECT_STAT_MAX: AvCharDataSetMaximum(&m_dataVisible, p[0].u, p[1].u, AvMapIsOutpost()); break;
        case AV_CHAR_EFFECT_STAT_VALUE: AvCharDataSetRateB(&m_dataVisible, p[0].u, p[1].f); break;
        case AV_CHAR_EFFECT_ENERGY: AvCharRowAdd(&m_dataVisible.rows[AV_CHAR_STAT_ENERGY], p[1].f, nullptr); break;
        // Both codes are applied alike; they differ in what EffectStatus does on creation and in
        // the search for a lethal effect in ApplyThrough.
        case AV_CHAR_EFFECT_STATUS_NOW:
        case AV_CHAR_EFFECT_STATUS: ApplyStatus(p[0].u); break;
        case AV_CHAR_EFFECT_LIE_DOWN: PlayLieDown(p[0].f); break;
        default: ASSERT_SWITCH_UNREACHED(effect->code);
    }
    AvEffectFree(effect);
}

// Stops at the first bound effect, even when unbound ones follow it, because applying those early
// would show results out of order.
void AvChar::ApplyUnboundEffects() {
    bool applied = false;
    while (EffectChar* head = m_effectQueue.Head()) {
        if (head->boundAction)
            return;
        ApplyEffect(head);
        applied = true;
    }
    // Reached only when the queue has run empty, since a bound head returns above. With nothing
    // pending, the visible fractionB of energy and health is set from the data: fractionA 0.8 and
    // fractionB 0.6 give 0.6.
    if (applied && m_data) {
        for (unsigned row : {AV_CHAR_STAT_ENERGY, AV_CHAR_STAT_HEALTH}) {
            const IAgentView::CStatRow& data = m_data->rows[row];
            m_dataVisible.rows[row].fractionB = MathMin(data.fractionA, data.fractionB);
        }
    }
}

// Applies everything ahead of the bound effect, then the effect itself, then the unbound ones that
// follow. Effects ahead of it that wait for other actions are applied too, so the queue's order
// holds even when actions are released in another order.
void AvChar::ApplyThrough(EffectChar* bound) {
    // A blow that kills plays no hit reaction: the death shows instead.
    EffectChar* lastDamage = nullptr;
    bool lethal = false;
    for (EffectChar* e = m_effectQueue.Head(); e && e != bound; e = m_effectQueue.Next(e)) {
        if (e->code == AV_CHAR_EFFECT_DAMAGE)
            lastDamage = e;
        else if (e->code == AV_CHAR_EFFECT_LIE_DOWN ||
                 (e->code == AV_CHAR_EFFECT_STATUS && (e->param[0].u & CHAR_STATUS_DEAD)))
            lethal = true;
    }
    // Only the last damage found is marked, wherever the lethal effect stands among those
    // searched. The mark has to be set before the loop below frees the record.
    if (lastDamage && lethal)
        lastDamage->param[4].u |= AV_DAMAGE_LETHAL;
    while (EffectChar* e = m_effectQueue.Head()) {
        // Compared before the call, because ApplyEffect frees the record.
        const bool last = e == bound;
        ApplyEffect(e);
        if (last)
            break;
    }
    ApplyUnboundEffects();
}

// Reads the head anew on each pass because ApplyThrough frees the bound effect and may free others
// of the same action on the way. Every pass removes at least the head, so the loop ends. Agent 0
// stands for the anonymous character, and an effect whose target is gone is dropped unapplied.
void AvChar::ApplyBoundEffects(ActionChar* action) {
    while (EffectChar* bound = action->effects.Head()) {
        AvChar* target = bound->agent ? AvCharFind(bound->agent) : AvCharGetAnonymous();
        if (target)
            target->ApplyThrough(bound);
        else
            AvEffectFree(bound);
    }
}

// The flush: bindings are ignored and each effect shows now, in order. Freeing a bound record also
// takes it off its action, so the later release of that action does not find it.
void AvChar::ApplyAllEffects() {
    while (EffectChar* e = m_effectQueue.Head())
        ApplyEffect(e);
}

// Drops the queue without applying it, so m_dataVisible does not get the changes that were
// waiting.
void AvChar::ReleaseEffects() {
    while (EffectChar* e = m_effectQueue.Head())
        AvEffectFree(e);
}

// Walks the queue of this one character, bound and unbound alike; AvEffectCount gives the total
// over all characters.
unsigned AvChar::CountEffects() const {
    unsigned count = 0;
    for (const EffectChar* e = m_effectQueue.Head(); e; e = m_effectQueue.Next(e))
        ++count;
    return count;
}
