/*
 * Decides what the player can do with a thing in the world and carries it out. The game view's
 * input gets a table of hooks, through which it asks for a target's default action and has an
 * action performed; performing it means a local walk, a broadcast for trade or a request through
 * the character client. For a list of actions, GmCoreActionList gathers the facts about a target
 * and GmCoreActionListFor turns them into an ordered list without asking the world again. Nothing
 * but the constant table is kept between calls.
 */
#include "qm/ui/game/gmcoreaction.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmwalk.h"

namespace {

// The values are sent in the world action request, used as bit numbers and added to
// GM_CORE_ACTION_WORLD_FIRST, so their order must not change.
enum : unsigned { ACTION_ATTACK, ACTION_GO_TO, ACTION_TALK, ACTION_PICK_UP, ACTION_TRADE, ACTION_USE };
// The call to the party that walking to a thing sends with the report key.
const unsigned CALL_WALK_TARGET = 3;

bool LiveCharacter(AgentId target) {
    return AvGetType(target) == AV_TYPE_CHAR && !(AvCharGetFlags(target) & CHAR_STATUS_FLAG_DEAD);
}

void Perform(unsigned action, AgentId target, bool single) {
    GmCoreActionPerform(action, target, single);
}

// Filled by position, so the order must match GmViewInputHooks, the null entries included.
const GmViewInputHooks HOOKS = {
    GmCoreActionGetKind, Perform, nullptr, CharCliRequestCallTarget, MissionCliIsGameMaster, MissionCliIsFlag2, nullptr,
};

}  // namespace

unsigned GmCoreActionGetKind(AgentId target) {
    ASSERT_TEXT(AvValidate(target), "AvValidate(targetAgentId)");
    switch (AvGetType(target)) {
    case AV_TYPE_GADGET: return ACTION_USE;
    case AV_TYPE_ITEM: return ACTION_PICK_UP;
    case AV_TYPE_CHAR: break;
    default: return GMVIEW_ACTION_NONE;
    }
    // A dead character can only be walked to.
    if (!LiveCharacter(target))
        return ACTION_GO_TO;
    return MissionCliGetMap() == MISSION_MAP_OUTPOST && AvCharHasClassFlag(target) ? ACTION_TALK : ACTION_GO_TO;
}

void GmCoreActionPerform(unsigned action, AgentId target, bool noReport) {
    ASSERT_TEXT(action < CHAR_WORLD_ACTIONS, "action < WORLD_ACTIONS");
    ASSERT_TEXT(AvValidate(target), "AvValidate(targetAgentId)");
    // With noReport set, the report key has no effect.
    const bool report = !noReport && GmChatIsReportKeyDown();
    // Attacking the secondary selection makes it the main target first.
    if (action == ACTION_ATTACK && target == AvSelectGetSecondary())
        AvSelectSetTarget(target);
    if (action == ACTION_TRADE) {
        // The game view opens or raises the trade window with that player.
        FrameBroadcast(GM_CORE_ACTION_MSG_TRADE, (void*)(uintptr_t)target, 0);
        return;
    }
    // Items, gadgets and the dead are walked to as a point, without a world action request; a
    // living character goes on to the request below. If the point can't be had there is no walk,
    // but the call to the party is still sent.
    if (action == ACTION_GO_TO && !LiveCharacter(target)) {
        AgentPoint point;
        if (AgentGetPoint(&point, target))
            GmWalkMoveToPoint(point);
        if (report)
            CharCliRequestCallTarget(CALL_WALK_TARGET, target);
        return;
    }
    CharCliRequestWorldAction(action, target, report);
}

const GmViewInputHooks* GmCoreActionHooks() {
    return &HOOKS;
}

// Writes the default action first, then the others offered in display order, and the target call
// last; returns the count, 0 for a target that is not listed. A living player of visual 1 without
// outpostClass gives go to, trade, call target. For oneself only the call is left.
unsigned GmCoreActionListFor(const GmCoreTarget& t, unsigned list[GM_CORE_ACTIONS]) {
    if (!t.listed)
        return 0;
    unsigned count = 0;
    if (!t.self) {
        // One bit for each action offered; kind is the default among them.
        unsigned offered = 1u << ACTION_GO_TO, kind = GMVIEW_ACTION_NONE;
        if (t.type == AV_TYPE_GADGET) {
            offered |= 1u << ACTION_USE, kind = ACTION_USE;
        } else if (t.type == AV_TYPE_ITEM) {
            offered |= 1u << ACTION_PICK_UP, kind = ACTION_PICK_UP;
        } else if (t.type == AV_TYPE_CHAR) {
            if (t.dead) {
                kind = ACTION_GO_TO;
            } else if (t.visual == 2 || t.visual == 3) {
                kind = t.weaponReady ? ACTION_ATTACK : ACTION_GO_TO;
                offered |= t.weaponReady ? 1u << ACTION_ATTACK : 0;
            } else if (t.visual == 6 || ((t.visual == 1 || t.visual == 4 || t.visual == 5) && t.outpostClass)) {
                kind = ACTION_TALK, offered |= 1u << ACTION_TALK;
            } else if (t.visual == 1 || t.visual == 4 || t.visual == 5) {
                kind = ACTION_GO_TO;
            }
            if (t.player && t.visual != 3)
                offered |= 1u << ACTION_TRADE;
        }
        const unsigned DISPLAY_ORDER[] = {ACTION_ATTACK, ACTION_PICK_UP, ACTION_USE, ACTION_GO_TO, ACTION_TALK, ACTION_TRADE};
        // The range test comes first, as GMVIEW_ACTION_NONE is no bit number to shift by.
        if (kind < CHAR_WORLD_ACTIONS && (offered & (1u << kind)))
            list[count++] = GM_CORE_ACTION_WORLD_FIRST + kind;
        for (unsigned action : DISPLAY_ORDER)
            if (action != kind && (offered & (1u << action)))
                list[count++] = GM_CORE_ACTION_WORLD_FIRST + action;
    }
    list[count++] = GM_CORE_ACTION_CALL_TARGET;
    return count;
}

unsigned GmCoreActionList(AgentId target, unsigned list[GM_CORE_ACTIONS]) {
    // A target of 0 or one that fails validation leaves valid false, which keeps the lookups below
    // from being made for it.
    const bool valid = target && AvValidate(target);
    const AgentId own = CharCliAgentGetControlled();
    // With the own character dead, every target is treated like oneself, so only the call is
    // offered.
    const bool ownDead = own && AvCharExists(own) && (AvCharGetFlags(own) & CHAR_STATUS_FLAG_DEAD);
    const bool character = valid && AvGetType(target) == AV_TYPE_CHAR;
    const GmCoreTarget facts = {
        valid && !MissionCliIsObserver(),
        target == own || ownDead,
        valid ? AvGetType(target) : 0,
        character && (AvCharGetFlags(target) & CHAR_STATUS_FLAG_DEAD),
        1,
        false,
        character && MissionCliGetMap() == MISSION_MAP_OUTPOST && AvCharHasClassFlag(target),
        character && AvCharGetCharData(target) != nullptr,
    };
    return GmCoreActionListFor(facts, list);
}
