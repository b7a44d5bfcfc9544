// Skill activations: the reports checked and raised to the UI.
#include "qm/char/cli/charcliactivity.h"

#include <cmath>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"

namespace {

// The gate that all four reports pass. The ranges are tested before the world is asked, so
// AgentIsValid only sees ids within the agents' limit.
bool Known(AgentId agent, SkillId skill, const char* what) {
    // Makes the agent range test cover the skill windows' limit as well; the skill is compared
    // with that limit at run time.
    static_assert(AGENT_ID_LIMIT <= CHAR_ACTIVATION_ID_LIMIT);
    if (!agent || agent >= AGENT_ID_LIMIT || !skill || skill >= SKILLS || skill >= CHAR_ACTIVATION_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "CharCli: %s of skill %u by agent %u refused", what, skill, agent);
        return false;
    }
    if (!AgentIsValid(agent)) {
        LogPrintf(LOG_ERROR, "CharCli: %s of skill %u by agent %u, who is not in the world, refused", what, skill,
                  agent);
        return false;
    }
    return true;
}

// Serves the three reports that carry no time; they differ only in message id and log text.
bool Raise(unsigned msg, AgentId agent, SkillId skill, const char* what) {
    if (!Known(agent, skill, what))
        return false;
    uint32_t words[] = {agent, skill};
    FrameBroadcast(msg, words, sizeof(words));
    return true;
}

}  // namespace

bool CharCliActivationStart(AgentId agent, SkillId skill, float seconds) {
    if (!Known(agent, skill, "activation"))
        return false;
    // A NaN compares false with everything, so the sign test alone would let it through. Zero
    // seconds is accepted.
    if (!std::isfinite(seconds) || seconds < 0) {
        LogPrintf(LOG_ERROR, "CharCli: activation of skill %u by agent %u for a time that is no time refused", skill,
                  agent);
        return false;
    }
    // The time fills both seconds and length. The note lives on the stack, so listeners must copy
    // what they keep.
    CharCliActivation note = {agent, skill, seconds, seconds};
    FrameBroadcast(UI_MSG_ACTIVATION_STARTED, &note, sizeof(note));
    return true;
}

bool CharCliActivationInstant(AgentId agent, SkillId skill) {
    return Raise(UI_MSG_ACTIVATION_INSTANT, agent, skill, "instant use");
}

bool CharCliActivationEnd(AgentId agent, SkillId skill) {
    return Raise(UI_MSG_ACTIVATION_ENDED, agent, skill, "end of the activation");
}

bool CharCliActivationHalt(AgentId agent, SkillId skill) {
    return Raise(UI_MSG_ACTIVATION_HALTED, agent, skill, "halt of the activation");
}
