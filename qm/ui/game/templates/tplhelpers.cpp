// Whether a template fits an agent, the requests that load it, and the texts
// that say why one does not fit.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/char/cli/charclitemplate.h"
#include "qm/const/constchar.h"
#include "qm/const/constitempvp.h"
#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"
#include "qm/item/cli/itemclipvp.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmitem.h"
#include "qm/ui/game/pvpitem/pvpitem.h"
#include "qm/ui/game/templates/templates.h"

namespace {

// Judges whether a template fits an agent, sends the requests that load it, words a refusal, and
// reads an agent's build back into a template. The two CanApply functions gather error flags,
// which TemplatesGetProfessionText turns into a text. The Apply functions assert the same checks
// before they request anything, so callers have to check first. All of them take the agent's
// profession from TemplatesAgentPrimary, so that judging, wording and reading agree. Nothing is
// remembered between calls: each answer rests on the client's data at that moment.
const unsigned TEXT_SKILL_TEMPLATES = 54246, TEXT_EQUIP_TEMPLATES = 54245;
const unsigned TEXT_WRONG_PROFESSION = 47356, TEXT_SECONDARY_NOT_OWNED_BOTH = 47353,
               TEXT_SECONDARY_NOT_OWNED = 47354, TEXT_SECONDARY_NOT_OWNED_PVP = 47355, TEXT_SECONDARY_LOCKED = 47352;
// A refusal for flags none of the texts above names (only the location, or
// none) still says the template was refused, in a general text.
const unsigned TEXT_CANNOT_APPLY = 47359;
const uint32_t SKILL_FLAG_USE_LINKED = 0x400000;
const uint32_t ITEM_FLAG_PVP = 0x10000000;
const unsigned LAST_FROM_TEMPLATE = 255;

}  // namespace

unsigned TemplatesAgentPrimary(AgentId agent) {
    const unsigned primary = CharCliBuildGetProfessions(agent).primary;
    // An agent whose build names no primary profession still has one in its class data.
    return primary != CHAR_PROFESSION_NONE ? primary : CharCliAgentGetClassData(agent).profession;
}

bool TemplatesUsesSecondary(const AccountTemplateDataSkill& data) {
    // Without this a skill that belongs to no profession would match a secondary of none and count
    // as using it.
    if (data.profSecondary == CHAR_PROFESSION_NONE)
        return false;
    // Zero is an empty slot, and a number from SKILLS up must not reach the skill table. A single
    // skill of the secondary is enough.
    for (uint32_t skill : data.skill)
        if (skill && skill < SKILLS && ConstSkillGetData(skill).profession == data.profSecondary)
            return true;
    return false;
}

bool TemplatesSkillsCanApply(AgentId target, const AccountTemplateDataSkill& data, uint32_t* errorFlags) {
    ASSERT(target);
    uint32_t flags = 0;
    // An observer is refused for the location alone; the profession is not even compared.
    if (MissionCliIsObserver()) {
        flags = TEMPLATE_APPLY_ERROR_LOCATION;
    } else {
        // The flags add up: outside an outpost and with another primary profession both are set,
        // and TemplatesGetProfessionText then speaks of the profession.
        if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
            flags |= TEMPLATE_APPLY_ERROR_LOCATION;
        if (TemplatesAgentPrimary(target) != data.profPrimary)
            flags |= TEMPLATE_APPLY_ERROR_PROFESSION;
    }
    // Callers that only need the yes or no pass null.
    if (errorFlags)
        *errorFlags = flags;
    return !flags;
}

bool TemplatesEquipmentCanApply(AgentId target, const AccountTemplateEquipData& data, uint32_t* errorFlags,
                                unsigned* requiredProfession) {
    ASSERT(target);
    uint32_t flags = 0;
    unsigned required = CONST_PVP_PROFESSION_ANY;
    // A refusal that has no flag: the result is false while the flags stay 0, so callers must go
    // by the result and not by the flags.
    bool refused = false;
    if (MissionCliIsObserver()) {
        flags = TEMPLATE_APPLY_ERROR_LOCATION;
    } else if (target == CharCliAgentGetControlled() && !CharCliControlledIsPvp()) {
        refused = true;  // a character that is not a PvP character makes no PvP items
    } else if (!AccountTemplateEquipmentValid(data)) {
        // Damaged data is stopped before the loop below, which uses its counts, slots and item
        // numbers to look things up. It has no flag of its own and is reported as a matter of
        // location.
        LogPrintf(LOG_WARNING, "Templates: damaged equipment data refused");
        flags = TEMPLATE_APPLY_ERROR_LOCATION;
    } else {
        if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
            flags |= TEMPLATE_APPLY_ERROR_LOCATION;
        const unsigned primary = TemplatesAgentPrimary(target);
        // Takes the profession that one piece asks for. A piece for any profession changes
        // nothing; any other is noted as required and raises the flag when it is not the target's
        // primary.
        const auto need = [&](unsigned profession) {
            if (profession == CONST_PVP_PROFESSION_ANY)
                return;
            required = profession;
            if (profession != primary)
                flags |= TEMPLATE_APPLY_ERROR_PROFESSION;
        };
        // The weapons fit every profession: only the armour is looked at.
        for (unsigned i = 0; i < data.itemCount; ++i) {
            const AccountTemplateEquipItem& item = data.item[i];
            // The slot becomes a single bit for the mask test: slot 4 tests 0x10.
            if (!GmItemEquipMaskTest(1u << item.slot))
                continue;
            if (item.pvpItem) {
                // When the entry names an item, that item's own profession decides and its
                // upgrades are not looked at.
                need(ConstItemPvpDecodeKind(ConstItemPvpGetItem(item.pvpItem).words[CONST_PVP_ITEM_WORD_KIND]).profession);
                continue;
            }
            // An entry without an item brings only upgrades, so these are asked instead. The count
            // runs down: with 2 upgrades it looks at 1 and then 0, with none it does not run.
            for (unsigned u = item.upgradeCount; u--;)
                need(ConstItemPvpDecodeKind(ConstItemPvpGetUnlock(item.upgrade[u]).words[CONST_PVP_UNLOCK_WORD_KIND]).profession);
        }
    }
    if (errorFlags)
        *errorFlags = flags;
    if (requiredProfession)
        *requiredProfession = required;
    return !refused && !flags;
}

void TemplatesEquipmentApply(AgentId target, const AccountTemplateEquipData& data) {
    ASSERT_TEXT(TemplatesEquipmentCanApply(target, data, nullptr, nullptr),
                "TemplatesEquipmentCanApply(targetAgentId, templateData, NULL, NULL)");
    const bool own = target == CharCliAgentGetControlled();
    const uint32_t inventory = GmPvpItemAgentInventory(target);
    ASSERT_TEXT(inventory, "inventoryId");
    ItemCliPvpEquipment record = {};
    ItemCliGetPvpEquipment(inventory, &record);
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateEquipItem& entry = data.item[i];
        // Worn items are looked up only for the controlled character; for another agent worn stays
        // 0, which also switches off the two steps that depend on it.
        const ItemId worn = own ? ItemCliGetEquippedItem(entry.slot) : 0;
        // A worn item that is not a PvP item is left in its place, and the template's entry for
        // that slot is passed over.
        if (worn && !(ItemCliGetData(worn).flags & ITEM_FLAG_PVP))
            continue;
        // Zero means the entry names no item. If such an entry is for slot 2 and the record has
        // item 40 in slot 2, index becomes 40 and item 40 is requested with the entry's upgrades.
        unsigned index = entry.pvpItem;
        // Upgrades only: the PvP item worn there is made again with them.
        for (unsigned e = 0; !index && worn && e < record.count; ++e)
            if (record.entries[e].slot == entry.slot)
                index = record.entries[e].index;
        // For the controlled character an index still 0 means there is nothing to put the upgrades
        // on, so nothing is requested. For another agent the entry is sent as it stands.
        if (!own || index) {
            LogPrintf(LOG_INFO, "Templates: PvP item %u into slot %u of agent %u", index, entry.slot, target);
            ItemCliRequestCreatePvpItem(inventory, index, entry.upgradeCount, entry.upgrade, entry.color, entry.slot,
                                        LAST_FROM_TEMPLATE);
        }
    }
}

void TemplatesSkillsApply(AgentId target, const AccountTemplateDataSkill& data) {
    ASSERT_TEXT(TemplatesSkillsCanApply(target, data, nullptr), "TemplatesSkillsCanApply(targetAgentId, templateData, NULL)");
    ASSERT_TEXT(TemplatesAgentPrimary(target) == data.profPrimary, "targetPrimaryProf == templateData.profPrimary");
    // The secondary is asked for first, as the attributes and skills that follow may belong to it.
    // A template that has no skill of its secondary leaves the target's profession alone.
    if (TemplatesUsesSecondary(data))
        CharCliRequestChangeSecondary(target, data.profSecondary);
    // The two arrays run in parallel: the rank at a place belongs to the attribute at the same
    // place, and only the first attribCount places count.
    CharCliAttribRequestSet(target, data.attribCount, data.attrib, data.attribRank);
    // The whole bar is sent, empty slots as 0 included.
    CharCliSkillBarLoad(target, ACCOUNT_TEMPLATE_SKILLS, data.skill);
}

const wchar_t* TemplatesGetProfessionText(TArray<wchar_t>* buffer, AgentId target, uint32_t errorFlags,
                                          unsigned templatePrimary, unsigned templateSecondary) {
    // Both professions come from the template and are used to look up names below.
    ASSERT(templatePrimary < CHAR_PROFESSIONS && templateSecondary < CHAR_PROFESSIONS);
    // The texts about the secondary are only for the player's own character, and only when the
    // template has a secondary to name.
    const bool own = target == CharCliAgentGetControlled() && templateSecondary != CHAR_PROFESSION_NONE;
    const wchar_t* targetName = CharCliAgentGetName(target);
    const uint32_t notOwned = errorFlags & (TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED | TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED_PVP);
    // A wrong primary goes before everything else, so flags for the secondary set beside it are
    // not mentioned.
    if (errorFlags & TEMPLATE_APPLY_ERROR_PROFESSION) {
        // The parameters below point into these buffers, so they must live until the text is
        // encoded.
        TArray<wchar_t> primary, targetPrimary;
        TextBufferEncodeId(&primary, ConstCharGetProfessionName(templatePrimary));
        const unsigned theirs = TemplatesAgentPrimary(target);
        // A profession outside the table is named by entry 0 so that the lookup stays in range.
        TextBufferEncodeId(&targetPrimary, ConstCharGetProfessionName(theirs < CHAR_PROFESSIONS ? theirs : 0));
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, primary.Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, targetPrimary.Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 2, 0, targetName ? targetName : TextEncodeLiteral(L"")},
                                    {}};
        return TextBufferEncodeParams(buffer, TEXT_WRONG_PROFESSION, params);
    }
    if (own && (notOwned || (errorFlags & TEMPLATE_APPLY_ERROR_SECONDARY_LOCKED))) {
        TArray<wchar_t> secondary, chapter;
        TextBufferEncodeId(&secondary, ConstCharGetProfessionName(templateSecondary));
        TextBufferEncodeId(&chapter, ConstChapterGetNameText(ConstCharGetProfessionChapter(templateSecondary)));
        const TextParam params[] = {
            {TEXT_PARAM_SEGMENT1, 0, secondary.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, chapter.Ptr()}, {}};
        // Both flags pick the text for both, one flag picks its own text, and none means that only
        // the locked flag led here.
        const unsigned text = notOwned == (TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED | TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED_PVP)
                                  ? TEXT_SECONDARY_NOT_OWNED_BOTH
                              : notOwned == TEMPLATE_APPLY_ERROR_SECONDARY_NOT_OWNED ? TEXT_SECONDARY_NOT_OWNED
                              : notOwned                                            ? TEXT_SECONDARY_NOT_OWNED_PVP
                                                                                    : TEXT_SECONDARY_LOCKED;
        return TextBufferEncodeParams(buffer, text, params);
    }
    LogPrintf(LOG_INFO, "Templates: a refusal with flags 0x%x gets the general text", errorFlags);
    return TextBufferEncodeId(buffer, TEXT_CANNOT_APPLY);
}

unsigned TemplatesGetTypeText(unsigned store, unsigned type) {
    // Only the local store has texts here; any other store fails the assertion.
    ASSERT(store == ACCOUNT_TEMPLATE_STORE_LOCAL && type < ACCOUNT_TEMPLATE_TYPES);
    return type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_SKILL_TEMPLATES : TEXT_EQUIP_TEMPLATES;
}

// Returns whether the result is a valid template. With too many attributes data comes back empty,
// but when the last check fails it still holds what was read.
bool TemplatesSkillsFromAgent(AgentId agent, AccountTemplateDataSkill* data) {
    *data = {};
    const CharCliProfessions professions = CharCliBuildGetProfessions(agent);
    data->profPrimary = TemplatesAgentPrimary(agent);
    data->profSecondary = professions.secondary;
    unsigned cursor = 0;
    while (const CharCliAttrib* attrib = CharCliAttribEnum(agent, &cursor)) {
        // Attributes without a rank take no place: base ranks of 12, 0 and 9 give two entries, 12
        // and 9.
        if (attrib->baseRank < 1)
            continue;
        // The server's list may hold more than a template does: a build of
        // that many attributes cannot be a template.
        if (data->attribCount >= ACCOUNT_TEMPLATE_ATTRIBS) {
            LogPrintf(LOG_WARNING, "Templates: agent %u has more than %u attributes, no template", agent,
                      ACCOUNT_TEMPLATE_ATTRIBS);
            *data = {};
            return false;
        }
        data->attrib[data->attribCount] = attrib->attribute;
        // A base rank above what a template can hold is lowered to the maximum and is no reason to
        // fail.
        data->attribRank[data->attribCount] = std::min<uint32_t>(attrib->baseRank, ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX);
        ++data->attribCount;
    }
    for (unsigned slot = ACCOUNT_TEMPLATE_SKILLS; slot--;) {
        SkillId skill = 0;
        uint32_t copy = 0;
        // A slot that cannot be read or holds a number outside the table becomes an empty slot,
        // and this must happen before the table is read below.
        if (!CharCliSkillBarGet(agent, slot, &skill, &copy) || skill >= SKILLS)
            skill = 0;
        const ConstSkill& record = ConstSkillGetData(skill);
        // A flagged skill is stored as the one it links to; a link equal to SKILLS means there is
        // none and the skill stays.
        if ((record.flags & SKILL_FLAG_USE_LINKED) && record.linkedSkill != SKILLS)
            skill = record.linkedSkill;
        data->skill[slot] = skill == 3068 ? 411 : skill;
    }
    // Has to come after the skills are filled in, since they decide it. A secondary that no skill
    // uses is dropped, so the template does not ask for a change of profession when it is loaded.
    if (!TemplatesUsesSecondary(*data))
        data->profSecondary = CHAR_PROFESSION_NONE;
    return AccountTemplateSkillsValid(*data);
}
