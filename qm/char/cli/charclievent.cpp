// The visual events as the character client keeps them: the records by
// agent, the parameter words of the emotes to come, and the hand-over to the
// agent views' hooks.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/char/cli/charcliint.h"

namespace {

enum : uint32_t {
    CODE_APPEARANCE = 0,
    CODE_ATTACK = 4,
    CODE_VALUE = 10,
    CODE_APPEARANCE_SOURCE = 14,
    CODE_APPEARANCE_SOURCE_ALT = 15,
    CODE_EMOTE = 22,
    CODE_PARAM_FIRST = 23,
    CODE_PARAM_LAST = 27,
    CODE_EMOTE_LOOP = 28,
    CODE_LEVEL = 36,
    CODE_LEVEL_UP = 37,
    CODE_SKILL_ATTACK = 50,
    CODE_CAST = 60,
    CODE_AGENT = 64,
};
// The slots of a record run 0 for the appearance, 1 to 5 and 6 to 10 for the two sets of sources,
// and 11 for the level. The sets have five places each, so a larger source count would need the
// later offsets moved.
const unsigned SLOT_APPEARANCE = 0, SLOT_SOURCES = 1, SLOT_SOURCES_ALT = 6, SLOT_LEVEL = 11;

// The array is indexed by agent id, so creating a record for agent 9 in an array of 4 grows it to
// 10, clears places 4 to 9 and fills the last. A caller that creates must bound the agent first,
// as the size follows the id. Holding pointers keeps a record in place while the array grows.
CharCliEventRecord* Record(AgentId agent, bool create) {
    TArray<CharCliEventRecord*>& records = ICharCliContext()->eventRecords;
    if (agent < records.Count() && records[agent])
        return records[agent];
    if (!create)
        return nullptr;
    if (records.Count() <= agent) {
        const unsigned old = records.Count();
        records.SetCount(agent + 1);
        // Lookups and the reset both trust a place to be null or a record, so the new ones are
        // cleared at once.
        for (unsigned i = old; i <= agent; ++i)
            records[i] = nullptr;
    }
    return records[agent] = new CharCliEventRecord{};
}

}  // namespace

// Keeps the pointer, not a copy: the hooks must live until others, or null, are set.
void CharCliSetViewHooks(const CharCliViewHooks* hooks) {
    ICharCliContext()->viewHooks = hooks;
}

void CharCliSetState(uint8_t state) {
    ICharCliContext()->state = state;
}

uint8_t CharCliGetState() {
    return ICharCliContext()->state;
}

// The output is written in both cases, zeroed when the agent has no record, and asking creates
// none.
bool CharCliAgentGetEventRecord(AgentId agent, CharCliEventRecord* out) {
    ASSERT(out);
    const CharCliEventRecord* record = Record(agent, false);
    *out = record ? *record : CharCliEventRecord{};
    return record != nullptr;
}

const CharCliEventState& CharCliGetEventState() {
    return ICharCliContext()->events;
}

// The array holds bare pointers, so the records are deleted before it is cleared. The hooks and
// the state byte stay as they are.
void CharCliEventReset() {
    CharCliContext* ctx = ICharCliContext();
    for (CharCliEventRecord* record : ctx->eventRecords)
        delete record;
    ctx->eventRecords.Clear();
    ctx->events = {};
}

// Works in stages: the agent's last code and value are noted, then the slots or emote parameters
// are filled, then the view hook is called. An event can stop after any stage.
void CharCliOnVisualEvent(uint32_t code, AgentId agent, uint32_t extra, uint32_t value) {
    if (agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_WARNING, "CharCli: visual event %u of agent %u dropped", code, agent);
        return;
    }
    CharCliContext* ctx = ICharCliContext();
    CharCliEventRecord* record = Record(agent, true);
    record->code = code;
    record->value = value;
    // An extra of 0 leaves the source of an earlier attack or cast in place.
    if ((code == CODE_ATTACK || code == CODE_SKILL_ATTACK || code == CODE_CAST) && extra)
        record->source = extra;
    if (code == CODE_VALUE)
        ctx->events.value10 = value;
    else if (code == CODE_AGENT)
        ctx->events.agent64 = agent;
    // With visuals off, the record's code, value and source and the shared event state above are
    // still kept; slots, parameters and hooks are not reached.
    if ((ctx->state & CHAR_CLI_STATE_NO_VISUALS) || code >= CHAR_EVENT_CODES)
        return;
    switch (code) {
        case CODE_APPEARANCE: record->slots[SLOT_APPEARANCE] = value; break;
        case CODE_APPEARANCE_SOURCE:
        case CODE_APPEARANCE_SOURCE_ALT:
            // The source index is the servers': one the slots cannot hold is refused.
            if (extra >= CHAR_EVENT_SOURCES) {
                LogPrintf(LOG_WARNING, "CharCli: visual event %u of agent %u with source %u dropped", code, agent,
                          extra);
                return;
            }
            // With extra = 2, code 14 writes slot 1 + 2 = 3 and code 15 writes slot 6 + 2 = 8.
            record->slots[(code == CODE_APPEARANCE_SOURCE ? SLOT_SOURCES : SLOT_SOURCES_ALT) + extra] = value;
            break;
        case CODE_LEVEL:
        case CODE_LEVEL_UP:  // and the hero's record, once the client holds heroes
            record->slots[SLOT_LEVEL] = value;
            break;
        default:
            // A parameter event is only stored for the emote that follows, so it returns before
            // the hook: code 25 fills params[2].
            if (code >= CODE_PARAM_FIRST && code <= CODE_PARAM_LAST) {
                ctx->events.params[code - CODE_PARAM_FIRST] = value;
                return;
            }
            break;
    }
    if (const CharCliViewHooks* hooks = ctx->viewHooks) {
        CharCliVisualEvent event = {code, agent, extra, value, {}};
        for (unsigned i = 0; i < CHAR_EVENT_PARAMS; ++i)
            event.params[i] = ctx->events.params[i];
        hooks->visualEvent(event);
    }
    // An emote uses up its parameters. They are zeroed after the hook got its copy, and also when
    // no hook is set, so they do not leak into the next emote.
    if (code == CODE_EMOTE || code == CODE_EMOTE_LOOP)
        for (uint32_t& param : ctx->events.params)
            param = 0;
}
