// A slot of the skill bar: one hot key's skill icon, kept equal to what the
// character client says of the hot key, its overlays moved by the client's
// notifications, the key bound to the hot key, and the mouse: a click uses
// the skill (or opens the deck builder), a drag moves it, a drop places one.
#include <algorithm>
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/const/constkey.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmskilltip.h"

namespace {

const unsigned ICON_STYLE = GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS | FRAME_STYLE_FILL;
const unsigned KEY_COMMAND_FIRST = 164;
const unsigned PREF_FLAG_HOTKEY_NO_TIP = 52;
const unsigned UI_MSG_FLAG_PREF = 0x1000013f, UI_MSG_DECK_BUILDER = 0x1000018b, UI_MSG_DECK_BUILDER_QUERY = 0x1000018c,
               UI_MSG_DECK_BUILDER_BUTTON = 0x1000018d, UI_MSG_HINT = 0x1000019a;
const unsigned HINT_SLOT_FIRST = 6;
const unsigned NOTIFICATIONS[] = {UI_MSG_SKILL_ADRENALINE_GAINED, UI_MSG_SKILL_ADRENALINE, UI_MSG_SKILL_TOGGLED_OFF,
                                  UI_MSG_SKILL_PENDING, UI_MSG_SKILL_ACTIVE, UI_MSG_SKILL_RECHARGE, UI_MSG_SKILL_BAR,
                                  UI_MSG_FLAG_PREF, UI_MSG_DECK_BUILDER, UI_MSG_HINT};
// What a finished drag reports when its skill is to leave the bar. It has to differ from the
// accept value below, or a slot whose skill was just swapped into another would clear itself
// afterwards.
const unsigned DROP_RESULT_REMOVED = 5;
const int DROP_EFFECT_ACCEPT = 3;

// Allocated at the frame's creation, kept in the frame's parameter and freed at its destruction.
// The agent is 0 until SKILL_SLOT_MSG_SET_AGENT arrives, and skill and copy are a cache of the
// client's hot key that the notifications are checked against.
struct Slot {
    FrameId frame;
    AgentId agent;
    unsigned hotKey;
    SkillId skill;
    uint32_t copy;
    GmSkillBarMode mode;
};

// Null until the create message has stored the slot and again once it is freed, which is why the
// handlers test it before use.
Slot* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Slot*)*hdr->param : nullptr;
}

FrameId Icon(const Slot* s) {
    return FrameGetChild(s->frame, SKILL_SLOT_CHILD_ICON);
}

// The icon goes before its slot when the bar is destroyed, and the pointer
// leaving the slot then still tells it: nothing is left to light.
void Send(const Slot* s, unsigned msg, uintptr_t value) {
    if (const FrameId icon = Icon(s))
        FrameSendMsg(icon, msg, (void*)value, nullptr);
}

// Callers pass addresses of locals and of notification payloads, so the value is good only for the
// length of the call.
void SendPtr(const Slot* s, unsigned msg, const void* value) {
    if (const FrameId icon = Icon(s))
        FrameSendMsg(icon, msg, const_cast<void*>(value), nullptr);
}

bool OnGameMap() {
    return MissionCliGetMap() == MISSION_MAP_GAME;
}

// Whether the slot's cache is the character client's: a notification for a
// slot that disagrees is dropped (the bar's own notification refreshes it).
bool Matches(const Slot* s, const char what[]) {
    SkillId skill;
    uint32_t copy;
    CharCliSkillBarGet(s->agent, s->hotKey, &skill, &copy);
    if (skill == s->skill && copy == s->copy)
        return true;
    LogPrintf(LOG_WARNING, "SkillBar: %s for hot key %u of agent %u, whose skill %u copy %u is now %u copy %u, dropped",
              what, s->hotKey, s->agent, s->skill, s->copy, skill, copy);
    return false;
}

void UpdateAdrenaline(const Slot* s) {
    // An empty slot, or a map that is not the game map, sends null in place of a record, so no
    // count from an earlier skill stays behind.
    if (!s->skill || !OnGameMap()) {
        SendPtr(s, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, nullptr);
        return;
    }
    const GmCtlSkillImageAdrenaline a = {CharCliSkillBarGetShownAdrenaline(s->agent, s->hotKey),
                                         ConstSkillGetData(s->skill).adrenaline};
    SendPtr(s, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE, &a);
}

void UpdateTip(const Slot* s, unsigned styles) {
    // The style outranks the preference: a slot with SKILL_SLOT_STYLE_ALWAYS_TIP keeps its tip
    // even when the player has turned the hot keys' tips off.
    if (!s->skill || (!(styles & SKILL_SLOT_STYLE_ALWAYS_TIP) && PrefGetFlag(PREF_FLAG_HOTKEY_NO_TIP))) {
        FrameClearTip(s->frame);
        return;
    }
    // Hero state 0: the bars shown are the controlled character's.
    const GmSkillTipCreate tip = {s->skill, 0, 0, s->agent, 0};
    GmSkillTipSet(s->frame, tip);
}

// The tip opens beside the slot, away from the bar's edge.
void PlaceTip(const Slot* s) {
    // Creation sets both fields to their counts, one past the last valid value, so the tip is left
    // unplaced until a real mode is set.
    if (s->mode.edge >= SKILL_BAR_MODE_EDGES || s->mode.type >= SKILL_BAR_MODE_TYPES)
        return;
    struct Place {
        unsigned owner, tip;
        FrameVec2 offset;
    };
    // Indexed by the edge, so the order of the rows must follow the edges' values. The offsets are
    // in pixels and scaled below: edge 1 at a pixel size of 0.5 moves the tip by {9, 0}.
    const Place places[SKILL_BAR_MODE_EDGES] = {
        {10, 3, {0, 18}}, {12, 10, {18, 0}}, {10, 12, {-18, 0}}, {3, 10, {0, -18}}};
    const Place& p = places[s->mode.edge];
    const float px = FrameGetPixelSize();
    FrameUpdateTip(s->frame, p.owner, p.tip, {p.offset.x * px, p.offset.y * px});
}

// Sends the icon its whole state from the cached skill, so the cache must be up to date before the
// call. An empty slot sends zeros and falses instead of skipping the messages, which clears the
// overlays that the previous skill left on the icon.
void Refresh(const Slot* s, unsigned styles) {
    const bool skill = s->skill != 0;
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, s->skill);
    UpdateAdrenaline(s);
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_TOGGLED_OFF, skill && CharCliSkillBarIsToggledOff(s->agent, s->hotKey));
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_PENDING, skill && CharCliSkillBarIsPending(s->agent, s->hotKey));
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVE, skill && CharCliSkillBarIsActiveHotkey(s->agent, s->hotKey));
    // Stays {0, 0} when the slot is empty or nothing is left of the recharge, which ends a
    // recharge still shown.
    GmCtlSkillImageTime time = {0, 0};
    if (const uint32_t ms = skill ? CharCliSkillBarGetRechargeLeft(s->agent, s->hotKey) : 0;
        ms == CHAR_SKILL_RECHARGE_ENDLESS) {
        time = {INFINITY, INFINITY};
    } else if (ms) {
        const uint32_t recharge = ConstSkillGetData(s->skill).rechargeSeconds;
        time.remaining = (float)ms / 1000;
        // The total is never less than what remains. With 5000 ms left of a 20 second recharge the
        // icon gets 5 of 20; with 25000 ms left it gets 25 of 25, and a skill without a recharge
        // of its own is treated the same way.
        time.total = recharge != CONST_SKILL_RECHARGE_NONE && (float)recharge > time.remaining ? (float)recharge
                                                                                                : time.remaining;
    }
    SendPtr(s, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &time);
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED, !GmSkillIsAllowedHere(s->skill));
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED, (styles & SKILL_SLOT_STYLE_USABLE) && skill && OnGameMap());
    UpdateTip(s, styles);
}

void ReadSkill(Slot* s) {
    CharCliSkillBarGet(s->agent, s->hotKey, &s->skill, &s->copy);
}

// Finds the key by searching the remap table backwards, from command to key. Only a usable slot of
// the controlled character shows one; any other sends GM_CTL_SKILL_IMAGE_KEY_NONE, which also
// removes a key shown before.
void UpdateKey(const Slot* s, unsigned styles) {
    unsigned key = GM_CTL_SKILL_IMAGE_KEY_NONE;
    if ((styles & SKILL_SLOT_STYLE_USABLE) && s->agent && s->agent == CharCliAgentGetControlled()) {
        unsigned table[CONST_KEY_BINDINGS];
        FrameGetKeyRemapTable(CONST_KEY_BINDINGS, table);
        // The commands run on from KEY_COMMAND_FIRST, one per hot key, so hot key 3 looks for 167.
        // The search stops at the first match: of several keys bound to one hot key, the lowest
        // index is shown.
        for (unsigned i = 0; i < CONST_KEY_BINDINGS && key == GM_CTL_SKILL_IMAGE_KEY_NONE; ++i)
            if (table[i] == KEY_COMMAND_FIRST + s->hotKey)
                key = i;
    }
    Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_KEY, key);
}

// The order of the tests sets what a click means: a deck builder button reports the agent and does
// nothing else, a usable slot with a skill on the game map uses it, and any other filled slot
// starts a drag.
void Click(Slot* s, unsigned styles, const FrameMsgMouse& mouse) {
    if (mouse.button != 0)
        return;
    if (styles & SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON) {
        AgentId agent = s->agent;
        FrameBroadcast(UI_MSG_DECK_BUILDER_BUTTON, &agent, sizeof(agent));
        return;
    }
    if ((styles & SKILL_SLOT_STYLE_USABLE) && s->skill && OnGameMap()) {
        // The return below is outside this test, so a usable slot of an agent that is not
        // controlled ignores the click on the game map and does not start a drag.
        if (s->agent && s->agent == CharCliAgentGetControlled())
            GmSkillUseHotkey(s->agent, s->hotKey);
        return;
    }
    if (!s->skill)
        return;
    // Carries the hot key along with the skill, so that the slot it is dropped on can tell a move
    // within the bar from a skill brought from outside, and can swap the two hot keys.
    GmSkillDrag drag = {s->skill, s->agent, s->hotKey};
    FrameDragStart(s->frame, mouse.button, 0, MOUSE_OP_DRAG_SKILL, &drag, sizeof(drag));
}

// A drop must come from the same agent and bring a different skill, which also rules out a slot
// dropped on itself. Moves within the bar are taken on any map; a skill from outside, whose hot
// key is CHAR_SKILL_HOTKEYS, only in an outpost.
bool Accepts(const Slot* s, const GmSkillDrag& drag) {
    return s->agent && drag.agent == s->agent && drag.skill != s->skill &&
           (MissionCliGetMap() == MISSION_MAP_OUTPOST || drag.hotKey < CHAR_SKILL_HOTKEYS);
}

// A skill dropped from outside a bar: the free copy goes into this hot key,
// or the skill moves here when all its copies are on the bar.
void Place(const Slot* s, SkillId source) {
    SkillId skill = source;
    const ConstSkill& record = ConstSkillGetData(source);
    // From here on the linked skill replaces the dropped one, so the copies counted on the bar and
    // those owned are those of the skill that is really placed.
    if (record.linkedSkill != SKILLS && (record.flags & 0x400000))
        skill = record.linkedSkill;
    if (s->agent != CharCliAgentGetControlled()) {
        // The account's skill unlocks are not kept by the client yet, so no
        // hero's bar takes a skill from outside.
        LogPrintf(LOG_WARNING, "SkillBar: skill %u for agent %u, not unlocked for a hero, dropped", skill, s->agent);
        return;
    }
    // One bit per copy of the skill on the bar: with copies 0 and 2 there, used is 5 and the first
    // free copy is 1.
    uint32_t used = 0;
    unsigned copyZero = CHAR_SKILL_HOTKEYS;
    for (unsigned k = CHAR_SKILL_HOTKEYS; k-- > 0;) {
        SkillId held;
        uint32_t copy;
        CharCliSkillBarGet(s->agent, k, &held, &copy);
        // The limit on copy keeps the shift below within the 32 bits of the mask.
        if (held == skill && copy < 32) {
            used |= 1u << copy;
            if (!copy)
                copyZero = k;
        }
    }
    uint32_t free = 0;
    while (used >> free & 1)
        ++free;
    // A skill the services have not listed as owned still has its one copy.
    const uint32_t copies = std::max<uint32_t>(1, CharCliSkillGetOwnedCopies(skill));
    if (free >= copies) {
        if (copyZero == CHAR_SKILL_HOTKEYS)
            return;
        // All copies are on the bar, so copy 0 is taken from its hot key and reused. With one copy
        // owned and held by hot key 5, hot key 5 is emptied and this slot gets copy 0. Emptying it
        // first keeps the same copy from being set in two hot keys.
        CharCliSkillBarSetSlot(s->agent, copyZero, 0, 0);
        free = 0;
    }
    CharCliSkillBarSetSlot(s->agent, s->hotKey, skill, free);
}

// Fills the record only when the drag is a skill's. A hot key equal to CHAR_SKILL_HOTKEYS is let
// through on purpose: it marks a skill from outside the bar.
bool ReadDrag(const FrameMsgDrag& msg, GmSkillDrag* drag) {
    if (msg.code != MOUSE_OP_DRAG_SKILL || !msg.data)
        return false;
    *drag = *(const GmSkillDrag*)msg.data;
    return drag->skill < SKILLS && drag->hotKey <= CHAR_SKILL_HOTKEYS;
}

// Filters in stages. The deck builder, hint and preference messages come first, because their
// parameters do not start with an agent; then whatever is not about this slot's agent is dropped;
// last come the messages that name a skill and copy.
void Notify(Slot* s, unsigned styles, unsigned msg, const void* p1) {
    const unsigned bytes = FrameGetBroadcastBytes();
    const uint32_t* w = (const uint32_t*)p1;
    if (msg == UI_MSG_DECK_BUILDER || msg == UI_MSG_HINT) {
        // A hint's number is in the pointer itself, not behind it, and must not be dereferenced: 8
        // is the hint for hot key 2.
        if (msg == UI_MSG_HINT && (uintptr_t)p1 == HINT_SLOT_FIRST + s->hotKey && s->agent &&
            s->agent == CharCliAgentGetControlled())
            Send(s, GM_CTL_SKILL_IMAGE_MSG_FLASH, 0);
        return;
    }
    if (msg == UI_MSG_FLAG_PREF) {
        if (bytes >= 4 && w[0] == PREF_FLAG_HOTKEY_NO_TIP)
            UpdateTip(s, styles);
        return;
    }
    if (bytes < 4 || !s->agent || w[0] != s->agent)
        return;
    switch (msg) {
    case UI_MSG_SKILL_BAR: {
        SkillId skill;
        uint32_t copy;
        CharCliSkillBarGet(s->agent, s->hotKey, &skill, &copy);
        // Compared with the cache before it is overwritten below, so the icon flashes for a new
        // skill but not for an emptied slot or a refresh with the same skill.
        if (skill && skill != s->skill && OnGameMap())
            Send(s, GM_CTL_SKILL_IMAGE_MSG_FLASH, 0);
        s->skill = skill;
        s->copy = copy;
        Refresh(s, styles);
        return;
    }
    case UI_MSG_SKILL_ADRENALINE_GAINED:
        if (bytes >= 8 && Matches(s, "adrenaline"))
            SendPtr(s, GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER, w + 1);
        return;
    case UI_MSG_SKILL_ADRENALINE:
        if (Matches(s, "adrenaline"))
            UpdateAdrenaline(s);
        return;
    case UI_MSG_SKILL_TOGGLED_OFF:
        // This one names the hot key in its second word, not a skill and copy, so it is handled
        // before the common test further down.
        if (bytes >= 12 && w[1] == s->hotKey) {
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_TOGGLED_OFF, w[2]);
            UpdateTip(s, styles);
        }
        return;
    default: break;
    }
    // The (skill, copy) notifications: those of another slot pass by.
    if (bytes < 12 || !s->skill || w[1] != s->skill || w[2] != s->copy)
        return;
    // Asked only after the test above, so the warning is logged just for notices that name this
    // slot's cached skill and copy, not for every other slot's.
    if (!Matches(s, msg == UI_MSG_SKILL_RECHARGE ? "recharge" : msg == UI_MSG_SKILL_PENDING ? "pending" : "active"))
        return;
    if (msg == UI_MSG_SKILL_PENDING && bytes >= sizeof(CharCliSkillNotice))
        Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_PENDING, w[3]);
    else if (msg == UI_MSG_SKILL_ACTIVE && bytes >= sizeof(CharCliSkillNotice))
        Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVE, w[3]);
    else if (msg == UI_MSG_SKILL_RECHARGE && bytes >= sizeof(CharCliSkillRecharge)) {
        const CharCliSkillRecharge& r = *(const CharCliSkillRecharge*)p1;
        const GmCtlSkillImageTime time = {r.remaining, r.total};
        SendPtr(s, GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE, &time);
    }
}

}  // namespace

int GmSkillSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Slot* s = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        s = new (ExeHeapAlloc(sizeof(Slot), 0, __FILE__, __LINE__)) Slot{};
        *hdr->param = (uintptr_t)s;
        s->frame = hdr->frameId;
        s->hotKey = (unsigned)*(const uintptr_t*)p1;
        ASSERT(s->hotKey < CHAR_SKILL_HOTKEYS);
        // Out of range on purpose, which makes PlaceTip below do nothing yet.
        s->mode = {SKILL_BAR_MODE_EDGES, SKILL_BAR_MODE_TYPES};
        // The icon has to exist before Refresh and UpdateKey, whose messages look it up and are
        // silently lost without it.
        const FrameId icon = FrameCreate(s->frame, ICON_STYLE, SKILL_SLOT_CHILD_ICON, GmCtlSkillImageProc, 0);
        // Clears every mouse flag of the icon, so that the slot under it gets the clicks, drops
        // and hovering it asks for below.
        FrameSetMouseFlags(icon, 0, 0xFFFFFFFF);
        // No agent is set yet, so this shows an empty slot; the skill comes with
        // SKILL_SLOT_MSG_SET_AGENT.
        Refresh(s, hdr->styles);
        PlaceTip(s);
        UpdateKey(s, hdr->styles);
        FrameSetMouseFlags(s->frame, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER, 0);
        FrameRegisterBroadcast(s->frame, FRAME_MSG_KEY_REMAP);
        for (unsigned msg : NOTIFICATIONS)
            FrameRegisterBroadcast(s->frame, msg);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (s) {
            ExeHeapFree(s);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (s)
            Click(s, hdr->styles, *(const FrameMsgMouse*)p1);
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        if (s && !(hdr->styles & SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON))
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_HOVER_HIGHLIGHT, s->skill && FrameIsMouseOver(s->frame));
        break;
    case FRAME_MSG_DRAG_END:
        // Told to the slot the drag began in. The accepted field holds a result here, while during
        // the drag it holds a pointer to the answer.
        if (s && ((const FrameMsgDrag*)p1)->code == MOUSE_OP_DRAG_SKILL &&
            ((const FrameMsgDrag*)p1)->accepted.value == (int)DROP_RESULT_REMOVED)
            CharCliSkillBarSetSlot(s->agent, s->hotKey, 0, 0);
        return 0;
    case FRAME_MSG_DRAG_OVER: {
        GmSkillDrag drag;
        const FrameMsgDrag& msg = *(const FrameMsgDrag*)p1;
        // The order matters: drag is uninitialized until ReadDrag succeeds, so Accepts may only
        // run after it.
        const bool accept = s && ReadDrag(msg, &drag) && Accepts(s, drag);
        if (s)
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT, accept);
        if (msg.accepted.word)
            *msg.accepted.word = accept ? DROP_EFFECT_ACCEPT : 0;
        return 0;
    }
    case FRAME_MSG_DRAG_HOVER:
        if (s && !(uintptr_t)p1)
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT, 0);
        break;
    case FRAME_MSG_DROP: {
        GmSkillDrag drag;
        if (s && ReadDrag(*(const FrameMsgDrag*)p1, &drag) && Accepts(s, drag)) {
            if (drag.hotKey == CHAR_SKILL_HOTKEYS) {
                Place(s, drag.skill);
            } else {
                SkillId held;
                uint32_t copy;
                CharCliSkillBarGet(s->agent, drag.hotKey, &held, &copy);
                // The bar may have changed while the skill was dragged, so the swap is made only
                // if the source hot key still holds it.
                if (held == drag.skill)
                    CharCliSkillBarSwap(s->agent, drag.hotKey, s->hotKey);
            }
        }
        // Also done for a drop that was refused, or the highlight would stay on.
        if (s)
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT, 0);
        return 0;
    }
    case FRAME_MSG_KEY_REMAP:
        if (s)
            UpdateKey(s, hdr->styles);
        break;
    case SKILL_SLOT_MSG_SET_AGENT:
        // The cache is read before Refresh, which shows what it finds there. Being set here and
        // not by a notification, the new agent's skills appear without a flash. The same agent
        // again changes nothing.
        if (s && s->agent != (AgentId)(uintptr_t)p1) {
            s->agent = (AgentId)(uintptr_t)p1;
            Send(s, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, s->agent);
            ReadSkill(s);
            Refresh(s, hdr->styles);
            UpdateKey(s, hdr->styles);
        }
        return 0;
    case SKILL_SLOT_MSG_SET_MODE:
        if (s) {
            const GmSkillBarMode& mode = *(const GmSkillBarMode*)p1;
            ASSERT(mode.edge < SKILL_BAR_MODE_EDGES && mode.type < SKILL_BAR_MODE_TYPES);
            if (mode.edge != s->mode.edge || mode.type != s->mode.type) {
                s->mode = mode;
                PlaceTip(s);
            }
        }
        return 0;
    default:
        // Catches the broadcasts registered at creation; they end here and are not passed to the
        // base procedure.
        if (s && hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            Notify(s, hdr->styles, hdr->msgId, p1);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
