// The HUD: the view's windows, made by name in their order, and the reasons
// each control is hidden for. The windows of modules not in the program yet
// keep their rows, named and without a procedure, and are not made.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "engine/frame/frmform.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/compass/compass.h"
#include "qm/ui/game/observe/observe.h"
#include "qm/ui/game/gmagentdialogue.h"
#include "qm/ui/game/gmagentstatus.h"
#include "qm/ui/game/gmdmgmonitor.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmeffect.h"
#include "qm/ui/game/gmlevelprogress.h"
#include "qm/ui/game/gmmissionprogress.h"
#include "qm/ui/game/gmmissionstatus.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmperf.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmskillmonitor.h"
#include "qm/ui/game/gmstartmenu.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewkeysint.h"
#include "qm/ui/game/gmweaponbar.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/trade/trade.h"
#include "qm/ui/controls/uictltip.h"

namespace {

// A row's condition is tested once, when GmViewHudCreate runs; a later change of the state behind
// it neither makes nor removes the window.
enum Condition : uint8_t {
    ALWAYS,
    OBSERVING,
    PLAYING,             // not observing
    PLAYING_WEAPON_BAR,  // not observing, and not on a game map of mission kind 5
    OUTPOST_DISTRICT,
    OPTION_PERF,
};

const unsigned NO_TITLE = 0;
const unsigned RELATION_FIRST_CHILD = 1, RELATION_NEXT_CHILD = 5;
// A value outside the depths used in the table, because 0 and negative numbers are possible layers
// and could not mark a row without one.
const int NO_DEPTH = 0x7fff;

// The agent message comes last and has a default, so only the rows that need the controlled agent
// name it.
struct HudRow {
    unsigned code;
    const wchar_t* name;
    Condition condition;
    FrameProc proc;  // null: the window's module is not in the program yet
    unsigned style;
    unsigned title;  // text id
    int depth;
    unsigned agentMsg = 0;  // sent with the controlled agent once made (0: none)
};

// In the order they are made.
const HudRow HUD[] = {
    {86, L"ObserveAuto", OBSERVING, GmObserveAutoProc, 0, 743, NO_DEPTH},
    {88, L"ObservedPartiesHud", OBSERVING, GmObservedPartiesHudProc, 0, 744, -3},
    {92, L"NpcDialogue1", PLAYING, GmAgentDialogueQueueProc, 0, 731, NO_DEPTH},
    {93, L"NpcDialogue2", PLAYING, GmAgentDialogueQueueProc, 0, 732, NO_DEPTH},
    {11, L"Bundle", PLAYING, nullptr, 0, 734, 2},
    {13, L"Compass", PLAYING, CompassProc, 0, 735, -1},
    {75, L"Effects", PLAYING, GmEffectProc, 0x1000, 737, -2, GM_EFFECT_MSG_SET_AGENT},
    {95, L"Hint", PLAYING, nullptr, 0, 741, NO_DEPTH},
    {79, L"LevelProgress", PLAYING, GmLevelProgressProc, 0, 739, NO_DEPTH},
    {84, L"MissionProgress", PLAYING, GmMissionProgressProc, 0, 742, NO_DEPTH},
    {101, L"SkillBar", PLAYING, GmSkillBarProc, 0xC000, 745, NO_DEPTH},
    {104, L"SkillWarmup", PLAYING, GmSkillWarmupProc, 0, 747, 1},
    {103, L"SkillUpkeep", PLAYING, GmEffectProc, 0x3000, 748, NO_DEPTH, GM_EFFECT_MSG_SET_AGENT},
    {108, L"StatEnergy", PLAYING, nullptr, 0x92000, 738, 1},
    {109, L"StatHealth", PLAYING, nullptr, 0xA2000, 740, 1},
    {112, L"BtnTrade", PLAYING, UiCtlTipBtnProc, 0x20000, 39368, NO_DEPTH},
    {113, L"WeaponBar", PLAYING_WEAPON_BAR, GmWeaponBarProc, 0, 752, NO_DEPTH},
    {94, L"Blurb", ALWAYS, nullptr, 0, 733, NO_DEPTH},
    {12, L"Chat", ALWAYS, GmChatProc, 0, 845, NO_DEPTH},
    {14, L"DamageMonitor", ALWAYS, GmDmgMonitorProc, 0, 51742, 1},
    {76, L"District", OUTPOST_DISTRICT, nullptr, 0x2000, 736, NO_DEPTH},
    {77, L"DnStat", ALWAYS, nullptr, 0, 57883, NO_DEPTH},
    {15, L"StClock", ALWAYS, nullptr, 0x800, 78872, 9},
    {85, L"MissionStatus", ALWAYS, GmMissionStatusProc, 0, 59866, 4},
    {96, L"NotifyText", ALWAYS, nullptr, 0, 51771, NO_DEPTH},
    {GMVIEW_CHILD_PERF, L"Perf", OPTION_PERF, GmPerfProc, 0, NO_TITLE, 8},
    {102, L"SkillMonitor", ALWAYS, GmSkillMonitorProc, 0, 746, 1},
    {110, L"StartMenuBar", ALWAYS, GmStartMenuProc, 0x20, 749, 7},
    {111, L"Target", ALWAYS, GmAgentSelectionProc, 0, 750, NO_DEPTH},
};

const unsigned CODE_SKILL_BAR = 101, CODE_TRADE = 112;
// Replaces the row's style instead of being added to it; it equals the row's 0xC000 with 0x2000
// set as well.
const unsigned SKILL_BAR_OUTPOST_STYLE = 0xE000;
const unsigned MISSION_KIND_NO_WEAPONS = 5;

// The customisable controls while playing and while observing, with their
// window preferences; those always shown whatever the preference says.
const unsigned PLAY_CODES[] = {11, 12, 13, 14, 15, 76, 77, 75, 79, 84, 85, 92, 93,
                               94, 95, 96, 101, 102, 103, 104, 110, 108, 109, 111, 112, 113};
// The three tables are read with one index: entry 1 is code 12 with preference 4, not forced to
// show, and entry 10 is code 85 with preference 15, forced to show. A control added or moved in
// one table must be added or moved in the others.
const unsigned PLAY_PREFS[] = {3, 4, 7, 8, 6, 10, 11, 12, 29, 14, 15, 0, 1, 2, 13, 17, 20, 21, 23, 24, 26, 28, 30, 31, 33, 34};
const uint8_t PLAY_SHOWN[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const unsigned OBSERVE_CODES[] = {12, 14, 85, 86, 88, 102, 104, 110, 111};
// The controls shared with the play tables have other preferences here, so their placement while
// observing is separate: code 12 uses 4 when playing and 5 when observing.
const unsigned OBSERVE_PREFS[] = {5, 9, 16, 18, 19, 22, 25, 27, 32};
const uint8_t OBSERVE_SHOWN[] = {0, 0, 0, 0, 0, 0, 0, 1, 0};
// This catches a table of the wrong length, but not entries in the wrong order.
static_assert(std::size(PLAY_CODES) == 26 && std::size(PLAY_PREFS) == 26 && std::size(PLAY_SHOWN) == 26);
static_assert(std::size(OBSERVE_CODES) == 9 && std::size(OBSERVE_PREFS) == 9 && std::size(OBSERVE_SHOWN) == 9);
const unsigned WINDOW_PREFS = 135;

bool Wanted(Condition condition) {
    const bool observing = MissionCliIsObserver();
    switch (condition) {
    case ALWAYS: return true;
    case OBSERVING: return observing;
    case PLAYING: return !observing;
    case PLAYING_WEAPON_BAR: return !observing;  // the mission's kind comes with its record
    // On an outpost the district must also be above 0, otherwise the window is not made.
    case OUTPOST_DISTRICT: return MissionCliGetMap() == MISSION_MAP_OUTPOST && MissionCliGetDistrict() > 0;
    case OPTION_PERF: return ParamGetFlag(PARAM_FLAG_PERF) != 0;
    }
    return false;
}

// The byte holds one bit for each reason to hide, and the control shows only when all are clear.
// Without a window nothing happens here, but the byte stays and is applied once the window is
// made.
void ShowByBits(FrameId view, unsigned code) {
    if (const FrameId child = FrameGetChild(view, code))
        FrameShow(child, IGmView().hidden[code] == 0);
}

}  // namespace

void GmViewHudCreate(FrameId view) {
    (void)MISSION_KIND_NO_WEAPONS;
    // Set before the loop, so that the button is already hidden when its row is made and
    // ShowByBits reads the byte.
    IGmView().hidden[CODE_TRADE] |= 1;  // the trade button waits for a trade
    CompassSetCameraProc(GmCamGetTargetOffset);
    for (const HudRow& row : HUD) {
        if (!row.proc || !Wanted(row.condition))
            continue;
        unsigned style = row.style;
        if (row.code == CODE_SKILL_BAR && MissionCliGetMap() == MISSION_MAP_OUTPOST)
            style = SKILL_BAR_OUTPOST_STYLE;
        const FrameId child = FrameCreate(view, style, row.code, row.proc, 0, row.name);
        // A window that could not be made is passed over and the remaining rows are still tried.
        if (!child)
            continue;
        if (row.title != NO_TITLE)
            FrameSetTitle(child, TextEncodeId(row.title));
        if (row.depth != NO_DEPTH)
            FrameSetDepthLayer(child, row.depth);
        // The agent id travels as the pointer value itself, not as the address of a variable.
        if (row.agentMsg)
            FrameSendMsg(child, row.agentMsg, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
        // The byte may already carry reasons set before this window existed, so a new window has
        // to take them over at once.
        ShowByBits(view, row.code);
    }
    // These follow the loop because the row windows they may build on, such as the trade button,
    // exist only then. They run while observing too, when the button's row is skipped.
    GmViewTradeButtonCreated(view);
    GmPartyWindowEnsure(view);
    GmViewStartMenuIconsCreate(view);
}

// Sets or clears one reason and leaves the others alone. With the byte at 3, showing for type 1
// clears the value 2 and leaves 1, so the control stays hidden until type 0 is shown as well.
void GmViewSetControlShown(FrameId view, unsigned controlCode, bool shown, unsigned showType) {
    ASSERT_TEXT(controlCode < CONTROL_DIRECTLY_MAPPED_TERM, "controlCode < CONTROL_DIRECTLY_MAPPED_TERM");
    // The type is used as a shift into a single byte, so there is room for no more than eight
    // types.
    ASSERT_TEXT(showType < SHOW_TYPES, "showType < SHOW_TYPES");
    uint8_t& bits = IGmView().hidden[controlCode];
    bits = shown ? bits & ~(1u << showType) : bits | 1u << showType;
    ShowByBits(view, controlCode);
}

// Applies one reason to a whole range of child codes. The two ranges differ at their ends: codes
// 10, 132 and 133 are hidden for a cinematic but not for the world map.
void GmViewSetHudShown(FrameId view, unsigned showType, bool shown) {
    unsigned first = 0, last = 0;
    switch (showType) {
    case GMVIEW_SHOW_CINEMATIC: first = 10, last = 133; break;
    case GMVIEW_SHOW_WORLD_MAP: first = 11, last = 131; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable '\"\"'");
    }
    // The range includes codes without a window; their bits are recorded all the same, so a window
    // made during a cinematic through GmViewHudCreate starts hidden.
    for (unsigned code = first; code <= last; ++code)
        GmViewSetControlShown(view, code, shown, showType);
    if (!MissionCliIsObserver())
        return;
    // Read after the loop, which may just have changed this byte.
    const bool partyShown = IGmView().hidden[GMVIEW_CHILD_PARTY_MAIN] == 0;
    // Several children can carry the spawned party code, so a lookup by code would not reach them
    // all; the siblings are walked and each follows the main party window's state.
    for (FrameId c = FrameGetRelated(view, RELATION_FIRST_CHILD, 0); c; c = FrameGetRelated(view, RELATION_NEXT_CHILD, c))
        if (FrameGetChildCode(c) == GMVIEW_CHILD_PARTY_SPAWNED)
            FrameShow(c, partyShown);
}

// Answers from the hidden byte alone, so a control that has no window is also reported as shown if
// its byte is 0.
bool GmViewIsControlShown(unsigned controlCode) {
    ASSERT_TEXT(controlCode < CONTROL_DIRECTLY_MAPPED_TERM, "controlCode < CONTROL_DIRECTLY_MAPPED_TERM");
    return IGmView().hidden[controlCode] == 0;
}

// The tables are chosen by whether the player is observing at the time of the call. The pointers
// lead to constant tables that the caller does not own.
void GmViewGetCustomizeInfo(FrameId view, GmViewCustomizeInfo* out) {
    ASSERT_TEXT(out, "create");
    const bool observing = MissionCliIsObserver();
    out->view = view;
    out->codeCount = observing ? (unsigned)std::size(OBSERVE_CODES) : (unsigned)std::size(PLAY_CODES);
    out->codes = observing ? OBSERVE_CODES : PLAY_CODES;
    out->defaultShown = observing ? OBSERVE_SHOWN : PLAY_SHOWN;
    out->windowPrefs = observing ? OBSERVE_PREFS : PLAY_PREFS;
    // The same in both modes and unrelated to the length of the tables, which is codeCount.
    out->prefCount = WINDOW_PREFS;
}

// The index is a position in the table in use, not a child code: index 1 is code 12 while playing
// and code 14 while observing.
void GmViewApplyCustomization(FrameId view, unsigned customizeIndex) {
    GmViewCustomizeInfo create;
    GmViewGetCustomizeInfo(view, &create);
    ASSERT_TEXT(customizeIndex < create.codeCount, "customizeIndex < create.codeCount");
    const unsigned code = create.codes[customizeIndex];
    const FrameId child = FrameGetChild(view, code);
    // Without a window neither the placement nor the customisation bit is applied, so this has to
    // run after the windows are made.
    if (!child)
        return;
    const unsigned pref = create.windowPrefs[customizeIndex];
    PrefWindow window;
    PrefGetWindow(pref, &window);
    FramePosition position;
    PrefWindowGetPlacement(window, &position);
    FrameSetPosition(child, position);
    // A control marked as always shown ignores the preference's visibility but still takes its
    // placement. Only the customisation bit changes, so a control hidden for a cinematic stays
    // hidden.
    GmViewSetControlShown(view, code, create.defaultShown[customizeIndex] || PrefWindowIsVisible(pref),
                          GMVIEW_SHOW_CUSTOMIZE);
}

void GmViewCustomizeAll(FrameId view) {
    GmViewCustomizeInfo create;
    GmViewGetCustomizeInfo(view, &create);
    // Both calls choose their table from the same observer state, so each index below this count
    // passes the assertion there.
    for (unsigned i = 0; i < create.codeCount; ++i)
        GmViewApplyCustomization(view, i);
}
