// What a character wears and holds: its composite from the character
// client's appearance and equipment, the composite of a mode it takes, its
// weapons with the stance they give, weapon forms and sheathed weapons.
#include <cmath>

#include "base/rtl/log.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"

namespace {

const uint32_t LINKS_BUT_KEPT = ~(1u << 11);  // group 11 stays through a rebuild
// The groups that weapon forms and sheathed weapons link into. ApplyWeaponForm and ApplySheathed
// clear all of them first, so a model from the earlier state does not linger.
const uint32_t LINKS_WEAPONS = 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10;
const uint32_t SECOND_ID_NONE = 43;  // the second id of an equipment word without one
const uint32_t DOLL_SEQUENCE = 0x8985fc38;
const unsigned GROUP_MISSION_EFFECT = 2;

// The models of weapon forms, by their place among the forms' files.
enum : unsigned {
    FORM_FILE_1,
    FORM_FILE_2,
    FORM_FILE_COMMON,
    FORM_SECOND_FILE,     // form 2's second model
    FORM_SECOND_FILE_4,   // form 4's
    FORM_CLASS_FILE,      // form class 1
    FORM_CLASS_FILE_AXE,  // form class 2 with an axe
    FORM_FILES,
};
// A form added to the list without a matching file row, or the reverse, stops the build.
static_assert(FORM_FILES == AV_FILE_ROWS[AV_FILE_FORMS].count);
unsigned FormFile(unsigned form) {
    return AvFileId(AV_FILE_FORMS, form);
}

// Pairs a weapon kind with the link group its sheathed model goes into. The kind is also the index
// of that model's file.
struct Sheath {
    unsigned kind, group;
};
const Sheath s_sheaths[] = {
    {AV_WEAPON_AXE, 9},    {AV_WEAPON_BOW, 8},    {AV_WEAPON_DAGGERS, 8}, {AV_WEAPON_WAND, 9},  {AV_WEAPON_SCEPTRE, 9},
    {AV_WEAPON_HAMMER, 9}, {AV_WEAPON_SWORD, 7},  {AV_WEAPON_SCYTHE, 8},  {AV_WEAPON_FOCUS, 9},
};

// The first byte of an item's data; none for no item or one the item client
// does not know.
unsigned WeaponKind(uint32_t item) {
    // The item is checked before its data is read, so an unknown item counts as no weapon.
    return item && ItemCliValidate(item) ? ItemCliGetData(item).type : (unsigned)AV_WEAPON_NONE;
}

unsigned Form(uint32_t status) {
    return status >> CHAR_STATUS_FORM_SHIFT & 0xff;
}

// Tests fifteen bits where Form reads eight, so a status whose form is 0 but whose class is set
// still counts as having one.
bool HasForm(uint32_t status) {
    return (status >> CHAR_STATUS_FORM_SHIFT & 0x7fff) != 0;
}

}  // namespace

// Gives the stance first and the hit sound class second. For wands and sceptres the class is
// mod587 as it comes, without a range check; SetWeapons does that before storing it. Kinds without
// a case keep 0 for both.
AvCharStance AvCharStanceFor(unsigned mainKind, unsigned offKind, uint32_t mod598, uint32_t mod587) {
    AvCharStance s = {0, 0};
    switch (mainKind) {
        case AV_WEAPON_AXE: s = {2, 2}; break;
        case AV_WEAPON_BOW: s = {4, 1}; break;
        case AV_WEAPON_STAFF: s = {mod598 ? 3u : 6u, 0}; break;
        case AV_WEAPON_DAGGERS: s = {3, 3}; break;
        case AV_WEAPON_WAND: s = {7, mod587}; break;
        case AV_WEAPON_SCEPTRE: s = {8, mod587}; break;
        case AV_WEAPON_HAMMER: s = {2, 7}; break;
        case AV_WEAPON_SPEAR:
        case AV_WEAPON_LANCE: s = {5, 0}; break;
        case AV_WEAPON_SWORD: s = {9, 4}; break;
        case AV_WEAPON_SCYTHE: s = {10, 5}; break;
        case AV_WEAPON_FOCUS: s = {11, 6}; break;
        default: break;
    }
    // An off-hand item changes the stance but not the sound: a sword goes from {9, 4} to {1, 4}.
    // Wands and focuses keep their own stance.
    if (offKind == AV_WEAPON_OFF_HAND && mainKind != AV_WEAPON_WAND && mainKind != AV_WEAPON_FOCUS)
        s.stance = 1;
    return s;
}

// Both bounds are exclusive. A NaN fails both comparisons and so is refused as well, and the
// caller gets 1.
float AvCharCheckScale(AgentId agent, float scale) {
    if (scale > AV_CHAR_SCALE_MIN && scale < AV_CHAR_SCALE_MAX)
        return scale;
    AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused composite scale %g", agent, (double)scale);
    return 1;
}

// ---------------------------------------------------------------------------
// Composites.

void AvChar::ReleaseComposite(HCompositePlayer* composite, HModel* model) {
    // Closes both handles and clears the caller's variables, so that no closed handle stays behind
    // in a member.
    HandleCloseSafe(HandleToRec(*composite));
    HandleCloseSafe(HandleToRec(*model));
    *composite = nullptr;
    *model = nullptr;
}

// Makes the normal composite anew, from the reported appearance if there is one, else from the
// class for a player, else from the agent and its class. Links and the animation set are released
// before the model goes. Hand items are not put back here; RefreshAppearance does that itself.
void AvChar::RebuildComposite() {
    RemoveLinks(LINKS_BUT_KEPT, true);
    ReleaseAnimSet(false);
    ReleaseComposite(&m_composite, &m_compositeModel);

    const bool own = (m_viewFlags & AV_CHAR_OWN) != 0;
    float scale = 1;
    const Coord3f at = m_position;
    if (const CharCliAppearanceSummary* summary = CharCliAgentGetAppearance(m_agentId)) {
        // Variant 1 goes to players other than the own one, outside game maps, unless the
        // preference is set.
        const unsigned variant =
            !own && AvMapGetKind() != MISSION_MAP_GAME && !PrefGetFlag(PREF_FLAG_PLAYER_RESOLUTION) ? 1 : 0;
        m_composite = CompositeCreatePlayer(own ? 2 : 0, variant, summary->appearance, at, &m_compositeModel, &scale);
        for (unsigned slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
            // The low half is the item and the high half its second id: 0x00050123 means item
            // 0x123 with second id 5, while 0x0123 has none and gets 43. An empty low half is
            // refused and only that slot is skipped.
            const uint32_t word = CharCliAgentGetEquipModel(m_agentId, slot);
            if (!word)
                continue;
            if ((word & 0xffff) == 0) {
                AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused equipment word %#x of slot %u", m_agentId, word, slot);
                continue;
            }
            // The item model id travels in the composites' 16-bit short form.
            CompositeSetItem(m_composite, CompositeIdFromShort(word & 0xffff), CharCliAgentGetEquipColor(m_agentId, slot),
                             word < 0x10000 ? SECOND_ID_NONE : word >> 16);
        }
    } else if (IsPlayer()) {
        m_composite =
            CompositeCreatePlayer(0, 0, CharCliClassGetData(m_classId).appearance, at, &m_compositeModel, &scale);
    } else {
        m_composite = CompositeCreateForAgent(m_agentId, m_classId, at, &m_compositeModel, &scale);
    }
    // In a mode the mode's model stays on show; the rebuilt one waits until ResetMode sets it.
    if (!m_mode)
        SetModel(m_compositeModel);
    AcquireAnimSet(false);
    const uint32_t missionType = AvMapGetMissionType();
    if (IsPlayer() && (missionType == MISSION_TYPE_ARENA || missionType == MISSION_TYPE_ARENA_B))
        LinkEffectFile(GROUP_MISSION_EFFECT, 0, 0, 1, LINK_FLAGS);
    if (own)
        CompositeSetControlledPlayer(m_composite);
    SetScale(AvCharCheckScale(m_agentId, scale), true);
}

void AvChar::RefreshAppearance() {
    // The equipment words come back with the rebuild; the slot items are kept.
    struct Slot {
        uint32_t id, color;
    } slots[COMPOSITE_SLOTS];
    // Read out first because RebuildComposite closes the composite that holds them.
    for (unsigned i = 0; i < COMPOSITE_SLOTS; ++i)
        CompositeGetSlotEquipment(m_composite, i, &slots[i].id, &slots[i].color);
    RebuildComposite();
    for (unsigned i = 0; i < COMPOSITE_SLOTS; ++i) {
        // The hand slots go to the mode's composite as well, so it shows the same weapons.
        CompositeSetSlotItem(m_composite, i, slots[i].id, slots[i].color);
        if (i <= 1 && m_modeComposite)
            CompositeSetSlotItem(m_modeComposite, i, slots[i].id, slots[i].color);
    }
    ApplyTeamColors();
    PlayRow(AV_ROW_FIDGET);
}

// The mode gets a second composite beside the normal one, which stays alive underneath so that
// ResetMode can return to it without a rebuild.
void AvChar::SetMode(uint32_t mode) {
    RemoveLinks(LINKS_BUT_KEPT, true);
    ReleaseAnimSet(true);
    ReleaseComposite(&m_modeComposite, &m_modeModel);
    m_viewFlags &= ~AV_CHAR_HIT_FLASH;
    if (m_model)
        ModelRemoveEffect(m_model, AV_VISID_HIT_FLASH);
    float scale = 1;
    m_modeComposite = CompositeCreateForAgent(m_agentId, mode, m_position, &m_modeModel, &scale);
    m_mode = mode;
    SetModel(m_modeModel);
    AcquireAnimSet(true);
    SetScale(AvCharCheckScale(m_agentId, scale), true);
    // The new composite has not been given the hand items yet. They go in first, and the form and
    // sheath steps at the end then replace what the status calls for.
    PutSlot(0, m_mainItem);
    PutSlot(1, m_offItem);
    uint32_t seqId = SEQ_NONE;
    int seqIndex = -1;
    // A mode whose model lacks the changing sequence starts in idle.
    LookupAnimation(AV_ROW_MODE_CHANGE, &seqId, &seqIndex);
    if (seqIndex >= 0)
        PlayAnimation(AV_ROW_MODE_CHANGE, seqId, seqIndex, INFINITY);
    else
        PlayIdle();
    ApplyWeaponForm();
    ApplySheathed();
}

// Goes back to the normal composite, which must exist. PutSlot kept its hand slots current during
// the mode, so no items are copied back.
void AvChar::ResetMode() {
    ASSERT_TEXT(m_composite, "m_composite");
    RemoveLinks(LINKS_BUT_KEPT, true);
    ReleaseAnimSet(true);
    ReleaseComposite(&m_modeComposite, &m_modeModel);
    m_mode = 0;
    SetModel(m_compositeModel);
    // Nothing is created here that would report a scale, so it is read back from the normal model.
    SetScale(ModelGetScale(m_compositeModel), false);
    const uint32_t missionType = AvMapGetMissionType();
    if (missionType == MISSION_TYPE_ARENA || missionType == MISSION_TYPE_ARENA_B)
        LinkEffectFile(GROUP_MISSION_EFFECT, 0, 0, 1, LINK_FLAGS);
    PlayIdle();
    ApplyWeaponForm();
    ApplySheathed();
}

// Makes a separate figure in the character's present form, mode first. Both handles go to the
// caller and none is kept here, so the caller has to close them.
void AvChar::CreateDoll(HModel* model, HCompositePlayer* composite) {
    *model = nullptr;
    float scale = 1;
    if (m_mode) {
        *composite = CompositeCreateForAgent(m_agentId, m_mode, m_position, model, &scale);
    } else if (IsPlayer()) {
        *composite =
            CompositeCreatePlayer(0, 0, CharCliClassGetData(m_classId).appearance, m_position, model, &scale);
        // Only a player outside a mode copies what the character wears.
        CompositeCopyItems(*composite, m_composite);
    } else {
        *composite = CompositeCreateForAgent(m_agentId, m_classId, m_position, model, &scale);
    }
    if (*model)
        ModelSeqPlayById(*model, DOLL_SEQUENCE, 0);
}

// ---------------------------------------------------------------------------
// Weapons.

void AvChar::PutSlot(unsigned slot, uint32_t item) {
    // Writes the hand slots to both composites, so entering or leaving a mode shows the same
    // weapons. Other slots go only to the normal one.
    CompositeSetSlotItem(m_composite, slot, item, 0);
    if (slot <= 1 && m_modeComposite)
        CompositeSetSlotItem(m_modeComposite, slot, item, 0);
}

// Updates the items with all that follows from them: kinds, stance and sound. It does not touch
// the composites; the callers decide what the hands show.
void AvChar::SetWeapons(uint32_t mainItem, uint32_t offItem) {
    m_mainItem = mainItem;
    m_offItem = offItem;
    m_mainKind = (uint8_t)WeaponKind(mainItem);
    m_offKind = (uint8_t)WeaponKind(offItem);
    AvCharStance s = AvCharStanceFor(m_mainKind, m_offKind, ItemCliGetMod598(mainItem), ItemCliGetMod587(mainItem));
    // The modifier comes from the servers: a class no hit sound has is none.
    if (s.soundClass >= AV_SOUND_HIT_KINDS) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%u) refused weapon sound class %u", m_agentId, s.soundClass);
        s.soundClass = 0;
    }
    // Compared before the store. Only the two idle rows are replaced by the new stance's rest, so
    // an attack or emote under way is not cut short.
    const bool changed = s.stance != m_stance;
    m_stance = (uint8_t)s.stance;
    m_weaponSound = (uint8_t)s.soundClass;
    if (changed && (m_animation == AV_ROW_IDLE || m_animation == AV_ROW_COMBAT_IDLE))
        PlayRow(ChooseRest());
}

// Item 0 empties the slot and skips the check. An item the item client does not know, or a slot
// out of range, is logged and changes nothing.
void AvChar::EquipItem(unsigned slot, uint32_t item) {
    if (item && !ItemCliValidate(item)) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%d) equipped unreported item #%d", (int)m_agentId, (int)item);
        return;
    }
    if (slot >= COMPOSITE_SLOTS) {
        AvLogPrintf(LOG_ERROR, "(AgentId=%d) refused equipment slot %u", (int)m_agentId, slot);
        return;
    }
    if (slot == 0)
        SetWeapons(item, m_offItem);
    else if (slot == 1)
        SetWeapons(m_mainItem, item);
    const uint32_t status = m_dataVisible.status;
    // A form decides what both hands show, and a sheathed weapon what the main hand shows, so the
    // item is not put in directly in those cases. An off-hand item beside a sheathed weapon still
    // is.
    if (slot <= 1 && HasForm(status))
        ApplyWeaponForm();
    else if (slot == 0 && (status & CHAR_STATUS_SHEATHED))
        ApplySheathed();
    else
        PutSlot(slot, item);
}

// Hides the items in the hands behind the models of the status's form, or shows them again when
// there is no form. It reads the visible status, so the outcome depends on when in ApplyStatus it
// is called.
void AvChar::ApplyWeaponForm() {
    RemoveLinks(LINKS_WEAPONS, false);
    const uint32_t status = m_dataVisible.status;
    const unsigned form = Form(status);
    // Form 5 is the one form that shows on empty hands.
    if (!m_mainItem && !m_offItem && form != 5)
        return;
    // A staff is never replaced by a form. SetWeapons also works out the stance again, which a
    // form may have overridden.
    if (!HasForm(status) || m_mainKind == AV_WEAPON_STAFF) {
        PutSlot(0, m_mainItem);
        PutSlot(1, m_offItem);
        SetWeapons(m_mainItem, m_offItem);
        return;
    }
    // AV_STANCES is out of range and means that the form leaves the stance alone.
    unsigned mainFile = 0, secondFile = 0, secondGroup = 0, stance = AV_STANCES;
    switch (form) {
        case 1: mainFile = FormFile(FORM_FILE_1); stance = 11; break;
        case 2:
            mainFile = FormFile(FORM_FILE_2);
            secondFile = FormFile(FORM_SECOND_FILE);
            secondGroup = 10;
            stance = 1;
            break;
        case 3:
            if (m_mainKind != AV_WEAPON_AXE && m_mainKind != AV_WEAPON_HAMMER)
                return;
            mainFile = FormFile(FORM_FILE_COMMON);
            stance = 1;
            break;
        case 4:
            mainFile = FormFile(FORM_FILE_COMMON);
            secondFile = FormFile(FORM_SECOND_FILE_4);
            secondGroup = 8;
            stance = 9;
            break;
        case 5: mainFile = FormFile(FORM_FILE_COMMON); stance = 2; break;
        default: break;
    }
    // The class is applied after the form and wins over it: form 2 with class 1 keeps its main
    // model and stance 1, but its second model becomes the class's, in group 8 instead of 10.
    const unsigned formClass = status >> CHAR_STATUS_CLASS_SHIFT & 0x7f;
    if (formClass == 1) {
        secondFile = FormFile(FORM_CLASS_FILE);
        secondGroup = 8;
    } else if (formClass == 2 && m_mainKind == AV_WEAPON_AXE) {
        secondFile = FormFile(FORM_CLASS_FILE_AXE);
        secondGroup = 8;
        stance = 9;
    }
    // The slot is emptied when a form model is linked, or the weapon would show together with it.
    if (mainFile) {
        PutSlot(0, 0);
        LinkEffectFile(9, mainFile, 0, 1, LINK_FLAGS);
    } else {
        PutSlot(0, m_mainItem);
    }
    if (secondFile) {
        PutSlot(1, 0);
        LinkEffectFile(secondGroup, secondFile, 0, 1, LINK_FLAGS);
    } else {
        PutSlot(1, m_offItem);
    }
    // The sound class stays that of the real weapon; only the stance follows the form.
    if (stance < AV_STANCES) {
        m_stance = (uint8_t)stance;
        if (m_animation == AV_ROW_IDLE || m_animation == AV_ROW_COMBAT_IDLE)
            PlayRow(ChooseRest());
    }
}

// Leaves everything alone while a form is set, since forms use the same link groups and clearing
// them would take the form's models away. Callers that need both run ApplyWeaponForm first.
void AvChar::ApplySheathed() {
    const uint32_t status = m_dataVisible.status;
    if (HasForm(status))
        return;
    RemoveLinks(LINKS_WEAPONS, false);
    if (!m_mainItem)
        return;
    // A staff stays in the hand whatever the sheathed bit says.
    if (m_mainKind == AV_WEAPON_STAFF || !(status & CHAR_STATUS_SHEATHED)) {
        PutSlot(0, m_mainItem);
        return;
    }
    // Moves the main weapon from the hand to a link: a sword empties slot 0 and hangs in group 7.
    // The off hand is not touched.
    for (const Sheath& sheath : s_sheaths) {
        if (sheath.kind == m_mainKind) {
            PutSlot(0, 0);
            LinkEffectFile(sheath.group, AvFileId(AV_FILE_SHEATHS, sheath.kind), 0, 1, LINK_FLAGS);
            return;
        }
    }
}
