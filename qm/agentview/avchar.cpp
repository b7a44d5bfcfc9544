// The character view's life: creation, destruction and the frame's update,
// and the character module that the agent views start and end.
#include "qm/agentview/avchar.h"

#include <cmath>
#include <numbers>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avitem.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const float POINTER_HALF = 4;  // the pointer quad's half size
const float PHASE_RATE = 8;    // radians per second
const unsigned BAR_SORT = 10;
const uint32_t BAR_MATERIAL_FLAGS = GR_MATERIAL_NO_DEPTH_WRITES | GR_MATERIAL_DISABLE_CULLING;

// What all character views share. The views use the material and clone the pointer model, so both
// have to be made before the first view and closed after the last.
struct Module {
    HGrMaterial material = nullptr;      // s_material
    HGrModel pointer = nullptr;          // s_modelPointer
    HGrGeoset pointerGeoset = nullptr;
    AvChar* anonymous = nullptr;
    float phase = 0;
    // Set while AvCharModuleDestroy removes the views, so that Detach does not play out their
    // queues.
    bool closing = false;
};
Module s_module;

// The caller owns the returned texture handle and must close it, as CreateMaterial does.
HGrTexture BarTexture(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return GrTextureCreateFromFile(path, 0);
}

// Blended by its alpha and tinted by the model's colour (the character's);
// a second layer of the same atlas by the second coordinate pair shades it
// by the style.
HGrMaterial CreateMaterial(unsigned layers, unsigned fileId) {
    // The arrays are filled for two layers, and with one layer the second entries go unused. Two
    // layers need geometry with two sets of texture coordinates; the pointer has one set and so
    // asks for one layer. The caller closes the returned material.
    HGrTexture texture = BarTexture(fileId);
    const HGrTexture textures[2] = {texture, texture};
    const int ops[2] = {GR_TEXOP_BLEND_ALPHA, GR_TEXOP_MODULATE};
    const uint32_t clamp = GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V;
    const uint32_t flags[2] = {GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT |
                                   clamp,
                               clamp};
    const int sets[2] = {0, 1};
    HGrMaterial material = GrMaterialCreate(layers, textures, ops, flags, sets, nullptr, BAR_MATERIAL_FLAGS, BAR_SORT);
    HandleClose(HandleToRec(texture));
    return material;
}

void CreatePointer() {
    struct Vertex {
        float x, y, z, u, v;
    };
    // A square of 8 by 8 in the plane x = 0, centred on the origin, with u growing along y and v
    // along z.
    const Vertex vertices[4] = {{0, -POINTER_HALF, -POINTER_HALF, 0, 0},
                                {0, POINTER_HALF, -POINTER_HALF, 1, 0},
                                {0, -POINTER_HALF, POINTER_HALF, 0, 1},
                                {0, POINTER_HALF, POINTER_HALF, 1, 1}};
    // Two triangles that share the edge between corners 1 and 2 and wind the same way.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    s_module.pointerGeoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORDS(1), vertices, 6, indices, 0);
    HGrMaterial material = CreateMaterial(1, AvFileId(AV_FILE_POINTER));
    const HGrGeometry geometry = GrGeometry(s_module.pointerGeoset);
    s_module.pointer = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    // The local handle is given up once the model is made. The geoset stays in s_module and is
    // closed with the module.
    GrMaterialClose(material);
}

}  // namespace

// ---------------------------------------------------------------------------
// The module.

void AvCharModuleInit() {
    ASSERT_TEXT(!s_module.material, "!s_material");
    s_module.material = CreateMaterial(2, AvFileId(AV_FILE_BAR));
    CreatePointer();
    s_module.phase = 0;
    s_module.closing = false;
    AvActionClearCastTimeOverride();
    AvCharInstallAnimations();
    // Made last, because the constructor asserts the material and clones the pointer model. Agent
    // 0 makes it stop before it looks up character data.
    s_module.anonymous = new AvChar(0, 0, CHAR_RELATION_ALLY, 0);
}

void AvCharModuleDestroy() {
    ASSERT(s_module.material && s_module.pointer);
    // The character views go with the module, before the records they hold
    // (their data, actions and pools) do, without playing out their queues.
    // Every one of them: filters would pass over the dead and the untargetable.
    s_module.closing = true;
    // The ids are collected first because removing a view changes what the manager holds. Each is
    // then looked up again, so one that has gone in the meantime is skipped.
    TArray<AgentId> agents;
    ManagerCollectType(AV_TYPE_CHAR, &agents);
    for (unsigned i = agents.Count(); i-- > 0;)
        if (AgentView* view = ManagerFindChar(agents[i]))
            ManagerRemove(view);
    // Like the other views, this one releases actions and closes its clone of the pointer, so it
    // goes before the shared resources and the pools.
    delete s_module.anonymous;
    s_module.anonymous = nullptr;
    GrMaterialClose(s_module.material);
    GrModelClose(s_module.pointer);
    GrGeosetClose(s_module.pointerGeoset);
    // Clears the handles and the closing mark together, so AvCharModuleInit passes its assertion
    // when the module starts again.
    s_module = Module();
    AvEffectDestroyAll();
    AvActionDestroyAll();
    CharDataDestroyAll();
    AvCharLinksDestroy();
    AvCharGhostsDestroy();
}

bool AvCharModuleClosing() {
    return s_module.closing;
}

AvChar* AvCharGetAnonymous() {
    return s_module.anonymous;
}

// Null both when the manager has no view for the agent and when the view is of another kind, so
// callers need a single test.
AvChar* AvCharFind(AgentId agent) {
    // Every character view is one, but for kinds of the tests' own.
    return dynamic_cast<AvChar*>(ManagerFindChar(agent));
}

void AvCharPointerAdvance(float seconds) {
    const float tau = 2 * std::numbers::pi_v<float>;
    // Wrapping at a full turn keeps the phase small and the float precise. From 6.0, a step of 0.1
    // seconds adds 0.8 and gives 6.8, which wraps to about 0.52.
    s_module.phase = std::fmod(s_module.phase + seconds * PHASE_RATE, tau);
}

float AvCharPointerPhase() {
    return s_module.phase;
}

// ---------------------------------------------------------------------------
// Life.

AvChar::AvChar(AgentId agent, uint32_t classId, unsigned relation, uint32_t playerId)
    : AgentView(agent, AV_TYPE_CHAR), m_classId(classId), m_playerId(playerId), m_relation((uint8_t)relation) {
    ASSERT_TEXT(s_module.material, "s_material");
    m_barGeometry = GrDynasetCreate(AV_BAR_FVF, 0);
    RebuildBar();
    const HGrGeometry geometry = GrGeometry(m_barGeometry);
    m_barModel = GrModelCreate(1, &geometry, &s_module.material, nullptr, nullptr);
    m_pointerModel = GrModelClone(s_module.pointer);
    // The anonymous view ends here with a bar and a pointer but no character data, which is why
    // the destructor tests m_data.
    if (!agent)
        return;

    // A player id of 0 does not make the view the player's own, even if the mission client also
    // reports 0.
    if (playerId && playerId == MissionCliGetPlayerId())
        m_viewFlags |= AV_CHAR_OWN;
    RebuildComposite();
    const CharCliClass& cls = CharCliClassGetData(classId);
    if (CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, cls.appearance) == 1)
        m_viewFlags |= AV_CHAR_SEX_ALT;
    m_data = CharDataGet(agent);
    ASSERT(m_data);
    // Filled in before the copy below, so that the record and the visible state start with the
    // same level.
    if (m_data->level == AV_CHAR_LEVEL_UNKNOWN)
        m_data->level = cls.level;
    // A copy of its own: Update advances the energy and health rows here without touching the
    // record.
    m_dataVisible = *m_data;
    SetWeapons(0, 0);
    StartFidgetTimer();
    m_skillId = 0;
    m_streakClass = 0;
    RecolorBar();

    const uint32_t status = m_dataVisible.status;
    if ((status & CHAR_STATUS_VISID) && m_model)
        ModelAddEffect(m_model, AV_VISID_STATUS);
    // A character that is already dead when its view is made gets the flag and the ground
    // alignment directly, without the pending-death path of UpdateActions.
    if (status & CHAR_STATUS_DEAD) {
        m_viewFlags |= AV_CHAR_DEAD;
        SetAlignToGround(true);
    }
    if (status & CHAR_STATUS_POSE)
        StartStatusPose();
    else
        PlayIdle();
    if (status & CHAR_STATUS_LINKED_EFFECT)
        LinkEffectFile(6, 0, 0, 1, 3);
    RefreshAlertMembership();
}

AvChar::~AvChar() {
    ReleaseSounds();
    if (m_data && !(m_viewFlags & AV_CHAR_ALERTS))
        CharDataReset(m_data);
    ReleaseEffects();
    // The actions go unplayed, but ReleaseAction still runs callbacks that become due, so work
    // waiting in the sequence does not hang on a view that is gone.
    while (IAgentView::ActionChar* action = m_actionQueue.Head())
        ReleaseAction(action);
    // Has to precede DropAllTriggers, since these actions may still be linked to this view's
    // triggers.
    while (IAgentView::ActionChar* action = m_actionSidelineQueue.Head())
        ReleaseAction(action);
    AvCharDropPendingGhosts(this);
    DropGhosts();
    if (m_viewFlags & AV_CHAR_COMBAT) {
        DropTriggers(AV_TRIGGER_COMBAT_TIMEOUT);
        LeaveCombat();
    }
    // No item waits on a view that is gone: a dead character's items land
    // as at its death, a living one's where they lie, and what it was
    // taking goes as when the pick-up ends.
    AvItemStartDrops(m_agentId, IsDead());
    ItemFinishPickUp(m_agentId);
    ReleaseAnimSet(false);
    ReleaseAnimSet(true);
    ReleaseComposite(&m_modeComposite, &m_modeModel);
    ReleaseComposite(&m_composite, &m_compositeModel);
    ReleaseShadow();
    RemoveLinks(0xFFFFFFFF, true);
    DropAllTriggers();
    // The models go before the geometry that the bar model was built on.
    GrModelClose(m_barModel);
    GrModelClose(m_pointerModel);
    GrDynasetClose(m_barGeometry);
}

// ---------------------------------------------------------------------------
// State the character client sets.

void AvChar::SetAttackSpeed(float interval, float modifier) {
    // The servers set these; one the attack timing cannot divide by is refused.
    if (!(interval > 0 && std::isfinite(interval))) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused attack interval %g", m_agentId, (double)interval);
        interval = 1;
    }
    // Checked apart from the interval, so one bad value does not discard the other. An interval of
    // NaN with a modifier of 1.5 is stored as 1 and 1.5.
    if (!(modifier > 0 && std::isfinite(modifier))) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused attack modifier %g", m_agentId, (double)modifier);
        modifier = 1;
    }
    m_attackInterval = interval;
    m_attackModifier = modifier;
}

void AvChar::SetFade(float target, unsigned milliseconds) {
    // A target that is not finite counts as 1, fully visible; others are clamped to the range 0 to
    // 1.
    m_fadeTarget = MathMax(MathMin(std::isfinite(target) ? target : 1, 1.0f), 0.0f);
    // Change per second. From 1 to 0 in 500 milliseconds gives -2, which Update multiplies by the
    // frame's seconds. With 0 milliseconds the fade is applied at once, as Update acts only while
    // m_fade differs from the target.
    m_fadeRate = milliseconds ? (m_fadeTarget - m_fade) * 1000 / (float)milliseconds : 0;
    if (!milliseconds) {
        m_fade = m_fadeTarget;
        SetAlpha((unsigned)std::lround(m_fade * 255));
        SetTranslucent(m_alpha < 255);
    }
}

void AvChar::SetFocus(bool on) {
    m_viewFlags = on ? m_viewFlags | AV_CHAR_FOCUS : m_viewFlags & ~AV_CHAR_FOCUS;
}

// ---------------------------------------------------------------------------
// The frame.

void AvChar::Update(float seconds) {
    AgentView::Update(seconds);
    if (m_viewFlags & AV_CHAR_FOCUS)
        ManagerSetFocusPoint(m_position);
    UpdateWater();
    ApplyUnboundEffects();
    UpdateActions();
    UpdateAttachedSounds();

    // Chosen after UpdateActions, so an animation that an action has just started counts in the
    // priority test below.
    const unsigned movement = ChooseMovement();
    if (movement == AV_ROW_NONE) {
        if (m_animFlags & AV_ANIM_MOVING) {
            if (IsPlayer())
                StartFidgetTimer();
            PlayIdle();
            SteerWake(false);
        }
    } else {
        // The movement row replaces a row of equal or lower priority, while a higher one, such as
        // an action still playing, is left to go on. A row that already plays is not started
        // again.
        if (movement != m_animation &&
            (m_animation == AV_ROW_NONE || AvCharRowPriority(m_animation) <= AvCharRowPriority(movement))) {
            PlayRow(movement);
            SteerWake(true);
        }
        MarkVisited();
    }
    UpdateLipSync();

    if (m_fade != m_fadeTarget) {
        m_fade += m_fadeRate * seconds;
        // The side on which the target is passed depends on the direction. At a rate of -2 and
        // frames of 0.3 seconds, 1 becomes 0.4, then -0.2, which is set to 0. Assigning the target
        // itself makes the inequality test above end the fade exactly.
        if ((m_fadeRate >= 0 && m_fade > m_fadeTarget) || (m_fadeRate < 0 && m_fade < m_fadeTarget))
            m_fade = m_fadeTarget;
        SetAlpha((unsigned)std::lround(m_fade * 255));
        SetTranslucent(m_alpha < 255);
    }
    if ((m_viewFlags & (AV_CHAR_EMOTE_EFFECT | AV_CHAR_DANCER)) && m_animation != AV_ROW_EXPLICIT &&
        m_animation != AV_ROW_EXPLICIT_LOOP) {
        // Reached once the character has left both explicit rows. The mask picks link kinds 1 and
        // 5, and clearing the flags keeps this from running again each frame.
        RemoveLinks(1u << 1 | 1u << 5, false);
        DropGhosts();
        m_viewFlags &= ~(AV_CHAR_EMOTE_EFFECT | AV_CHAR_DANCER);
    }
    if (!IsDead()) {
        AvCharRowAdvance(&m_dataVisible.rows[AV_CHAR_STAT_ENERGY], seconds);
        AvCharRowAdvance(&m_dataVisible.rows[AV_CHAR_STAT_HEALTH], seconds);
        const float health = AvCharRowFraction(m_dataVisible.rows[AV_CHAR_STAT_HEALTH]);
        if ((m_flags & (AV_FLAG_TARGET | AV_FLAG_MANUAL | AV_FLAG_AUTO)) || health < 1) {
            // Measured from the health at the last rebuild, not the last frame, so slow changes
            // add up until they make a step.
            const float change = std::fabs(health - m_barHealth);
            // A fall to 0 is drawn even when it is smaller than a step; otherwise the bar would
            // keep a last sliver.
            if (change >= AV_BAR_STEP || (health == 0 && m_barHealth != 0)) {
                m_barHealth = health;
                RebuildBar();
            }
        }
    }
}
