// The game view's key commands: the order in which a key is offered (the
// game master's keys, the free camera, the walk controller, then the
// table), the table of what each command does, the keys held for as long
// as they are down, and their registration. A command whose window or
// module is not in the program yet keeps its row and logs that it did
// nothing.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimove.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmstartmenu.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewinputint.h"
#include "qm/ui/game/gmviewkeysint.h"
#include "qm/ui/game/gmwalk.h"

namespace {

const unsigned MOD_CTRL = 0x2, MOD_SHIFT = 0x4;
const unsigned KEY_FLAGS = FRAME_KEY_ANY_MODIFIERS;
const unsigned KEY_WORLD_MAP = 140;
const unsigned CHILD_CHAT = 12, CHILD_WEAPON_BAR = 113, START_MENU_BAR_CHILD = 110;
const unsigned PREF_FLAG_HIGHLIGHT_A = 89, PREF_FLAG_HIGHLIGHT_B = 90;
const unsigned MISSION_KIND_NO_INVENTORY_KEYS = 5;
// The targeting filters come in variants: the GAME one for MISSION_MAP_GAME, the OBSERVING one for
// an observer on that map, and the plain one for other maps.
const uint32_t FILTER_FOES_GAME = 0x2008, FILTER_FOES = 0x2000001;
const uint32_t FILTER_ALLIES_GAME = 0xA000093, FILTER_ALLIES_OBSERVING = 0x8000093, FILTER_ALLIES = 160;
const uint32_t FILTER_ITEMS = 0x1000600;
const uint32_t HIGHLIGHT_B_GAME = 0x2008, HIGHLIGHT_B = 0x2000001;
const uint32_t HIGHLIGHT_A_GAME = 0xA000693, HIGHLIGHT_A_OBSERVING = 0x8000693, HIGHLIGHT_A = 0x6A0;
const unsigned MSG_TEMPLATES_CLOSE = 0x100001b4, MSG_TEMPLATES_OPEN_SKILLS = 0x100001b6,
               MSG_TEMPLATES_OPEN_MANAGE = 0x100001b7, MSG_TEMPLATES_OPEN_EQUIP = 0x100001b8;
const unsigned MSG_HERO_COMMANDER_TOGGLE = 0x10000199;

bool OnGameMap() {
    return MissionCliGetMap() == MISSION_MAP_GAME;
}
bool Shift(unsigned modifiers) {
    return (modifiers & MOD_SHIFT) != 0;
}
uint32_t FoeFilter() {
    return OnGameMap() ? FILTER_FOES_GAME : FILTER_FOES;
}
// A reference to the view's shared flags, so SetFlag writes through it and the input code sees the
// change at its next GmViewGetFlags.
uint32_t& Flags() {
    return IGmView().flags;
}
// A mission number out of range gives kind 0, which differs from MISSION_KIND_NO_INVENTORY_KEYS,
// so the inventory keys stay usable then.
unsigned MissionKind() {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : 0;
}

void NotHere(unsigned key, const char what[]) {
    LogPrintf(LOG_INFO, "GmView: key command %u: %s is not in the program", key, what);
}

// A message to a HUD window; a window not made logs.
void ToChild(FrameId view, unsigned key, unsigned code, unsigned msg, uintptr_t param) {
    // The parameter travels in the message's pointer argument: for most commands it is a plain
    // number, for the chat's message 75 the address of a name.
    if (const FrameId child = FrameGetChild(view, code))
        FrameSendMsg(child, msg, (void*)param, nullptr);
    else
        LogPrintf(LOG_INFO, "GmView: key command %u: no window %u", key, code);
}

// The mask is built from zero out of both flags each time, so a cleared flag takes its bits away.
// Both flags on the game map while playing give 0x2008 | 0xA000693 = 0xA00269B; neither gives 0.
void ApplyHighlights() {
    const uint32_t flags = Flags();
    uint32_t mask = 0;
    if (flags & GMVIEW_FLAG_HIGHLIGHT_B)
        mask = OnGameMap() ? HIGHLIGHT_B_GAME : HIGHLIGHT_B;
    if (flags & GMVIEW_FLAG_HIGHLIGHT_A)
        mask |= !OnGameMap() ? HIGHLIGHT_A : MissionCliIsObserver() ? HIGHLIGHT_A_OBSERVING : HIGHLIGHT_A_GAME;
    AvSetHighlightFilterA(mask);
}

// Changes the flag alone; a highlight flag shows in the world only after ApplyHighlights.
void SetFlag(uint32_t flag, bool on) {
    Flags() = on ? Flags() | flag : Flags() & ~flag;
}

// The commands held down, and what they set while held (up gives the
// preferences back).
void Held(unsigned key, bool down) {
    // Key down and key up both come here, and key up comes with any key, so an unknown one must
    // return quietly. The cases that return skip ApplyHighlights because they leave the highlight
    // flags alone.
    switch (key) {
    // The held key inverts the preference: with it off, down lights the agents; with it on, down
    // turns them dark. The value is worked out from the preference and not from the flag, so a
    // repeated key down changes nothing and key up restores it.
    case 137: SetFlag(GMVIEW_FLAG_HIGHLIGHT_A, down != (PrefGetFlag(PREF_FLAG_HIGHLIGHT_A) != 0)); break;
    case 148: SetFlag(GMVIEW_FLAG_HIGHLIGHT_B, down != (PrefGetFlag(PREF_FLAG_HIGHLIGHT_B) != 0)); break;
    case 304:
        // Unlike 137 and 148, this key forces both highlights on while held, whatever the
        // preferences say.
        SetFlag(GMVIEW_FLAG_HIGHLIGHT_A, down || PrefGetFlag(PREF_FLAG_HIGHLIGHT_A));
        SetFlag(GMVIEW_FLAG_HIGHLIGHT_B, down || PrefGetFlag(PREF_FLAG_HIGHLIGHT_B));
        break;
    case 144: GmCamSetReverse(down); return;
    case 176: GmCamSetUserHold(down); return;
    case 208: SetFlag(GMVIEW_FLAG_SUPPRESS, down); return;
    default: return;
    }
    ApplyHighlights();
}

void Toggle(FrameId view, unsigned dialog) {
    GmViewToggleDialog(view, dialog, 0);
}

// The templates dialogs: closed when open, else opened for the kind.
void Templates(FrameId view, unsigned key) {
    // Keys 209 to 213 become indexes 2 to 6. The same index finds the dialog, names it in the
    // close message and picks the open message.
    const unsigned index = key - 209 + 2;
    // Equipment templates are a PvP character's.
    if ((key == 209 || key == 212) && !CharCliControlledIsPvp()) {
        LogPrintf(LOG_INFO, "GmView: key %u: equipment templates are for PvP characters", key);
        return;
    }
    if (DialogGetFrame(view, GmViewTemplateDialog(index))) {
        uint32_t close[1] = {index};
        FrameBroadcast(MSG_TEMPLATES_CLOSE, close, sizeof(close));
        return;
    }
    const uint32_t agent = CharCliAgentGetControlled();
    // The first word is 0 and the second the controlled agent. The manage message differs: its
    // first word is 2 and only that word is sent, as the smaller size says.
    uint32_t open[2] = {0, agent};
    switch (index) {
    case 3: FrameBroadcast(MSG_TEMPLATES_OPEN_SKILLS, open, sizeof(open)); break;
    case 4:
        open[0] = 2;
        FrameBroadcast(MSG_TEMPLATES_OPEN_MANAGE, open, sizeof(uint32_t));
        break;
    default: FrameBroadcast(MSG_TEMPLATES_OPEN_EQUIP, open, sizeof(open)); break;  // 6
    }
}

void HeroCommander(unsigned key, unsigned slot) {
    const GmContext* context = GmContextGet();
    if (!context || slot >= GM_HERO_COMMANDER_SLOTS) {
        NotHere(key, "the game UI context");
        return;
    }
    // The list is searched by its slot field, not indexed, so a commander need not stand at its
    // slot's position. A slot without a commander does nothing and logs nothing.
    for (const GmHeroCommander& c : context->heroCommanders) {
        if (c.slot == slot) {
            uint32_t hero[1] = {c.hero};
            FrameBroadcast(MSG_HERO_COMMANDER_TOGGLE, hero, sizeof(hero));
            return;
        }
    }
}

// 300: the next foe when the target is one; else the automatic target
// made the target; else the nearest foe.
void NextFoe() {
    // Making the automatic target the target does not step past it: the first press takes it, and
    // the next press, finding a foe as target, moves on to the following one.
    const uint32_t filter = FoeFilter();
    if (AvTestFilter(AvSelectGetTarget(), filter))
        AvTargetNext(filter);
    else if (const AgentId secondary = AvSelectGetSecondary(); AvTestFilter(secondary, filter))
        AvSelectSetTarget(secondary);
    else
        AvTargetNearest(filter);
}

// The table: each command's action. Ranges pass their index from the first.
bool Command(FrameId view, unsigned key, unsigned modifiers) {
    // False means only that the key has no row. A command that found nothing to do, or only
    // logged, still answers true, so the view counts the key as taken.
    const bool shift = Shift(modifiers);
    const uint32_t foes = FoeFilter();
    if (key >= 129 && key <= 132) {
        ToChild(view, key, CHILD_WEAPON_BAR, 70, key - 129);
    } else if (key >= 150 && key <= 157) {
        // Two key ranges make one run of party slots: 150 to 157 are slots 0 to 7, and 198 to 201
        // below are slots 8 to 11.
        GmViewSelectPartySlot(key - 150);
    } else if (key >= 164 && key <= 171) {
        if (const AgentId agent = CharCliAgentGetControlled())
            GmSkillUseHotkey(agent, key - 164);
    } else if (key >= 178 && key <= 181) {
        // With the inventory already open, or on a mission of kind 5, the key is taken and does
        // nothing.
        if (DialogGetFrame(view, DLG_INVENTORY) || MissionKind() == MISSION_KIND_NO_INVENTORY_KEYS)
            return true;
        // The window has to exist before it can be told which part to show, so message 72 with
        // index 0 to 3 goes to the frame that opening returned, and is left out if there is none.
        if (const FrameId inventory = GmViewOpenDialog(view, DLG_INVENTORY, true, 0))
            FrameSendMsg(inventory, 72, (void*)(uintptr_t)(key - 178), nullptr);
    } else if (key >= 198 && key <= 201) {
        GmViewSelectPartySlot(key - 198 + 8);
    } else if (key >= 209 && key <= 213) {
        Templates(view, key);
    } else if ((key >= 214 && key <= 217) || key == 219 || (key >= 258 && key <= 261)) {
        GmViewHeroKey(view, key);
    } else if (key >= 220 && key <= 222) {
        // Keys 220 to 222 are commander slots 0 to 2, and 294 to 297 below go on with slots 3 to
        // 6.
        HeroCommander(key, key - 220);
    } else if (key >= 294 && key <= 297) {
        HeroCommander(key, key - 294 + 3);
    } else if (key == 223 || (key >= 224 && key <= 226) || (key >= 254 && key <= 257)) {
        NotHere(key, "the pets' records");
    } else if ((key >= 229 && key <= 252) || (key >= 262 && key <= 293)) {
        // The two ranges join into indexes 0 to 55, eight hot keys to an owner. Key 270 gives 270
        // - 262 + 24 = 32, which is owner 4, hot key 0; key 293 gives 55, owner 6, hot key 7.
        const unsigned index = key < 262 ? key - 229 : key - 262 + 24;
        GmViewUseHeroSkill(index / 8, index % 8);
    } else {
        switch (key) {
        // Flags 0 mean no click, so GmViewSelect treats the key like a double click and may call
        // the target to the party. Command 204 does the same with the basic kinds only.
        case 128: GmViewSelect(AvSelectGetEffective(), false, 0); break;
        case 133: GmViewCloseAllDialogs(view); break;
        case 134: ToChild(view, key, CHILD_WEAPON_BAR, 71, shift ? 0 : 1); break;
        case 136:
            // Without Ctrl the chat gets two messages in this order, 74 and then 71. With Ctrl it
            // gets the name of the selected character's player, and nothing is sent when the
            // selection is no character or has no character data.
            if (!(modifiers & MOD_CTRL)) {
                ToChild(view, key, CHILD_CHAT, 74, 0);
                ToChild(view, key, CHILD_CHAT, 71, 0);
            } else if (const AgentId agent = AvSelectGetEffective();
                       AvGetType(agent) == AV_TYPE_CHAR && AvCharHasCharData(agent)) {
                ToChild(view, key, CHILD_CHAT, 75, (uintptr_t)CharCliPlayerGetListName2(CharCliAgentGetPlayer(agent)));
            }
            break;
        case 137: case 144: case 148: case 176: case 208: case 304: Held(key, true); break;
        case 138: Toggle(view, DLG_ATTRIBUTES); break;
        case 139: Toggle(view, DLG_INVENTORY); break;
        case 142: Toggle(view, DLG_QUEST); break;
        case 143: Toggle(view, DLG_DECK_BUILDER); break;
        case 147: AvTargetNearest(foes); break;
        // Shift reverses the direction, so 149 with Shift does what 158 does without it. The item
        // keys 196 and 197 and the party keys 202 and 203 are paired in the same way.
        case 149: shift ? AvTargetPrevious(foes) : AvTargetNext(foes); break;
        case 158: shift ? AvTargetNext(foes) : AvTargetPrevious(foes); break;
        case 159: {
            PartyCliEntry entry;
            if (PartyCliFindAgentParty(PARTY_OWN, 0, &entry)) {
                // A player's entry names a player and other entries an agent, so the player is
                // first turned into its agent. The broadcast then has the selection reported as a
                // click's would be, without an action.
                const AgentId agent = entry.state == PARTY_ENTRY_PLAYER ? CharCliPlayerGetAgent(entry.player) : entry.agent;
                UiMsgGameSelect select = {UiMsgGameSelect::FLAG_NO_INTERACT, agent};
                FrameBroadcast(UI_MSG_GAME_SELECT, &select, sizeof(select));
            }
            break;
        }
        case 160:
            // The target is set directly and not by a selection request, so this command does not
            // go through OnSelectRequest and its report to the server.
            if (const AgentId controlled = CharCliAgentGetControlled(); AvValidate(controlled))
                AvSelectSetTarget(controlled);
            break;
        case 161: {
            const FrameId chat = FrameGetChild(view, CHILD_CHAT);
            if (!chat) {
                NotHere(key, "the chat window");
                break;
            }
            // The chat is asked by message 72 which state it is in, and the answer chooses the
            // message: 73 for nonzero, 70 for zero.
            ToChild(view, key, CHILD_CHAT, FrameAsk<int>(chat, 72) ? 73 : 70, 0);
            break;
        }
        case 175:
            NotHere(key, "the controlled character's cancel request");
            CharCliRequestStopAction();
            GmWalkSuspend();
            GmViewHeroKey(view, key);
            break;
        case 182: Toggle(view, DLG_MAP_WINDOW); break;
        case 184: Toggle(view, DLG_INV_AGGREGATE); break;
        case 185: Toggle(view, DLG_FRIENDS); break;
        case 186: Toggle(view, DLG_GUILD); break;
        case 189: Toggle(view, DLG_SCORE_CHART); break;
        case 188:
            AvTargetNearest(!OnGameMap() ? FILTER_ALLIES : MissionCliIsObserver() ? FILTER_ALLIES_OBSERVING : FILTER_ALLIES_GAME);
            break;
        case 190: NotHere(key, "the chat's whisper partners"); break;
        case 191:
            if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
                Toggle(view, DLG_PARTY_SEARCH);
            else
                NotHere(key, "the party window");
            break;
        case 194:
            if (MissionCliIsObserver())
                NotHere(key, "the leave-observer confirmation");
            else
                Toggle(view, DLG_OBSERVE_SELECT);
            break;
        case 195: AvTargetNearest(FILTER_ITEMS); break;
        case 196: shift ? AvTargetPrevious(FILTER_ITEMS) : AvTargetNext(FILTER_ITEMS); break;
        case 197: shift ? AvTargetNext(FILTER_ITEMS) : AvTargetPrevious(FILTER_ITEMS); break;
        case 202: GmViewCyclePartySelection(!shift); break;
        case 203: GmViewCyclePartySelection(shift); break;
        case 204: GmViewSelect(AvSelectGetEffective(), true, 0); break;
        case 205: NotHere(key, "the bundle's drop request"); break;
        case 206: GmCamZoom(1); break;
        case 207: GmCamZoom(-1); break;
        case 218:
            if (MissionCliGetMap() == MISSION_MAP_OUTPOST && CharCliControlledIsPvp())
                Toggle(view, DLG_PVP_ITEM_CREATE);
            else
                LogPrintf(LOG_INFO, "GmView: key 218: PvP items are made by PvP characters in outposts");
            break;
        case 227: AvSelectSetTarget(0); break;
        case 228: Toggle(view, DLG_HELP_GUIDE); break;
        case 253: Toggle(view, DLG_PARTY_MINIONS); break;
        case 300: NextFoe(); break;
        case 301: {
            // Without a target the automatic one is made the target first, so the camera and the
            // selection agree on the agent. With neither, the camera is given 0.
            AgentId target = AvSelectGetTarget();
            if (!target && (target = AvSelectGetSecondary()))
                AvSelectSetTarget(target);
            GmCamToggleFocus(target);
            break;
        }
        case 302:
            // One press does one thing: with a target it clears the selection, and only a press
            // without a target closes the dialogs.
            if (AvSelectGetTarget())
                AvSelectClear();
            else
                GmViewCloseAllDialogs(view);
            break;
        case 303: NotHere(key, "the start menu"); break;
        case 305: AvTargetScreenRight(foes); break;
        case 306: AvTargetScreenLeft(foes); break;
        default: return false;
        }
    }
    return true;
}

// The view's keys while playing, and always.
const unsigned PLAYING_KEYS[] = {175, 204, 129, 130, 131, 132, 178, 179, 180, 181, 205, 134, 143, 138, 139,
                                 194, 253, 142, 202, 203, 184, 301, 164, 165, 166, 167, 168, 169, 170, 171};
// These are registered for observers too, while PLAYING_KEYS are left out for them. A new row in
// Command needs its key in one of the two lists or in the ranges below; a row alone registers
// nothing.
const unsigned ALWAYS_KEYS[] = {128, 176, 206, 207, 133, 140, 185, 186, 228, 194, 191, 189, 182, 302, 303,
                                209, 210, 211, 212, 213, 144, 208, 218, 136, 190, 161, 137, 148, 304, 150,
                                151, 152, 153, 154, 155, 156, 157, 198, 199, 200, 201, 147, 188, 195, 149,
                                227, 158, 196, 197, 159, 160, 300, 305, 306, 214, 215, 216, 217, 258, 259,
                                260, 261, 219, 220, 221, 222, 294, 295, 296, 297, 223, 224, 225, 226, 254,
                                255, 256, 257};
// Both ends are inclusive: 24 and 32 keys, 56 together, for seven owners of eight skills. The gap
// from 253 to 261 belongs to other commands. The index arithmetic in Command relies on the same
// limits.
const unsigned HERO_SKILLS_FIRST = 229, HERO_SKILLS_LAST = 252, HERO_SKILLS2_FIRST = 262, HERO_SKILLS2_LAST = 293;

}  // namespace

// Works from the view's current flags only; a changed highlight preference has to be put into the
// flags before this call can show it.
void GmViewApplyHighlights() {
    ApplyHighlights();
}

// The first taker ends the offer, so the order decides which command wins when several know a key.
// True means the view took the key, even where it was only swallowed.
bool GmViewOnKeyDown(FrameId view, const FrameMsgKey& k) {
    const unsigned key = k.key;
    if (GmViewIsGameMaster() && GmViewOnGmKey(view, key, k.modifiers))
        return true;
    // Read once and used twice: a key the free camera does not want goes on to the table, but it
    // is not offered to the walk controller.
    const bool freeCamera = GmCamGetModeFlag(CAM_MODE_FREE) != 0;
    if (freeCamera) {
        bool handled = false;
        GmCamFreeKeyDown(key, &handled);
        if (handled)
            return true;
    }
    // A cinematic swallows the remaining keys by answering true; the game master's keys and the
    // free camera's have had their turn before it.
    if (AvIsCinematic())
        return true;
    // Must stand before the test of the full map below, or the key that opened the map could not
    // close it again.
    if (key == KEY_WORLD_MAP) {
        GmViewToggleWorldMap(view);
        return true;
    }
    if (Flags() & GMVIEW_FLAG_WORLD_MAP_FULL)
        return true;
    if (!MissionCliIsObserver() && !freeCamera) {
        bool handled = false;
        GmWalkKeyDown(key, &handled);
        // Walking by key closes the vendor dialogs just as a click in the world does.
        if (handled) {
            GmViewOpenDialog(view, DLG_VENDOR, false, 0);
            GmViewOpenDialog(view, DLG_VENDOR_NPC_INTERACT, false, 0);
            return true;
        }
    }
    return Command(view, key, k.modifiers);
}

// Key up has no test for a cinematic or the full map, unlike key down. A key held when one of them
// begins is thus still released, and its flag does not stay set.
void GmViewOnKeyUp(FrameId view, const FrameMsgKey& k) {
    if (GmViewOnGmKeyUp(view, k.key))
        return;
    Held(k.key, false);
    bool handled = false;
    // Neither answer ends the method: the camera and, unless observing, the walk controller are
    // both told of the release.
    GmCamFreeKeyUp(k.key, &handled);
    if (!MissionCliIsObserver())
        GmWalkKeyUp(k.key, &handled);
}

// Whether the client observes, is game master or has the free camera is read at the time of the
// call, so a change in one of them takes effect on the keys only with another call.
void GmViewRegisterKeys(FrameId view) {
    if (!MissionCliIsObserver()) {
        for (unsigned key : PLAYING_KEYS)
            FrameRegisterKey(view, key, KEY_FLAGS);
        for (unsigned key = HERO_SKILLS_FIRST; key <= HERO_SKILLS_LAST; ++key)
            FrameRegisterKey(view, key, KEY_FLAGS);
        for (unsigned key = HERO_SKILLS2_FIRST; key <= HERO_SKILLS2_LAST; ++key)
            FrameRegisterKey(view, key, KEY_FLAGS);
        GmWalkRegisterKeys(view);
    }
    for (unsigned key : ALWAYS_KEYS)
        FrameRegisterKey(view, key, KEY_FLAGS);
    if (GmViewIsGameMaster())
        GmViewRegisterGmKeys(view);
    if (GmCamGetModeFlag(CAM_MODE_FREE))
        GmCamFreeRegisterKeys(view);
}

bool GmViewStartMenuChosen(FrameId view, const FrameMsgNotify& n) {
    // Answers false for other children and other notifications, so the caller can offer them
    // elsewhere.
    if (n.childId != START_MENU_BAR_CHILD || n.notifyId != GM_START_MENU_NOTIFY_CHOSEN)
        return false;
    GmViewStartMenuCarryOut(view, (unsigned)n.notifyParam);
    return true;
}

void GmViewStartMenuCarryOut(FrameId view, unsigned item) {
    // Menu choices and clicks on the HUD's icons both end here. The range is tested first, so an
    // item number from a notification is known to be valid before it is used to look anything up.
    if (item >= START_MENU_ITEMS || !GmStartMenuIsItemEnabled(item))
        return;
    LogPrintf(LOG_INFO, "GmView: start menu item %u chosen", item);
    // Modifiers 0 choose the plain form of a command: an item whose command also has a Shift or
    // Ctrl form runs the one without, whatever keys are down.
    Command(view, GmStartMenuGetItemKeyCommand(item), 0);
}
