// The effects monitor: a panel of square icons for one agent, in target mode
// one per skill whose buffs are on it (and the counter and morale icons), in
// upkeep mode one per buff it maintains. The icons keep the sort groups'
// order, lie in rows or columns that grow away from the nearest screen
// corner, zoom in (the floater) when they appear or move, blink before a
// timed effect ends, and turn clicks into selections, reports and drops.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"

// Monitor styles.
const unsigned GM_EFFECT_STYLE_FILL = 0x1000;     // takes the whole size offered
const unsigned GM_EFFECT_STYLE_UPKEEP = 0x2000;   // the buffs the agent maintains
const unsigned GM_EFFECT_STYLE_COMPACT = 0x4000;  // the icons' small floater and number

// Messages to the monitor: the agent (p1), the icon size (p1: const float*).
const unsigned GM_EFFECT_MSG_SET_AGENT = 70;
const unsigned GM_EFFECT_MSG_SET_ICON_SIZE = 71;
// Messages to its icons: play the floater; the placement flags (p1); a
// skill icon's first buff (p1: const CharCliTargetBuff*).
const unsigned GM_EFFECT_ICON_MSG_FLOAT = 70;
const unsigned GM_EFFECT_ICON_MSG_PLACEMENT = 71;
const unsigned GM_EFFECT_ICON_MSG_ADD_BUFF = 72;
// What an icon tells the monitor.
const unsigned GM_EFFECT_NOTIFY_ACTIVATE = 6;
const unsigned GM_EFFECT_NOTIFY_REMOVE = 7;

// The icons' child codes.
const unsigned GM_EFFECT_CODE_MISSION = 1, GM_EFFECT_CODE_COUNTER = 2, GM_EFFECT_CODE_MORALE = 3;
const unsigned GM_EFFECT_SKILL_FIRST = 4, GM_EFFECT_SKILL_TERM = 0x1000004;
const unsigned GM_EFFECT_UPKEEP_FIRST = 0x1000004, GM_EFFECT_UPKEEP_TERM = 0x2000004;
const SkillId GM_EFFECT_SKILL_MISSION = 1912;  // its buff raises the mission effect icon
const float GM_EFFECT_ICON_SIZE = 52;

// The sort groups 0..13 in display order; 14 not (yet) assigned.
const unsigned GM_EFFECT_GROUP_NONE = 14;
// A code's group: a skill code's by its skill's type (none for a type
// without one); an upkeep code 3. Codes 0 and from GM_EFFECT_UPKEEP_TERM are
// not effects (asserted).
unsigned GmEffectGetSortGroup(unsigned code);
unsigned GmEffectGetSkillTypeGroup(uint32_t skillType);

// The grid of a monitor of w x h with icons of size s at most; lines may be
// 0 when not one icon fits across.
struct GmEffectGrid {
    float size;
    bool horizontal;  // the main axis is x
    unsigned perLine, lines;
};
GmEffectGrid GmEffectGetGrid(float width, float height, float iconSize);
// The size a monitor wants for n icons within the limit.
FrameVec2 GmEffectMeasure(float width, float height, float iconSize, unsigned icons);
// The placement flags of a monitor: bit 0 its centre in the right half of the
// root, bit 1 its centre in the lower half (y up), bit 2 taller than wide.
unsigned GmEffectGetPlacement(FrameVec2 centre, FrameVec2 rootSize, FrameVec2 size);
// Where the tip goes for placement flags: the owner's and the tip's anchors.
void GmEffectGetTipAnchors(unsigned placement, unsigned* owner, unsigned* tip);

// The blinking of a timed effect: it starts clamp(0.2 x, 2, 4) before the
// end and quickens toward it.
struct GmEffectTimer {
    float longest = 0, elapsed = 0, duration = 0, blinkAt = 0;
    bool running = false;
    bool dim = false;
    // A new time: false (nothing changes) unless it is longer than the time still running.
    bool Restart(float seconds);
    // After a tick: whether the image's opacity changed.
    bool Step(float seconds);
};

// A skill icon's instances {buff, source, value} in ascending value, a new
// one before the equal ones; the shown rank is the last value, less 100 from
// 100 up.
struct GmEffectInstance {
    uint32_t buffId;
    AgentId source;
    int32_t value;
};
void GmEffectInsertInstance(TArray<GmEffectInstance>* instances, const GmEffectInstance& instance);
int32_t GmEffectShownRank(const TArray<GmEffectInstance>& instances);

// The floater's tracks: keys of {delay after the previous key, curve, value};
// the first key's delay and curve are ignored. Curves: 1 linear, 2 cubic
// ease-in, 3 cube-root ease-out, any other a step.
struct GmFloaterKey {
    float time;
    uint32_t curve;
    float value;
};
struct GmFloaterPosKey {
    float time;
    uint32_t curve;
    float x, y;
};
class CGmFloaterTrack {
public:
    void Load(const GmFloaterKey keys[], unsigned count);  // at least one key (asserted)
    float Length() const;
    float Evaluate(float time) const;

private:
    TArray<GmFloaterKey> m_keys;  // times from the start
};
float GmFloaterCurve(uint32_t curve, float a, float b, float t);

// The floater: a skill's icon animated by its three tracks, which notifies
// its parent GM_EFFECT_NOTIFY_ACTIVATE at its end (create record copied).
struct GmFloaterCreate {
    SkillId skill;
    FrameRect image;
    FrameVec2 scale;
    const GmFloaterKey* opacity;
    unsigned opacityCount;
    const GmFloaterPosKey* position;
    unsigned positionCount;
    const GmFloaterKey* scaleKeys;
    unsigned scaleCount;
};
int GmEffectFloaterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

int GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The icons (create records: {agent, skill}; {agent, const CharCliSourceBuff*}).
struct GmEffectSkillCreate {
    AgentId agent;
    SkillId skill;
};
int GmEffectSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmEffectUpkeepProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The agent counter and morale icons (create record: the agent), there while
// the counter is not 0 and the morale not CHAR_MORALE_NEUTRAL.
int GmEffectCounterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmEffectMoraleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Their tips: the text id and whether the number and the agent's name go in.
struct GmEffectSpecialTip {
    unsigned text;
    bool withNumber;
    uint32_t number;
    bool withName;
};
GmEffectSpecialTip GmEffectGetSpecialTip(bool morale, bool controlled, uint32_t value);
// The mission effect icon (create record: the agent), there while the agent
// carries a buff of GM_EFFECT_SKILL_MISSION.
int GmEffectMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The current mission's state for it, from the record's type and world and
// the mission's progress bits: types 5 and 6 can be completed, complete with
// both bits; worlds 2, 4, 5 and 6 use medals, world 0 not. Another world of
// those types has no rule: false with a log line, and nothing completable.
struct GmEffectMissionState {
    bool canBeCompleted, usesMedals, isComplete;
};
bool GmEffectGetMissionState(uint32_t type, uint32_t world, unsigned progress, GmEffectMissionState* out);
// A mission of this flag counts the effect: it is not finished while the second counter runs.
const uint32_t GM_EFFECT_MISSION_FLAG_COUNTED = 0x10000000;
bool GmEffectMissionFinished(const GmEffectMissionState& state, uint32_t flags, uint32_t second);
// Its tip: the text and, for a counting mission, the first counter.
GmEffectSpecialTip GmEffectGetMissionTip(const GmEffectMissionState& state, uint32_t flags, uint32_t first,
                                         uint32_t second);
// The morale icon's number: the difference from neutral as a signed percentage, cut to 5 characters.
const unsigned GM_EFFECT_MORALE_CHARS = 6;
const wchar_t* GmEffectFormatMorale(int32_t morale, wchar_t out[GM_EFFECT_MORALE_CHARS]);
// The floater of an icon whose image is its skill icon child: plays unless
// one plays; style 0x1000 icons take the smaller zoom.
void GmEffectPlayFloater(FrameId icon, unsigned floaterCode, FrameId image, SkillId skill, int depth);
// An icon's floater ended: the image back, the floater gone.
void GmEffectEndFloater(FrameId icon, unsigned floaterCode, FrameId image);
// An icon takes its placement flags for its tip.
void GmEffectPlaceTip(FrameId icon, unsigned placement);
// The upkeep tip's coded text: the skill's name, the target's (text 704 for
// a target that is no character) and text 1114.
const wchar_t* GmUpkeepInfoText(SkillId skill, AgentId target, TArray<wchar_t>* buffer);
// The flag preference that switches the effect tips off.
const unsigned GM_EFFECT_PREF_NO_TIPS = 51;
