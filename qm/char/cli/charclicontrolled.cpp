// The controlled character: its steering direction, its movement stamp and
// its flag word, each for the agent it was set for.
#include "base/rtl/time.h"
#include "qm/char/cli/charcliint.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// The record of the character controlled now, begun afresh when the
// controlled agent changed; null without one.
CharCliControlled* Controlled() {
    const AgentId agent = CharCliAgentGetControlled();
    if (!agent)
        return nullptr;
    CharCliControlled* c = &ICharCliContext()->controlled;
    if (c->agent != agent)
        *c = {agent, {0, 0}, false, 0, 0, 0};
    return c;
}

}  // namespace

AgentId CharCliAgentGetControlled() {
    return CharCliPlayerGetAgent(MissionCliGetPlayerId());
}

void CharCliControlledSteer(const float direction[2]) {
    if (CharCliControlled* c = Controlled()) {
        c->steer[0] = direction[0];
        c->steer[1] = direction[1];
    }
}

void CharCliControlledGetSteerDir(float out[2]) {
    const CharCliControlled* c = Controlled();
    out[0] = c ? c->steer[0] : 0;
    out[1] = c ? c->steer[1] : 0;
}

void CharCliControlledNoteMovement() {
    if (CharCliControlled* c = Controlled()) {
        c->moved = true;
        c->moveTime = TimeGetMs();
    }
}

bool CharCliControlledIsRecent() {
    const CharCliControlled* c = Controlled();
    return c && c->moved && TimeGetMs() - c->moveTime < CHAR_CONTROLLED_RECENT_MS;
}

void CharCliSetHiddenByCamera(bool on) {
    if (CharCliControlled* c = Controlled())
        c->flags = on ? c->flags | CHAR_CONTROLLED_HIDDEN_BY_CAMERA : c->flags & ~CHAR_CONTROLLED_HIDDEN_BY_CAMERA;
}

uint32_t CharCliControlledGetFlags() {
    const CharCliControlled* c = Controlled();
    return c ? c->flags : 0;
}

uint32_t CharCliControlledGetFlag() {
    return CharCliControlledGetFlags() & 1;
}

void ICharCliNoteStatus(AgentId agent, uint32_t flags) {
    CharCliControlled* c = Controlled();
    if (c && c->agent == agent)
        c->status = flags;
}

bool CharCliControlledIsDead() {
    const CharCliControlled* c = Controlled();
    return c && (c->status & CHAR_STATUS_FLAG_DEAD) != 0;
}
