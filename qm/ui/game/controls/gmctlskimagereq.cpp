// What a skill needs and sets up, as its icon's badges show it: the combo
// state it leaves on its target, the state it needs of its target and the
// weapon it needs in the character's hand.
#include "qm/ui/game/controls/gmctlskimage.h"

namespace {

// Turns a skill record and the facts about its user, target and weapon into the image numbers of
// the icon's badges. Combo and Weapon each reduce a bit mask of the record to one image and,
// separately, a failed flag; Provided reads the record alone. GmCtlSkillImageRequirements runs all
// three and then uses the flags to decide which images stay. Nothing is kept between calls.
const unsigned ITEM_TYPE_NONE = 46;

// The combo link image of the first required bit, and whether a required
// bit is not met.
void Combo(const ConstSkill& record, const GmCtlSkillFacts& f, unsigned* link, bool* failed) {
    *link = GM_SKILL_COMBO_NONE;
    *failed = false;
    if (!f.controlled)
        return;
    const uint32_t required = record.comboRequired & 0x1f;
    if (!required)
        return;
    uint32_t met = 0;
    // Without a target, or with another visual, met stays 0, so a skill that requires anything
    // counts as failed.
    if (f.target && (f.targetVisual == 2 || f.targetVisual == 3)) {
        if (f.targetSecondary == 3)
            met |= 1;
        if (f.targetSecondary == 1)
            met |= 2;
        if (f.targetSecondary == 2)
            met |= 4;
        if (f.targetFlags & 0x80)
            met |= 8;
        if (f.targetFlags & 0x800)
            met |= 0x10;
    }
    met &= required;
    // The order of this table, not the bit value, picks the image: required 0x9 walks past 2 and
    // 4, stops at 1 and gives image 0. The flag still covers every required bit, so meeting 0x1
    // but not 0x8 fails.
    const struct {
        uint32_t bit;
        unsigned image;
    } ORDER[] = {{2, 1}, {4, 2}, {1, 0}, {8, 3}, {0x10, 4}};
    for (const auto& o : ORDER)
        if (required & o.bit) {
            *link = o.image;
            break;
        }
    *failed = met != required;
}

uint32_t WeaponBitOf(unsigned itemType) {
    switch (itemType) {
    case 2: return 0x01;
    case 5: return 0x02;
    case 15: return 0x10;
    case 22:
    case 26: return 0x04;
    case 27: return 0x80;
    case 32: return 0x08;
    case 35: return 0x20;
    case 36: return 0x40;
    default: return 0;
    }
}

void Weapon(const ConstSkill& record, const GmCtlSkillFacts& f, unsigned* type, bool* failed) {
    *type = GM_SKILL_WEAPON_NONE;
    *failed = false;
    const uint32_t bits = record.weaponBits;
    if (!f.agent || !bits)
        return;
    // Full sets come first, because the table below would show only one member: 0xB9 gives 4 here
    // but would give 0 there.
    if ((bits & 0xB9) == 0xB9)
        *type = 4;
    else if ((bits & 0x46) == 0x46)
        *type = 5;
    else {
        const struct {
            uint32_t bit;
            unsigned type;
        } ORDER[] = {{0x01, 0}, {0x02, 1}, {0x08, 2}, {0x10, 3}, {0x20, 6}, {0x40, 7}, {0x80, 8}};
        for (const auto& o : ORDER)
            if (bits & o.bit) {
                *type = o.type;
                break;
            }
    }
    if (*type == GM_SKILL_WEAPON_NONE || f.observing || !f.equipmentKnown)
        return;
    *failed = !(bits & WeaponBitOf(f.weaponItemType < ITEM_TYPE_NONE ? f.weaponItemType : ITEM_TYPE_NONE));
}

// A listed comboProvided value wins; the skill type is consulted only when there is none.
unsigned Provided(const ConstSkill& record) {
    switch (record.comboProvided) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 0;
    default: break;
    }
    switch (record.type) {
    case 4: return 4;
    case 6: return 3;
    case 25: return 5;
    default: return GM_SKILL_COMBO_NONE;
    }
}

}  // namespace

GmCtlSkillRequirements GmCtlSkillImageRequirements(const ConstSkill* record, const GmCtlSkillFacts& facts,
                                                   bool warnOnFailed) {
    GmCtlSkillRequirements r = {GM_SKILL_COMBO_NONE, GM_SKILL_COMBO_NONE, GM_SKILL_WEAPON_NONE, false};
    if (!record)
        return r;
    r.provided = Provided(*record);
    bool comboFailed, weaponFailed;
    Combo(*record, facts, &r.comboLink, &comboFailed);
    Weapon(*record, facts, &r.weaponType, &weaponFailed);
    // Without warnings the combo link shows whether met or not and failed stays false; with them
    // only unmet requirements keep their image.
    if (!warnOnFailed) {
        r.weaponType = GM_SKILL_WEAPON_NONE;
        return r;
    }
    if (!comboFailed)
        r.comboLink = GM_SKILL_COMBO_NONE;
    if (!weaponFailed)
        r.weaponType = GM_SKILL_WEAPON_NONE;
    r.failed = comboFailed || weaponFailed;
    return r;
}
