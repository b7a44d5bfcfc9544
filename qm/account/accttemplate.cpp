// The skill and equipment codes: field widths and bounds, and the header that
// names the code's type and layout version.
#include "qm/account/accttemplate.h"

#include <cstring>

#include "qm/account/accttplbits.h"
#include "qm/const/constchar.h"
#include "qm/const/constitemcolor.h"
#include "qm/const/constitempvp.h"
#include "qm/const/constskill.h"

namespace {

// Both kinds of code start with these 8 bits, the type first, so a reader can tell them apart
// before any other field.
const unsigned TYPE_BITS = 4;
const unsigned VERSION_BITS = 4;
// Raise this when a width or the field order changes: the bits carry no field names, and
// ReadHeader refuses any version but this one.
const uint32_t VERSION = 1;

// Skill code: after the header come 12 bits for the professions and the attribute count, then 10
// bits per attribute and 12 per skill.
const unsigned PROF_BITS = 4;
const unsigned COUNT_BITS = 4;
const unsigned ATTRIB_BITS = 6;
const unsigned RANK_BITS = 4;
const unsigned SKILL_BITS = 12;

// Equipment code: after the item count each item takes 4 + 9 + 2 + 4 = 19 bits plus 9 per upgrade,
// so an item with one upgrade takes 28.
const unsigned ITEM_COUNT_BITS = 3;
const unsigned SLOT_BITS = 4;
const unsigned PVP_ITEM_BITS = 9;
const unsigned UPGRADE_COUNT_BITS = 2;
const unsigned UPGRADE_BITS = 9;
const unsigned COLOR_BITS = 4;

static_assert(CHAR_PROFESSIONS <= (1u << PROF_BITS) && CHAR_ATTRIBS <= (1u << ATTRIB_BITS));
// Strict for SKILLS because the value SKILLS itself is accepted in a code; the other fields stop
// at their count minus one.
static_assert(SKILLS < (1u << SKILL_BITS) && ITEM_PVP_ITEM_COUNT <= (1u << PVP_ITEM_BITS));
static_assert(ITEM_PVP_UNLOCK_COUNT <= (1u << UPGRADE_BITS) && CONST_ITEM_COLORS <= (1u << COLOR_BITS));

void WriteHeader(AcctTplWriter* writer, unsigned type) {
    writer->Put(type, TYPE_BITS);
    writer->Put(VERSION, VERSION_BITS);
}

bool ReadHeader(AcctTplReader* reader, const char code[], unsigned type) {
    // Left unset on purpose: the && chain compares them only after both reads have succeeded.
    uint32_t codeType, version;
    return reader->Open(code) && reader->Get(TYPE_BITS, &codeType) && reader->Get(VERSION_BITS, &version) &&
           codeType == type && version == VERSION;
}

// Reads a field that must lie in [low, high].
bool GetBounded(AcctTplReader* reader, unsigned bits, uint32_t low, uint32_t high, uint32_t* value) {
    // An out-of-range value is still stored in *value, which is why the decoders read into a local
    // struct.
    return reader->Get(bits, value) && *value >= low && *value <= high;
}

// Codes in wide text (edit boxes, chat links): the alphabet is ASCII, so any
// other character is a damaged code.
bool Narrow(const wchar_t code[], char dst[ACCOUNT_TEMPLATE_CODE_CHARS * 2]) {
    unsigned i = 0;
    for (; code[i]; ++i) {
        // The last element is kept for the terminator. On failure dst is left unterminated and
        // must not be used.
        if (i + 1 >= ACCOUNT_TEMPLATE_CODE_CHARS * 2 || code[i] >= 0x80)
            return false;
        dst[i] = (char)code[i];
    }
    dst[i] = 0;
    return true;
}

// Reads the fields in exactly the order AccountTemplateEncodeSkills writes them. *out is assigned
// only after the last check, so a damaged code leaves it alone. A primary profession of 0 is
// refused, while a secondary of 0 is accepted.
bool DecodeSkills(const char code[], AccountTemplateDataSkill* out) {
    AccountTemplateDataSkill data = {};
    AcctTplReader reader;
    if (!ReadHeader(&reader, code, ACCOUNT_TEMPLATE_TYPE_SKILL) ||
        !GetBounded(&reader, PROF_BITS, 1, CHAR_PROFESSIONS - 1, &data.profPrimary) ||
        !GetBounded(&reader, PROF_BITS, 0, CHAR_PROFESSIONS - 1, &data.profSecondary) ||
        !GetBounded(&reader, COUNT_BITS, 0, ACCOUNT_TEMPLATE_ATTRIBS, &data.attribCount))
        return false;
    // attribCount was bounded above, so the loop stays inside the attrib and attribRank arrays.
    for (unsigned i = 0; i < data.attribCount; ++i)
        if (!GetBounded(&reader, ATTRIB_BITS, 0, CHAR_ATTRIBS - 1, &data.attrib[i]) ||
            !GetBounded(&reader, RANK_BITS, 0, ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX, &data.attribRank[i]))
            return false;
    // The skills have no count: every slot of the array is present in the code.
    for (uint32_t& skill : data.skill)
        if (!GetBounded(&reader, SKILL_BITS, 0, SKILLS, &skill))
            return false;
    // Data left over after the last field means the code is not one of this layout.
    if (!reader.AtEnd())
        return false;
    *out = data;
    return true;
}

// Follows the same plan as DecodeSkills: local struct, bounded fields, end check, then the
// assignment.
bool DecodeEquipment(const char code[], AccountTemplateEquipData* out) {
    AccountTemplateEquipData data = {};
    AcctTplReader reader;
    if (!ReadHeader(&reader, code, ACCOUNT_TEMPLATE_TYPE_EQUIP) ||
        !GetBounded(&reader, ITEM_COUNT_BITS, 0, ACCOUNT_TEMPLATE_ITEMS, &data.itemCount))
        return false;
    for (unsigned i = 0; i < data.itemCount; ++i) {
        AccountTemplateEquipItem& item = data.item[i];
        if (!GetBounded(&reader, SLOT_BITS, 0, ACCOUNT_TEMPLATE_EQUIP_SLOTS - 1, &item.slot) ||
            !GetBounded(&reader, PVP_ITEM_BITS, 0, ITEM_PVP_ITEM_COUNT - 1, &item.pvpItem) ||
            !GetBounded(&reader, UPGRADE_COUNT_BITS, 0, ACCOUNT_TEMPLATE_UPGRADES, &item.upgradeCount))
            return false;
        // Safe as an index only because upgradeCount was bounded just before.
        for (unsigned u = 0; u < item.upgradeCount; ++u)
            if (!GetBounded(&reader, UPGRADE_BITS, 0, ITEM_PVP_UNLOCK_COUNT - 1, &item.upgrade[u]))
                return false;
        if (!GetBounded(&reader, COLOR_BITS, 0, CONST_ITEM_COLORS - 1, &item.color))
            return false;
    }
    if (!reader.AtEnd())
        return false;
    *out = data;
    return true;
}

}  // namespace

// Applies the decoder's bounds to a filled struct, so what passes here is also accepted when read
// back. A bound changed in one place must change in the other.
bool AccountTemplateSkillsValid(const AccountTemplateDataSkill& data) {
    if (data.profPrimary < 1 || data.profPrimary >= CHAR_PROFESSIONS || data.profSecondary >= CHAR_PROFESSIONS ||
        data.attribCount > ACCOUNT_TEMPLATE_ATTRIBS)
        return false;
    for (unsigned i = 0; i < data.attribCount; ++i)
        if (data.attrib[i] >= CHAR_ATTRIBS || data.attribRank[i] > ACCOUNT_TEMPLATE_ATTRIB_RANK_MAX)
            return false;
    for (uint32_t skill : data.skill)
        if (skill > SKILLS)
            return false;
    return true;
}

bool AccountTemplateEquipmentValid(const AccountTemplateEquipData& data) {
    if (data.itemCount > ACCOUNT_TEMPLATE_ITEMS)
        return false;
    // Checks ranges only; two items with the same slot pass.
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateEquipItem& item = data.item[i];
        if (item.slot >= ACCOUNT_TEMPLATE_EQUIP_SLOTS || item.pvpItem >= ITEM_PVP_ITEM_COUNT ||
            item.upgradeCount > ACCOUNT_TEMPLATE_UPGRADES || item.color >= CONST_ITEM_COLORS)
            return false;
        for (unsigned u = 0; u < item.upgradeCount; ++u)
            if (item.upgrade[u] >= ITEM_PVP_UNLOCK_COUNT)
                return false;
    }
    return true;
}

bool AccountTemplateEncodeSkills(const AccountTemplateDataSkill& data, char code[ACCOUNT_TEMPLATE_CODE_CHARS]) {
    // Emptied first, so a refused template leaves an empty string and not an old code.
    code[0] = 0;
    // Must come before any Put, since the fields have fixed widths: a rank of 16, for example,
    // would need five bits where RANK_BITS has four.
    if (!AccountTemplateSkillsValid(data))
        return false;
    AcctTplWriter writer;
    WriteHeader(&writer, ACCOUNT_TEMPLATE_TYPE_SKILL);
    writer.Put(data.profPrimary, PROF_BITS);
    writer.Put(data.profSecondary, PROF_BITS);
    writer.Put(data.attribCount, COUNT_BITS);
    for (unsigned i = 0; i < data.attribCount; ++i) {
        writer.Put(data.attrib[i], ATTRIB_BITS);
        writer.Put(data.attribRank[i], RANK_BITS);
    }
    for (uint32_t skill : data.skill)
        writer.Put(skill, SKILL_BITS);
    writer.Finish(code);
    return true;
}

bool AccountTemplateEncodeEquipment(const AccountTemplateEquipData& data, char code[ACCOUNT_TEMPLATE_CODE_CHARS]) {
    code[0] = 0;
    if (!AccountTemplateEquipmentValid(data))
        return false;
    AcctTplWriter writer;
    WriteHeader(&writer, ACCOUNT_TEMPLATE_TYPE_EQUIP);
    writer.Put(data.itemCount, ITEM_COUNT_BITS);
    // Items vary in length, so upgradeCount has to precede the upgrades: the decoder learns from
    // it how many 9-bit fields come before the color.
    for (unsigned i = 0; i < data.itemCount; ++i) {
        const AccountTemplateEquipItem& item = data.item[i];
        writer.Put(item.slot, SLOT_BITS);
        writer.Put(item.pvpItem, PVP_ITEM_BITS);
        writer.Put(item.upgradeCount, UPGRADE_COUNT_BITS);
        for (unsigned u = 0; u < item.upgradeCount; ++u)
            writer.Put(item.upgrade[u], UPGRADE_BITS);
        writer.Put(item.color, COLOR_BITS);
    }
    writer.Finish(code);
    return true;
}

bool AccountTemplateDecodeSkills(const char code[], AccountTemplateDataSkill* data) {
    if (DecodeSkills(code, data))
        return true;
    // DecodeSkills did not touch *data, so it is cleared here; a caller that ignores the result
    // sees zero counts and not the previous template.
    memset(data, 0, sizeof(*data));
    return false;
}

bool AccountTemplateDecodeEquipment(const char code[], AccountTemplateEquipData* data) {
    if (DecodeEquipment(code, data))
        return true;
    memset(data, 0, sizeof(*data));
    return false;
}

bool AccountTemplateDecodeSkills(const wchar_t code[], AccountTemplateDataSkill* data) {
    // Twice the length of a code, so somewhat overlong text still reaches the decoder and is
    // judged there.
    char narrow[ACCOUNT_TEMPLATE_CODE_CHARS * 2];
    if (Narrow(code, narrow))
        return AccountTemplateDecodeSkills(narrow, data);
    // Narrow failed before the narrow overload could run, so the clearing is repeated here.
    memset(data, 0, sizeof(*data));
    return false;
}

bool AccountTemplateDecodeEquipment(const wchar_t code[], AccountTemplateEquipData* data) {
    char narrow[ACCOUNT_TEMPLATE_CODE_CHARS * 2];
    if (Narrow(code, narrow))
        return AccountTemplateDecodeEquipment(narrow, data);
    memset(data, 0, sizeof(*data));
    return false;
}

// Decodes the whole code and not just its header, so a damaged code counts as neither type and
// gives ACCOUNT_TEMPLATE_TYPES. Each decoder insists on its own type in the header, so trying
// skills first does not hide an equipment code.
unsigned AccountTemplateCodeType(const wchar_t code[]) {
    AccountTemplateDataSkill skills;
    if (AccountTemplateDecodeSkills(code, &skills))
        return ACCOUNT_TEMPLATE_TYPE_SKILL;
    AccountTemplateEquipData equipment;
    if (AccountTemplateDecodeEquipment(code, &equipment))
        return ACCOUNT_TEMPLATE_TYPE_EQUIP;
    return ACCOUNT_TEMPLATE_TYPES;
}
