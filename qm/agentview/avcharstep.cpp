// A character's steps (the ground's effect under the focus character, the
// step and gear sounds, the footprint), the sounds its armour makes, the
// streaks of its weapon and the effect files of its skills, asked for ahead.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avfootprint.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avstreak.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/consteffect.h"
#include "qm/const/constskill.h"
#include "qm/mission/cli/missioncli.h"

namespace {

// Surfaces (the map's surface types, and the water's own).
const unsigned SURFACE_NONE = 0;
const unsigned SURFACE_TERRAIN = 4, SURFACE_PROP = 12;
const unsigned SURFACE_WATER = 32, SURFACE_DEEP_WATER = 36;
const unsigned MISSION_DRY_WADING = 677;  // its water sounds like its ground
// The surfaces the focus character kicks up, each with its effect file.
const unsigned KICKED_SURFACES[] = {4, 44, 24, 48};
// The loop in Footstep uses an index into this array as the row's file index too, so both must
// keep the same order; the assert compares only their lengths.
static_assert(std::size(KICKED_SURFACES) == AV_FILE_ROWS[AV_FILE_SURFACES].count);
const float KICK_LEAD = 0.06f;  // seconds of its velocity ahead of the character

const unsigned SLOT_ARMOUR_LEGS = 3, SLOT_ARMOUR_FEET = 2;
const unsigned SLOT_MAIN_HAND = 0;

// The part flags of armour and the sound bits they give.
struct SoundBit {
    uint32_t part, sound;
};
const SoundBit SOUND_BITS[] = {{0x1, 0x1},     {0x10, 0x20}, {0x8, 0x40},   {0x80, 0x80},
                               {0x400, 0x4},   {0x800, 0x2}, {0x100, 0x100}, {0x2000, 0x10}};
// Kept out of the table because it also suppresses SOUND_PLAIN: part 0x4000 alone gives 0x200, not
// 0x208.
const uint32_t PART_HEAVY = 0x4000, SOUND_HEAVY = 0x200;
const uint32_t SOUND_PLAIN = 8;

}  // namespace

// Several parts add up, and only a result with no bit at all becomes SOUND_PLAIN: 0x11 gives 0x21,
// 0x4001 gives 0x201 and 0 gives 8.
uint32_t AvCharSlotSoundFlags(uint32_t partFlags) {
    uint32_t sound = 0;
    for (const SoundBit& bit : SOUND_BITS)
        if (partFlags & bit.part)
            sound |= bit.sound;
    if (partFlags & PART_HEAVY)
        return sound | SOUND_HEAVY;
    return sound ? sound : SOUND_PLAIN;
}

// Only a player has flags for each slot. Any other character answers with its whole model's flags
// whatever the slot, and one with no composite or model ends up with SOUND_PLAIN.
uint32_t AvChar::GetSlotSoundFlags(unsigned slot) {
    uint32_t flags = 0;
    if (IsPlayer())
        flags = m_composite ? CompositeGetSlotFlags(m_composite, slot) : 0;
    else if (m_model)
        flags = ModelGetFlags(m_model);
    return AvCharSlotSoundFlags(flags);
}

// Foot 0 is the left and 1 the right. The surface found first drives both the kicked-up effect and
// the sound, so the order of the blocks below matters.
void AvChar::Footstep(unsigned foot) {
    ASSERT(foot <= 1);
    const bool focus = (m_viewFlags & AV_CHAR_FOCUS) != 0;
    unsigned surface;
    if ((m_viewFlags & AV_CHAR_IN_WATER) && MissionCliGetMission() != MISSION_DRY_WADING)
        surface = m_viewFlags & AV_CHAR_DEEP_WATER ? SURFACE_DEEP_WATER : SURFACE_WATER;
    else
        surface = MapQuerySurfaceType({m_position.x, m_position.y, m_plane});
    if (focus) {
        for (unsigned i = 0; i < std::size(KICKED_SURFACES); ++i) {
            if (KICKED_SURFACES[i] != surface)
                continue;
            // The pending record is completed with its point before it is submitted.
            IAgentView::PendingGhost* r =
                QueueGhost(AvFileId(AV_FILE_SURFACES, i), 0, 0, AV_GHOST_AT_POINT, AV_GHOST_FOCUS);
            r->point = {m_position.x + m_velocity.x * KICK_LEAD, m_position.y + m_velocity.y * KICK_LEAD, m_position.z};
            SubmitGhost(r);
        }
    }
    // Comes after the effect test on purpose: an unnamed surface on plane 0 sounds like 4 but
    // kicks nothing up.
    if (surface == SURFACE_NONE)
        surface = m_plane == 0 ? SURFACE_TERRAIN : SURFACE_PROP;

    // Without a visible primary profession the class supplies one if its flags say it is known;
    // otherwise 0 goes to the sound.
    unsigned profession = m_dataVisible.primary;
    if (!profession) {
        const CharCliClass& cls = CharCliClassGetData(m_classId);
        if (cls.flags & CHAR_CLASS_PROFESSION_KNOWN)
            profession = cls.profession;
    }
    // Surface types here are multiples of four, so the sound gets a dense index: 4 becomes 1, 12
    // becomes 3 and 36 becomes 9.
    AvSoundPlayFootstep(m_model, foot, profession, surface / 4, m_position, focus);
    AvSoundPlayGear(foot, GetSlotSoundFlags(SLOT_ARMOUR_LEGS) | GetSlotSoundFlags(SLOT_ARMOUR_FEET), m_position,
                    focus);

    // The foot's attach point is asked for only when the character has been rendered and has a
    // model. On failure the position is set again, whatever the query left in it.
    Coord3f at = m_position;
    const uint32_t key = foot ? AV_ATTACH_FOOT_RIGHT : AV_ATTACH_FOOT_LEFT;
    if (!m_renderCount || !m_model || !AvGetActionPoint(m_model, key, &at))
        at = m_position;
    // Kinds 0 and 1 are the left and right foot with the flag set, 2 and 3 the same feet without
    // it.
    const unsigned kind = m_viewFlags & AV_CHAR_SEX_ALT ? foot : 2 + foot;
    AvFootprintAdd({m_position.x, m_position.y, m_plane, 0}, at, m_dir, m_model ? ModelGetScale(m_model) : 1, kind);
}

// The mode composite goes before the ordinary one. An empty hand or no composite falls back to the
// character's own model, which can itself be null.
HModel AvChar::GetMainHandModel() {
    const HCompositePlayer composite = m_modeComposite ? m_modeComposite : m_composite;
    const HModel slot = composite ? CompositeGetSlotModel(composite, SLOT_MAIN_HAND) : nullptr;
    return slot ? slot : m_model;
}

void AvChar::StartStreak(unsigned streakClass, float seconds) {
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones.
    if (!(seconds > 0) || !(m_flags & AV_FLAG_ANIMATED))
        return;
    AvStreakCreate(streakClass, GetMainHandModel(), seconds, AV_STREAK_NO_HANDLE);
}

void AvChar::PreloadSkillEffects(uint32_t skill) {
    // The check must precede the table lookup, which uses the skill as its index.
    if (skill >= SKILLS) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused skill %u", m_agentId, skill);
        return;
    }
    static_assert(CONST_SKILL_EFFECT_NONE == CONST_EFFECTS);
    const ConstSkill& record = ConstSkillGetData(skill);
    // One place more than the record's own files, for the file of its effect.
    uint32_t files[CONST_SKILL_EFFECT_FILES + 1];
    unsigned count = 0;
    for (uint32_t file : record.effectFiles)
        files[count++] = file;
    files[count++] = AvEffectFile(record.effect);
    for (unsigned i = 0; i < count; ++i) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        // Entries that yield no content path are passed over, and the rest are still preloaded.
        if (AvContentPath(files[i], path))
            AvModelPreload(path);
    }
}
