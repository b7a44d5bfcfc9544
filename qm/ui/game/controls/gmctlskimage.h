// The skill icon control: a skill's icon in a frame whose cell tells the
// skill's type, with overlay children its owner switches on and off by
// message (the recharge clock, the adrenaline fill, the key label, the
// pending, active, toggled-off and disallowed states, highlights). The icon
// textures come from one reference-counted cache shared by every control.
// Game thread only.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/grmodel.h"
#include "qm/const/constskill.h"
#include "qm/ui/game/controls/gmctltexturecache.h"

// Control messages (p1 the parameter).
enum : unsigned {
    GM_CTL_SKILL_IMAGE_MSG_FLASH = 70,
    GM_CTL_SKILL_IMAGE_MSG_GET_ICON_MODEL = 71,      // p2: GmCtlSkillImageModel out
    GM_CTL_SKILL_IMAGE_MSG_SET_AGENT = 72,
    GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE = 73,      // {u32 current, u32 required} or null
    GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER = 74,  // float seconds, never null
    GM_CTL_SKILL_IMAGE_MSG_SET_TOGGLED_OFF = 75,
    GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED = 76,
    GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVATION = 77,      // {float remaining, float total} or null
    GM_CTL_SKILL_IMAGE_MSG_SET_DISALLOWED = 78,
    GM_CTL_SKILL_IMAGE_MSG_SET_MARK = 79,
    GM_CTL_SKILL_IMAGE_MSG_SET_KEY = 80,             // key slot 0..117, 117 none
    GM_CTL_SKILL_IMAGE_MSG_SET_HOVER_HIGHLIGHT = 81,
    GM_CTL_SKILL_IMAGE_MSG_SET_PENDING = 82,
    GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVE = 83,
    GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE = 84,        // {float remaining, float total} or null
    GM_CTL_SKILL_IMAGE_MSG_SET_DROP_HIGHLIGHT = 85,
    GM_CTL_SKILL_IMAGE_MSG_SET_READY_ENABLED = 86,
    GM_CTL_SKILL_IMAGE_MSG_SET_SKILL = 87,           // below SKILLS; 0 empty
};

const unsigned GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME = 0x1000;
const unsigned GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS = 0x2000;
const unsigned GM_CTL_SKILL_IMAGE_KEY_NONE = 117;

// The overlays' child codes.
enum : unsigned {
    GM_SKILL_OVERLAY_TOGGLED_OFF = 0,
    GM_SKILL_OVERLAY_ADRENALINE = 1,
    GM_SKILL_OVERLAY_FLASH = 2,
    GM_SKILL_OVERLAY_DISALLOWED = 4,
    GM_SKILL_OVERLAY_MARK = 5,
    GM_SKILL_OVERLAY_KEY = 6,
    GM_SKILL_OVERLAY_HOVER = 8,
    GM_SKILL_OVERLAY_PENDING = 9,
    GM_SKILL_OVERLAY_ACTIVE = 10,
    GM_SKILL_OVERLAY_READY = 11,
    GM_SKILL_OVERLAY_RECHARGE = 12,
    GM_SKILL_OVERLAY_BADGES = 13,
    GM_SKILL_OVERLAY_DROP = 14,
};

struct GmCtlSkillImageTime {
    float remaining;
    float total;
};
struct GmCtlSkillImageAdrenaline {
    uint32_t current;
    uint32_t required;
};
struct GmCtlSkillImageModel {
    HGrModel model;
    float texRect[4];
};

int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmCtlSkillImageEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The frame cell (0..11 of the atlas) and the type colour (0xAARRGGBB) of a
// skill drawn with the control's styles; skill 0 is the empty control.
unsigned GmCtlSkillImageFrameCell(SkillId skill, unsigned styles);
uint32_t GmCtlSkillImageTypeColour(SkillId skill, unsigned styles);
// The image of the key label for a key slot; GM_CTL_SKILL_IMAGE_KEY_NONE
// (or any slot without one) draws nothing.
const unsigned GM_SKILL_KEY_IMAGE_NONE = 22;
unsigned GmCtlSkillImageKeyImage(unsigned key);

// Which overlays show beside which: the veil hides the clock and the pending
// animation, the clock hides the pending animation; the adrenaline fill
// shows beside the clock. In and out: bit per overlay child code present.
struct GmCtlSkillOverlays {
    bool disallowed, recharge, pending, adrenaline, failed, readyEnabled;
};
struct GmCtlSkillOverlaysShown {
    bool recharge, pending, adrenaline, ready;
};
GmCtlSkillOverlaysShown GmCtlSkillImageOverlays(const GmCtlSkillOverlays& present);

// The requirement badges: the combo the skill sets up (0..5, 6 none), the
// combo it needs of its target (0..4, 6 none), the weapon it needs (0..8, 9
// none), and whether a requirement is not met. What they are judged by:
struct GmCtlSkillFacts {
    bool agent;       // the control has an agent
    bool controlled;  // ... and it is the controlled character
    bool observing;
    bool target;  // the effective selection target is a valid agent
    unsigned targetVisual, targetSecondary;
    uint32_t targetFlags;
    bool equipmentKnown;      // the client keeps the agent's equipment (the player's)
    unsigned weaponItemType;  // of the item in its first equipment slot; ITEM_TYPES (46) none
};
const unsigned GM_SKILL_COMBO_NONE = 6, GM_SKILL_WEAPON_NONE = 9;
struct GmCtlSkillRequirements {
    unsigned provided, comboLink, weaponType;
    bool failed;
};
// record null: no skill. Without warnOnFailed (the control's style 0x2000)
// the combo link stays as found, no weapon is named and nothing fails; with
// it only what is not met is named. An agent whose equipment the client does
// not keep meets every weapon requirement.
GmCtlSkillRequirements GmCtlSkillImageRequirements(const ConstSkill* record, const GmCtlSkillFacts& facts,
                                                   bool warnOnFailed);
int GmCtlSkillBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The adrenaline fill's decay: once a timer is set it blinks through its
// last 4 s (or the whole timer when shorter), faster as it runs out, and
// hides at its end until a new timer comes. Step answers whether the fill's
// look changed.
struct GmSkillAdrenalineDecay {
    float timer = INFINITY;  // seconds left; infinity: no decay
    float nextBlink = 0;
    bool hidden = false;
    void Start(float seconds);
    bool Step(float seconds);
};

// The cache of icon textures: made at the first reference, destroyed at the
// last; the game UI root holds one while it lives.
void SkillImageCacheAddRef();
void SkillImageCacheRelease();
void SkillImageCacheTrim();  // toward 100 textures
void SkillImagePreloadIcons(unsigned count, const uint32_t fileIds[]);
CGmCtlTextureCache* SkillImageCache();  // null while none
unsigned SkillImageCacheCount();         // the textures held; 0 without a cache
