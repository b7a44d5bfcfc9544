// The character view: the agent view of a player, hero, henchman, monster or
// other character (view type AV_TYPE_CHAR). It builds the character's model
// from its composite, keeps the copy of the character's data that it shows,
// draws a small health bar over wounded and targeted characters, colours and
// names the character for selection and labels, answers picks and filters,
// and plays the character's actions in step with its animation. Views are
// made and removed through the interface (AvCharCreate, AvCharRemove); one
// anonymous view of agent 0 lives from AvInit to AvDestroy for the actions
// and effects of no particular character. Game thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/sound/sndmain.h"
#include "qm/agentview/avaction.h"
#include "qm/agentview/avcharanim.h"
#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avchardata.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/avshadow.h"
#include "qm/agentview/aveffect.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avview.h"
#include "qm/composite/composite.h"

struct AvGhost;
struct ConstSkill;

// View flags of a character (AvChar::m_viewFlags).
const uint32_t AV_CHAR_COMBAT = 0x1;
const uint32_t AV_CHAR_MARKER = 0x2;         // the NPC marker shows
const uint32_t AV_CHAR_OWN = 0x4;            // the player's own character
const uint32_t AV_CHAR_DEAD = 0x8;
const uint32_t AV_CHAR_EMOTE_EFFECT = 0x40;  // a profession emote effect is linked
const uint32_t AV_CHAR_DANCER = 0x80;        // a dancer ghost dances beside it
const uint32_t AV_CHAR_SEX_ALT = 0x200;      // appearance slot 6 of its class decodes to 1
const uint32_t AV_CHAR_GLOW_SET = 0x400;
const uint32_t AV_CHAR_GLOW_ON = 0x800;
const uint32_t AV_CHAR_TEAM_OFF = 0x1000;    // the team colour is not shown
const uint32_t AV_CHAR_HIT_FLASH = 0x2000;
const uint32_t AV_CHAR_IN_WATER = 0x4000;
const uint32_t AV_CHAR_DEEP_WATER = 0x8000;  // more than 24 units under the surface
const uint32_t AV_CHAR_PENDING_DEATH = 0x10000;
const uint32_t AV_CHAR_ALERTS = 0x20000;     // counts for alerts
const uint32_t AV_CHAR_STATUS_POSE = 0x40000;
const uint32_t AV_CHAR_RESTART = 0x100000;
const uint32_t AV_CHAR_CHANGED = 0x200000;
const uint32_t AV_CHAR_FOCUS = 0x400000;     // the focus character

// Animation flags (AvChar::m_animFlags).
const uint32_t AV_ANIM_CAST = 0x1;
const uint32_t AV_ANIM_EMOTE = 0x2;
const uint32_t AV_ANIM_LOOPS = 0x4;
const uint32_t AV_ANIM_MOVING = 0x8;
const uint32_t AV_ANIM_LYING = 0x10;
const uint32_t AV_ANIM_ATTACK_STANCE = 0x20;
const uint32_t AV_ANIM_END_PENDING = 0x40;
const uint32_t AV_ANIM_FOOTSTEPS = 0x80;
const uint32_t AV_ANIM_DEFERRED_ATTACK = 0x100;
const uint32_t AV_ANIM_DEFERRED_CAST = 0x200;
const uint32_t AV_ANIM_HELD = 0x400;  // the head of the action queue waits for a trigger

// Animations (rows of the character animation table, CHAR_ANIMATIONS of them).
const unsigned AV_ROW_NONE = CHAR_ANIMATIONS;
enum : unsigned {
    AV_ROW_IDLE_A = 0,  // status bit 0x4000
    AV_ROW_IDLE_B = 1,  // status bit 0x2000
    AV_ROW_IDLE = 2,
    AV_ROW_COMBAT_IDLE = 3,
    AV_ROW_FIDGET_A = 4,
    AV_ROW_FIDGET_B = 5,
    AV_ROW_FIDGET = 6,
    AV_ROW_COMBAT_FIDGET = 7,
    AV_ROW_IDLE_A_ON = 8,
    AV_ROW_IDLE_A_OFF = 9,
    AV_ROW_IDLE_B_ON = 10,
    AV_ROW_IDLE_B_OFF = 11,
    AV_ROW_EXPLICIT = 12,
    AV_ROW_EXPLICIT_LOOP = 13,
    AV_ROW_POSE_ON = 14,
    AV_ROW_MODE_CHANGE = 15,
    AV_ROW_POSE_OFF = 16,
    AV_ROW_MOVE_FIRST = 17,
    AV_ROW_MOVE_LAST = 30,
    AV_ROW_TURN_POS = 31,
    AV_ROW_TURN_NEG = 32,
    AV_ROW_PICK_UP = 33,
    AV_ROW_STAND_UP = 34,
    AV_ROW_WIND_UP = 35,
    AV_ROW_CAST_START = 36,       // on oneself
    AV_ROW_CAST_START_AT = 37,    // at another
    AV_ROW_CAST_START_ALT = 38,   // of a skill with flag 0x100
    AV_ROW_CAST_START_ALT_B = 39, // the same, of another type than 22
    AV_ROW_CAST_LAST = 40,
    AV_ROW_ATTACK_FIRST = 41,
    AV_ROW_ATTACK_NEXT = 42,
    AV_ROW_ATTACK_VARIANT = 43,
    AV_ROW_ATTACK_LAST = 44,  // keeps to the stance
    AV_ROW_SKILL_ATTACK = 45,
    AV_ROW_CAST_ALT = 46,
    AV_ROW_CAST_ALT_B = 47,
    AV_ROW_CAST_LONG = 48,
    AV_ROW_CAST_LONG_AT = 49,
    AV_ROW_CAST = 50,
    AV_ROW_CAST_AT = 51,
    AV_ROW_CAST_QUICK = 52,
    AV_ROW_HIT = 53,
    AV_ROW_HIT_ALT = 54,  // status bit 0x4000
    AV_ROW_LIE_DOWN = 55,
    AV_ROW_GOING_DOWN = 56,
    AV_ROW_LYING = 57,
    AV_ROW_GETTING_UP = 58,
    AV_ROW_SCRIPT = 59,
    AV_ROW_SCRIPT_LOOP = 60,
    AV_ROW_DEAD = 61,
    AV_ROW_DYING = 62,
};
// A row's priority and flag words; an unknown row is an assertion.
unsigned AvCharRowPriority(unsigned row);

// Trigger types of a character view.
enum : int {
    AV_TRIGGER_COMBAT_TIMEOUT = 1,
    AV_TRIGGER_RELEASE_LINK = 2,
    AV_TRIGGER_ANIMATION_END = 3,
    AV_TRIGGER_DEFERRED_ATTACK = 4,
    AV_TRIGGER_DEFERRED_CAST = 5,
    AV_TRIGGER_HIT = 6,
    AV_TRIGGER_FOLLOW_THROUGH = 7,
    AV_TRIGGER_STRIKE = 8,
    AV_TRIGGER_FIDGET = 9,
    AV_TRIGGER_FOOTSTEP = 10,
    AV_TRIGGER_HIT_FLASH_END = 13,
    AV_TRIGGER_ARRIVAL = 14,
    AV_TRIGGER_PICK_UP = 16,
    AV_TRIGGER_SWING = 18,
    AV_TRIGGER_GET_UP = 19,
    AV_TRIGGER_CLOSE_LINKS = 21,
    AV_TRIGGER_TYPES = 22,
};
// What a trigger type sets in the animation flags, and whether a flush fires
// (else drops) a pending trigger of the type.
uint32_t AvCharTriggerFlags(int type);
bool AvCharTriggerFiresOnFlush(int type);

// Model visibility ids of character effects.
const unsigned AV_VISID_STATUS = 3;
const unsigned AV_VISID_HIT_FLASH = 8;
const unsigned AV_VISID_GLOW = 10;
const unsigned AV_GLOW_TEXTURE_SLOT = 5;  // the texture rectangle of the glow colour

// Weapon kinds (the first byte of an item's data) and stances.
enum : unsigned {
    AV_WEAPON_AXE = 2,
    AV_WEAPON_BOW = 5,
    AV_WEAPON_STAFF = 6,
    AV_WEAPON_DAGGERS = 15,
    AV_WEAPON_WAND = 22,
    AV_WEAPON_OFF_HAND = 24,
    AV_WEAPON_SCEPTRE = 26,
    AV_WEAPON_HAMMER = 27,
    AV_WEAPON_SPEAR = 28,
    AV_WEAPON_SWORD = 32,
    AV_WEAPON_SCYTHE = 35,
    AV_WEAPON_FOCUS = 36,
    AV_WEAPON_LANCE = 42,
    AV_WEAPON_NONE = 46,
};
const unsigned AV_STANCES = 12;
// The stance and weapon sound class of a pair of weapon kinds; the item
// modifiers 598 and 587 of the main-hand item where its kind reads them.
struct AvCharStance {
    unsigned stance;
    unsigned soundClass;
};
AvCharStance AvCharStanceFor(unsigned mainKind, unsigned offKind, uint32_t mod598, uint32_t mod587);

// Scales of a character's composite the model system takes; outside the open
// range a scale is refused for 1 with a log line.
const float AV_CHAR_SCALE_MIN = 0.05f, AV_CHAR_SCALE_MAX = 20.0f;
float AvCharCheckScale(AgentId agent, float scale);

// The health bar: 4 quads in the plane x = 0, 27 units along y and 3 along z.
const unsigned AV_BAR_VERTICES = 16, AV_BAR_INDICES = 24;
const uint32_t AV_BAR_FVF = 769;  // a position and two coordinate pairs
struct AvBarVertex {
    float x, y, z;
    float u1, v1, u2, v2;
};
static_assert(sizeof(AvBarVertex) == 28);
// The bar's vertices for the shown health fraction (0..1) and style (0 plain,
// 1 highlighted).
void AvCharBuildBar(float health, unsigned style, AvBarVertex out[AV_BAR_VERTICES]);
// A change of health of this much (or to exactly 0) rebuilds the bar.
const float AV_BAR_STEP = 0.005f;

class AvChar : public AgentView {
public:
    AvChar(AgentId agent, uint32_t classId, unsigned relation, uint32_t playerId);
    ~AvChar() override;

    // The base class's operations.
    void GetSelectStyle(bool strong, AvSelectStyle* style) override;
    void GetLabels(AvLabel* primary, AvLabel* secondary) override;
    void Update(float seconds) override;
    void Detach() override;
    bool IntersectRay(Coord3f origin, Coord3f direction, float* distance) override;
    bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models) override;
    bool TestFilter(uint32_t filter, float* weight) override;
    void OnTrigger(const IAgentView::CTrigger* trigger) override;

    // Appearance, modes and weapons (avcharequip.cpp).
    void RebuildComposite();
    void RefreshAppearance();
    void SetMode(uint32_t mode);
    void ResetMode();
    void SetWeapons(uint32_t mainItem, uint32_t offItem);
    void EquipItem(unsigned slot, uint32_t item);
    void UnequipSlot(unsigned slot) { EquipItem(slot, 0); }
    void ApplyWeaponForm();
    void ApplySheathed();
    void CreateDoll(HModel* model, HCompositePlayer* composite);

    // Looks (avcharlook.cpp).
    uint32_t GetColor(bool text);
    const wchar_t* GetName();
    void ApplyTeamColors();
    void SetEmblemFlag(bool on);
    void SetGlow(unsigned glow);
    void RefreshAlertMembership();
    void RecolorBar();

    // State the character client sets.
    // Zero (or a value that is not a number) is refused for 1 with a log line.
    void SetAttackSpeed(float interval, float modifier);
    // Milliseconds from the servers: 0 at once.
    void SetFade(float target, unsigned milliseconds);
    void SetFocus(bool on);

    // The action queue (avaction.cpp): one creator per code.
    IAgentView::ActionChar* QueueAction(uint32_t code);
    void ActionStrike() { QueueBindSource(AV_CHAR_ACTION_STRIKE); }
    void ActionFollowThrough() { QueueBindSource(AV_CHAR_ACTION_FOLLOW_THROUGH); }
    void ActionStrikeAlt() { QueueBindSource(AV_CHAR_ACTION_STRIKE_ALT); }
    void ActionFollowThroughAlt() { QueueBindSource(AV_CHAR_ACTION_FOLLOW_THROUGH_ALT); }
    void ActionRelease() { QueueBindSource(AV_CHAR_ACTION_RELEASE); }
    void ActionInterrupt() { QueueAction(AV_CHAR_ACTION_INTERRUPT); }
    void ActionInterruptCast() { QueueAction(AV_CHAR_ACTION_INTERRUPT_CAST); }
    void ActionCancel() { QueueAction(AV_CHAR_ACTION_CANCEL); }
    void ActionApplyAppearance();
    void ActionAttack(AgentId target, uint32_t variant) { QueueAttack(AV_CHAR_ACTION_ATTACK, target, variant); }
    void ActionSkillAttack(AgentId target, uint32_t skill) { QueueAttack(AV_CHAR_ACTION_SKILL_ATTACK, target, skill); }
    void ActionEmote(uint32_t sequence, uint32_t variant, uint32_t flags);
    void ActionClassGesture(uint32_t value, uint32_t tier);
    void ActionRankedSequence(uint32_t sequence, uint32_t rank);
    void ActionTieredSequence(uint32_t sequence, uint32_t tier);
    void ActionEquip(unsigned slot, uint32_t item);
    void ActionUnequip(unsigned slot);
    void ActionPickUp(uint32_t value);
    void ActionCast(AgentId target, uint32_t skill);
    // Seconds and durations come from the servers: one that is negative or not
    // finite is refused with a log line.
    bool ActionSetCastTime(float seconds);
    bool ActionReleaseAt(const AgentPoint& point, float duration, uint32_t effect, uint32_t key);
    void ActionAwaitArrival(uint32_t key, uint32_t value);

    void UpdateActions();
    void ProcessActions();
    void FlushActions();
    void ReleaseAction(IAgentView::ActionChar* action);
    void SidelineAction(IAgentView::ActionChar* action, bool leaveSequence);
    void HoldOnTrigger(IAgentView::ActionChar* action, int type);
    // The held actions of a firing trigger of type 6, 7, 8 or 14 are released.
    void ReleaseHeld(const IAgentView::CTrigger* trigger);
    // Fires the pending triggers of the catch-up and the flush.
    void FireTriggers(bool flushing);
    void DropAllTriggers();

    // Animation state (avcharplay.cpp).
    void PlayAnimation(unsigned row, uint32_t seqId, int seqIndex, float wanted);
    void PlayRow(unsigned row);
    void PlayRowTimed(unsigned row, float seconds);
    void PlaySequence(uint32_t seqId, int seqIndex, float wanted);
    unsigned ChooseMovement();
    unsigned ChooseIdle();
    unsigned ChooseRest();
    void PlayIdle();
    void PlayScriptSequence(uint32_t sequence, bool loop, unsigned variant);
    void StopScriptSequence();
    void EnterCombat();
    void LeaveCombat();
    IAgentView::CTrigger* AddTrigger(float delay, int type, int32_t value, uint32_t packed);
    IAgentView::CTrigger* FindTrigger(int type, bool unfiredOnly);
    void RemoveTriggers(int type);
    void DropTriggers(int type);
    // After becoming idle, and after each fidget: the next one is timed.
    void StartFidgetTimer();
    void Fidget();
    // A row's sequence ended (its animation-end trigger fired).
    void OnAnimationEnd(unsigned row);
    void ReplaySequence();
    unsigned Priority() const;  // the current row's, 0 for none
    bool IsDead() const { return (m_viewFlags & AV_CHAR_DEAD) != 0; }
    bool IsPlayer() const { return m_playerId != 0; }
    bool IsFocus() const { return (m_viewFlags & AV_CHAR_FOCUS) != 0; }
    const IAgentView::CCharData& Shown() const { return m_dataVisible; }
    IAgentView::CCharData* Data() { return m_data; }

    // The row's sequence in the stance through the animation set of the model
    // in use (the mode's while a mode is set); none without a set.
    void LookupAnimation(unsigned row, uint32_t* seqId, int* seqIndex);
    void AcquireAnimSet(bool mode);
    void ReleaseAnimSet(bool mode);
    CharAnimSet* AnimSet() const { return m_modeModel ? m_modeAnimSet : m_animSet; }

    // Attacks and casts (avcharattack.cpp). A timed attack plays the row so
    // that the sequence's hit event lands at its share of the wanted length,
    // after a wind-up when the blow comes later than the sequence's own;
    // the played length and the hit time come back.
    float PlayTimedAttack(unsigned row, uint32_t seqId, int seqIndex, bool nextAttack, float wanted,
                          unsigned streakClass, uint32_t effectArg, float* hitTime, IAgentView::ActionChar* action);
    void PlayAttack(IAgentView::ActionChar* action);
    void PlaySkillAttack(IAgentView::ActionChar* action);
    void PlayCast(IAgentView::ActionChar* action);
    // A release at a point (code 11) at its hit: the missile flies from the
    // hand to the point, heard for a bow's long flight, and the arrivals of
    // its key wait for the landing.
    void LaunchProjectile(const IAgentView::ActionChar* action);
    // The deferred attack (type 4) or cast (type 5) of a firing trigger.
    void PlayDeferred(const IAgentView::CTrigger* trigger);
    // The servers' attack interval, 1 s when they gave none.
    float AttackInterval();
    // A skill starts: it becomes the current skill, its effects show.
    const ConstSkill& BeginSkill(uint32_t skill);
    bool FindSkillSequence(const ConstSkill& skill, uint32_t* seqId, int* seqIndex);
    // The effect record's file (the alternate art's where the region shows it)
    // as a ghost on the character; none for no record.
    void ShowEffectRecord(unsigned effect, AgentId source);
    // Seconds into the sequence of its event (+infinity none); its length (1 none).
    float EventTime(int seqIndex, uint32_t event) const;
    float NaturalLength(int seqIndex) const;

    // Emotes, gestures and lying down (avcharemote.cpp).
    void PlayEmote(IAgentView::ActionChar* action);
    void PlayClassGesture(IAgentView::ActionChar* action);
    void PlayLieDown(float seconds);
    void GetUp(float seconds);
    void StartStatusPose();

    // Effects (avchareffect.cpp): one creator per code, each changing the
    // data record at once where its code does; they are shown when applied.
    IAgentView::EffectChar* QueueEffect(uint32_t code);
    void EffectAura(uint32_t aura, bool on);
    void EffectPulse();
    void EffectDamage(AgentId source, float amount, uint32_t skill, uint32_t flags);
    void EffectTag(uint32_t tag);
    void EffectGainText(uint32_t number);
    void EffectFloatText(uint32_t kind, uint32_t number);
    void EffectLevel(uint32_t level);
    void EffectImpact(AgentId source, uint32_t variant);
    void EffectAllegiance(unsigned relation);
    void EffectSpawn(AgentId source, uint32_t effect);
    void EffectGround(const AgentPoint& point, uint32_t value, uint32_t effect, uint32_t timeByte, uint32_t colorByte);
    void EffectHealthChange(AgentId source, unsigned row, float change, uint32_t skill, uint32_t flags);
    void EffectStatRate(unsigned row, float fractionA, float rateA);
    void EffectNumber(uint32_t a, int32_t value);
    void EffectStatMax(unsigned row, uint32_t maximum);
    void EffectStatValue(unsigned row, float rateB);
    void EffectEnergy(float change);
    void EffectStatus(uint32_t status, bool now);
    void EffectLieDown(float seconds);
    void ApplyEffect(IAgentView::EffectChar* effect);
    void ApplyUnboundEffects();
    void ApplyBoundEffects(IAgentView::ActionChar* action);
    // The queue up to and including the bound effect, then what is unbound.
    void ApplyThrough(IAgentView::EffectChar* bound);
    void ApplyAllEffects();
    void ReleaseEffects();
    unsigned CountEffects() const;

    // Damage and impacts (avchardamage.cpp).
    void ApplyDamage(const IAgentView::EffectChar* effect);
    void ApplyHealthChange(const IAgentView::EffectChar* effect);
    void ApplyImpact(const IAgentView::EffectChar* effect);
    // This character's blow or missile lands on the target.
    void PlayImpact(AgentId target, uint32_t flags, uint32_t projectile);
    void ShowHealthChange(AgentId source, float change, float applied, uint32_t skill, uint32_t flags);
    void StartHitFlash();
    void StrikeImpact(const IAgentView::CTrigger* trigger);
    void PlayImpactAgain(AgentId target);

    // Status, death and resurrection (avchardeath.cpp).
    void ApplyStatus(uint32_t status);
    void ShowDeath();
    void ShowResurrection();

    // Water (avcharworld.cpp): in it, and how deep; the focus character's
    // splash and wake as it enters, the wake moving or resting with it.
    void UpdateWater();
    void EnterWater();
    void SteerWake(bool moving);
    // The shadow and the visited grid (avcharworld.cpp): whether the shadow
    // animated the model itself this frame; its fade (0: full at once).
    bool UpdateShadow(float seconds, float step);
    void FadeShadow(float seconds);
    void ReleaseShadow();
    void MarkVisited();

    // Link objects (avcharlink.cpp). A link of a group's file (file 0: the
    // group's own), not on a dead character; its models hang at the group's
    // attach point and take the model file's scale factor, else the scale.
    void LinkEffectFile(unsigned group, unsigned file, uint32_t key, float scale, uint32_t flags);
    // The open links of the group and key go: at once where their models play
    // nothing more, else once they have played out (a trigger of type 21).
    void RemoveLink(unsigned group, uint32_t key);
    // The links of the groups of the mask (bit n: group n) go at once, or as
    // RemoveLink.
    void RemoveLinks(uint32_t groupMask, bool atOnce);
    void FinishClosingLinks(unsigned group, uint32_t key);
    // The marker of the id over the character (an id of the servers' past the
    // markers is refused with a log line), and none.
    void ShowNpcMarker(unsigned marker);
    void HideNpcMarker();

    // Ghosts (avcharghost.cpp). A request at the character's position, with
    // the ghost flags of the caller; the caller may set its other fields
    // before it is submitted, and then made at once or once its file is in.
    [[nodiscard]] IAgentView::PendingGhost* QueueGhost(unsigned fileId, uint32_t sequence, float time, uint32_t kind,
                                                       uint32_t ghostFlags);
    void SubmitGhost(IAgentView::PendingGhost* record);
    // A ghost of the file on the character, bound to the source.
    void ShowEffectFile(unsigned fileId, AgentId source);
    // The impact effect of the kind (0..2) where the source's blow meets the
    // character; another kind from the servers is refused with a log line.
    void ShowImpact(AgentId source, unsigned kind);
    // A ghost of one of the views' own effect files on the character (the
    // focus character's made with the model flag that marks it).
    void ShowFileGhost(unsigned fileId);
    // The ghost of a ranked (code 7) or tiered (code 8) sequence's step.
    void PlayRankedEffect(const IAgentView::ActionChar* action);
    void QueueInterruptGhost();
    // The dancer beside the character goes.
    void DropGhosts();

    // Voice and lip sync (avcharvoice.cpp). A voice plays at the character
    // unless its last one still plays; with AV_VOICE_LIP_SYNC in the flags it
    // moves the mouth too. The other flags are the sound's.
    void Speak(const wchar_t fileName[], uint32_t flags);
    void PlayLipSync(HSound sound);
    void StopLipSync();
    void UpdateLipSync();
    // A sound that follows the character while it plays; the view keeps its
    // own handle until the sound ends, or stops it with a short fade as the
    // view goes.
    void AttachSound(HSound sound);
    void UpdateAttachedSounds();
    void ReleaseSounds();

    // Steps, weapons and skills (avcharstep.cpp). A foot strike (0 left, 1
    // right): its ground's effect, sounds and footprint.
    void Footstep(unsigned foot);
    uint32_t GetSlotSoundFlags(unsigned slot);
    // The model the main hand's weapon shows on: the slot's own, else the
    // view's.
    HModel GetMainHandModel();
    void StartStreak(unsigned streakClass, float seconds);
    // A skill's effect files are asked for ahead of their use (an id of the
    // servers past the skills is refused with a log line).
    void PreloadSkillEffects(uint32_t skill);

    // Dropped items (avitem.cpp): the items the character drops show;
    // whether a pick-up is queued or plays, its end still to come.
    void StartDrops();
    bool IsPickingUp() const;

    // Fields in the order of their parts.
    AvActionQueue m_actionQueue;
    AvActionQueue m_actionSidelineQueue;
    unsigned m_animation = AV_ROW_NONE;
    float m_playbackScale = 1;
    CharAnimSet* m_animSet = nullptr;
    CharAnimSet* m_modeAnimSet = nullptr;
    float m_attackInterval = 0, m_attackModifier = 1;
    uint32_t m_classId;
    uint32_t m_mode = 0;
    HCompositePlayer m_composite = nullptr;
    HModel m_compositeModel = nullptr;
    HCompositePlayer m_modeComposite = nullptr;
    HModel m_modeModel = nullptr;
    IAgentView::CCharData* m_data = nullptr;
    IAgentView::CCharData m_dataVisible;
    AvEffectQueue m_effectQueue;
    float m_fade = 1, m_fadeRate = 0, m_fadeTarget = 1;
    uint32_t m_animFlags = 0;
    uint32_t m_viewFlags = 0;
    HGrDynaset m_barGeometry = nullptr;
    HGrModel m_barModel = nullptr, m_pointerModel = nullptr;
    float m_barHealth = 1;
    unsigned m_barStyle = 0;
    uint32_t m_playerId;
    float m_naturalLength = 1;
    uint32_t m_seqId = SEQ_NONE;
    int m_seqIndex = -1;
    AvTriggerList m_triggerList;
    uint8_t m_tag = 0;
    uint8_t m_relation;
    uint8_t m_weaponSound = 0;
    uint8_t m_streakClass = 0;
    uint16_t m_skillId = 0;
    uint8_t m_stance = 0;
    uint8_t m_mainKind = AV_WEAPON_NONE, m_offKind = AV_WEAPON_NONE;
    uint32_t m_mainItem = 0, m_offItem = 0;
    HShadow m_shadow = nullptr;
    LIST_DECLARE(IAgentView::LinkObject, link) m_linkObjects;
    HSound m_voice = nullptr;
    HSound m_lipSyncSound = nullptr;
    TArray<HSound> m_attachedSounds;

private:
    // Queued with its parameters in order; new effects bind to no action.
    IAgentView::ActionChar* QueueParams(uint32_t code, std::initializer_list<uint32_t> params);
    void QueueBindSource(uint32_t code);
    void QueueAttack(uint32_t code, AgentId target, uint32_t value);
    bool HoldHead();
    void DoAction(IAgentView::ActionChar* action);
    void RebuildBar();
    void DrawBar(TArray<HGrModel>* models);
    void PutSlot(unsigned slot, uint32_t item);
    static void ReleaseComposite(HCompositePlayer* composite, HModel* model);
};

// The character animation table's rows as the animation sets read them.
void AvCharInstallAnimations();
// The character module: its start and end with the agent views' world.
void AvCharModuleInit();
void AvCharModuleDestroy();
// While the module closes, views go without playing out what they hold.
bool AvCharModuleClosing();
// The view of agent 0.
AvChar* AvCharGetAnonymous();
// The module-wide phase of the manual target's pointer (radians).
void AvCharPointerAdvance(float seconds);
float AvCharPointerPhase();
// The view of a character, or null.
AvChar* AvCharFind(AgentId agent);

// The sequence that moves the mouth with a voice.
const uint32_t AV_SEQ_SPEECH = 0x339ec012;
