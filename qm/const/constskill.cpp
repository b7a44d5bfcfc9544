// The skills' records from their chunk of the constant tables' file.
#include "qm/const/constskill.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/file.h"
#include "qm/const/constchar.h"
#include "qm/const/constint.h"

namespace {

// The chunk's rows: {u32 skill, the record's 160 bytes as 40 words}.
const unsigned RECORD_WORDS = CONST_SKILL_BYTES / 4;

ConstSkill s_skills[SKILLS];

// Zero is a valid skill and effect index, so a record of plain zeros would refer to skill 0 and
// effect 0. The fields with a none value are therefore set one by one after the clearing.
void SetDefault(ConstSkill* s, SkillId id) {
    *s = {};
    s->id = id;
    s->attribute = CHAR_ATTRIBS;
    s->title = TITLES;
    s->linkedSkill = SKILLS;
    s->rechargeSeconds = CONST_SKILL_RECHARGE_NONE;
    s->nameTextId = CONST_TEXT_NONE;
    s->altSkill = SKILLS;
    s->effect = CONST_SKILL_EFFECT_NONE;
    s->conciseTextId = CONST_TEXT_NONE;
    s->fullTextId = CONST_TEXT_NONE;
}

// Runs during static initialisation, after s_skills is in place, so a lookup without any load
// finds the none values.
[[maybe_unused]] const bool s_skillDefaults = (IConstSkillsReset(), true);

// The fields of a record, each read at its offset.
void Read(const uint8_t* row, size_t offset, uint8_t* out) {
    *out = row[offset];
}
void Read(const uint8_t* row, size_t offset, uint16_t* out) {
    *out = (uint16_t)LeGet16(row + offset);
}
void Read(const uint8_t* row, size_t offset, uint32_t* out) {
    *out = LeGet32(row + offset);
}
void Read(const uint8_t* row, size_t offset, float* out) {
    // LeGet32 settles the byte order first; memcpy then moves the bits into the float without a
    // numeric conversion.
    const uint32_t bits = LeGet32(row + offset);
    memcpy(out, &bits, sizeof(*out));
}
// Element i is read at offset + i * sizeof(T): value1, at offset 92, takes its two words from 92
// and 96.
template <typename T, size_t N>
void Read(const uint8_t* row, size_t offset, T (*out)[N]) {
    for (size_t i = 0; i < N; ++i)
        Read(row, offset + i * sizeof(T), &(*out)[i]);
}

// The struct's offsets double as the row's offsets, so moving a field in ConstSkill also moves
// where it is read from.
#define READ_FIELD(field) Read(row, offsetof(ConstSkill, field), &s->field)

// Reserved fields are not read and stay 0 whatever the row holds. A field added to ConstSkill also
// stays 0 until it has a line here.
void Decode(const uint8_t* row, ConstSkill* s) {
    *s = {};
    READ_FIELD(id);
    READ_FIELD(chapter);
    READ_FIELD(type);
    READ_FIELD(flags);
    READ_FIELD(comboRequired);
    READ_FIELD(weaponBits);
    READ_FIELD(profession);
    READ_FIELD(attribute);
    READ_FIELD(title);
    READ_FIELD(linkedSkill);
    READ_FIELD(comboProvided);
    READ_FIELD(targetType);
    READ_FIELD(cost);
    READ_FIELD(energyIndex);
    READ_FIELD(healthSacrifice);
    READ_FIELD(adrenaline);
    READ_FIELD(activationSeconds);
    READ_FIELD(upkeep);
    READ_FIELD(value3);
    READ_FIELD(rechargeSeconds);
    READ_FIELD(iconFileId);
    READ_FIELD(altIconFileId);
    READ_FIELD(nameTextId);
    READ_FIELD(value1);
    READ_FIELD(value2);
    READ_FIELD(altSkill);
    READ_FIELD(animations);
    READ_FIELD(effectFiles);
    READ_FIELD(effect);
    READ_FIELD(streak);
    READ_FIELD(conciseTextId);
    READ_FIELD(fullTextId);
}

#undef READ_FIELD

// Zero is tested first because 0 - 1 wraps to the largest value and would fail the range test. The
// ids accepted besides 0 are 1 to FILE_PSEUDO_PATH_IDS.
bool IsFileIdOrNone(uint32_t fileId) {
    return !fileId || fileId - 1 < FILE_PSEUDO_PATH_IDS;
}

// What callers look up by a record's ids must exist: a bad one refuses the table.
const char* CheckRecord(const ConstSkill& s, unsigned index) {
    // The record repeats the row's index in its own id field, and the two must agree.
    if (s.id != index)
        return "skill id";
    // SKILLS itself passes, since it is the none value; the same goes for CONST_SKILL_EFFECT_NONE
    // below.
    if (s.linkedSkill > SKILLS || s.altSkill > SKILLS)
        return "skill reference";
    if (s.effect > CONST_SKILL_EFFECT_NONE)
        return "effect";
    bool files = IsFileIdOrNone(s.iconFileId) && IsFileIdOrNone(s.altIconFileId);
    for (uint32_t fileId : s.effectFiles)
        files = files && IsFileIdOrNone(fileId);
    return files ? nullptr : "file id";
}

}  // namespace

const ConstSkill& ConstSkillGetData(SkillId skill) {
    ASSERT(skill < SKILLS);
    return s_skills[skill];
}

bool IConstSkillsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, SKILLS, RECORD_WORDS, "skill"))
        return false;
    // The first pass decodes into a temporary only to check it. The table is not touched until all
    // rows have passed, so a refusal at the last row still leaves s_skills as it was.
    for (unsigned r = 0; r < rows.Count(); ++r) {
        ConstSkill skill;
        Decode(rows.RowBytes(r), &skill);
        if (const char* what = CheckRecord(skill, rows.Index(r)))
            return IConstDamaged("skill", what);
    }
    // Skills without a row must not keep records from an earlier load.
    IConstSkillsReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        Decode(rows.RowBytes(r), &s_skills[rows.Index(r)]);
    return true;
}

void IConstSkillsReset() {
    for (SkillId id = 0; id < SKILLS; ++id)
        SetDefault(&s_skills[id], id);
}

// Works in double so that a value falling with rank gives a negative step instead of wrapping.
// From 10 to 20 at rank 4 the step is 40 / 15 = 2.67, rounded to 3, giving 13. Ranks above 15
// continue the line: from 20 to 5 at rank 21 it reaches -1, which returns 0.
uint32_t ConstSkillScale(unsigned rank, uint32_t value0, uint32_t value15) {
    const double value = (double)value0 + std::round(((double)value15 - (double)value0) * rank / 15);
    return value > 0 ? (uint32_t)value : 0;
}
