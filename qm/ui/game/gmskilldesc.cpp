// The skills' texts: a description with its scaled numbers over a range of
// ranks, the text of a skill's type, and the quarter-step numbers of costs
// and times (the quarters are the stat widget's). The skill records are content: a type and flags no text
// describes are logged and shown as the missing text.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmskilltest.h"

namespace {

const unsigned TEXT_EMPTY = 1, TEXT_NUMBER = 4, TEXT_RANGE = 859;
const unsigned TEXT_WITH_TYPE = 876, TEXT_WITHOUT_TYPE = 877;
const unsigned PREF_FLAG_CONCISE_SKILLS = 50;
// The title value of a skill that belongs to no title.
const unsigned TITLE_NONE = 48;
const uint32_t TYPE_ATTACK = 14, TYPE_GLOBAL = 22;
const uint32_t FLAG_VARIANT = 0x800000;
const wchar_t GROWS_OPEN[] = L"<c=#8fff8f>", GROWS_CLOSE[] = L"</c>";

// The type texts: plain, elite, half range, elite half range, touch, elite
// touch; 0 where the form has no text.
struct TypeRow {
    // The order of ids is the index Form returns. Shorter initialisers leave the remaining ids 0,
    // which the lookup reports as missing.
    uint32_t type;
    unsigned ids[6];
};
// Types 14, 17, 18 and 22 have no row because GmSkillTypeTextId handles them before it searches
// here. Type 6 repeats its plain and elite ids under touch, so a touch skill of that type still
// finds a text.
const TypeRow TYPES[] = {
    {1, {34036}},  {2, {931}},  {3, {956, 957}},  {4, {948, 949, 64890, 71977, 64891, 64889}},
    {5, {946, 947, 64887, 71976, 64888, 64886}},  {6, {950, 951, 0, 0, 950, 951}},
    {7, {936, 937, 82819, 82818, 64885, 64884}},  {8, {940, 941}},  {9, {32224, 32225}},
    {10, {960, 961, 71979, 71978, 64895, 64894}},  {11, {32222, 32223}},  {12, {952, 953}},  {13, {52243}},
    {15, {944, 945}},  {16, {942, 943}},  {19, {923, 924}},  {20, {938, 939}},  {21, {958, 959}},
    {23, {32219}},  {24, {32220, 32221}},  {25, {954, 955}},  {26, {38863, 39729}},  {27, {36382, 36383}},
    {28, {18450, 18451}},  {29, {51773}},
};
// The attack skills without a combo state, by their compatibility word:
// plain, elite, half range, elite half range, touch, elite touch.
struct AttackRow {
    uint32_t compat;
    unsigned ids[6];
};
// The word is compared whole, not bit by bit: 70 has its own row, and a word such as 3 matches
// none even though 1 and 2 are both present.
const AttackRow ATTACKS[] = {
    {1, {913, 914}},  {2, {915, 916, 64883, 71973}},  {16, {917, 918}},  {32, {36630, 36631}},
    {64, {36632, 36633, 0, 0, 71975, 71974}},  {70, {40705, 40706}},  {128, {921, 922}},  {185, {919, 920}},
    {255, {911, 912}},
};

// Gives the column of the id tables: 0, 2 or 4 for plain, half range or touch, plus 1 for elite,
// so an elite touch skill gets 5. Half range would win over touch, but the caller turns away a
// record with both.
unsigned Form(uint32_t flags) {
    const bool elite = flags & SKILLFLAG_ELITE, half = flags & SKILLFLAG_HALF_RANGE, touch = flags & SKILLFLAG_TOUCH;
    return (half ? 2 : touch ? 4 : 0) + (elite ? 1 : 0);
}

// Logs the skill and gives an id that can be shown like any other, so callers need no separate
// path for the failure.
unsigned Missing(SkillId skill) {
    LogPrintf(LOG_WARNING, "There is no string to describe skill %u's type.", skill);
    return GM_SKILL_TYPE_TEXT_MISSING;
}

// Looks first at the combo state the attack provides, then at the weapon word. The flags are the
// ones the caller has already masked, not the record's own.
unsigned AttackText(SkillId skill, const ConstSkill& s, uint32_t flags) {
    const unsigned form = Form(flags);
    if (s.comboProvided >= 1 && s.comboProvided <= 3) {
        const unsigned byCombo[3] = {927, 929, 925};
        // Each base id is the plain form and the next one the elite: combo state 2 on an elite
        // skill gives 929 + 1 = 930. Forms from 2 up have no text here and fall through to the
        // log.
        if (form < 2 && s.weaponBits == 8)
            return byCombo[s.comboProvided - 1] + form;
        if (form < 2 && s.weaponBits == 185)
            return 919 + form;
        LogPrintf(LOG_WARNING,
                  "There is no string to describe an attack skill that provides combo state %u and has attackCompat "
                  "flags of 0x%04x. (skill %u)",
                  s.comboProvided, s.weaponBits, skill);
        return GM_SKILL_TYPE_TEXT_MISSING;
    }
    // Only attacks without a combo state use the table. A state above 3 passes both tests and ends
    // at the log below.
    if (!s.comboProvided)
        for (const AttackRow& row : ATTACKS)
            if (row.compat == s.weaponBits && row.ids[form])
                return row.ids[form];
    LogPrintf(LOG_WARNING, "There is no string to describe an attack skill with attackCompat flags of 0x%04x. (skill %u)",
              s.weaponBits, skill);
    return GM_SKILL_TYPE_TEXT_MISSING;
}

// Appends one value to out, as a single number or a range, inside colour tags when the value
// depends on the rank.
void AppendScaled(TArray<wchar_t>* out, const uint32_t values[2], unsigned low, unsigned high) {
    const GmSkillScaled v = GmSkillGetScaledValue(values, low, high);
    TArray<wchar_t> number;
    // Compares the scaled results, so a single rank gives one number, and so does a range over
    // which the value comes out the same.
    if (v.low == v.high) {
        const TextParam p[] = {{TEXT_PARAM_NUM1, v.high, nullptr}, {}};
        TextBufferEncodeParams(&number, TEXT_NUMBER, p);
    } else {
        const TextParam p[] = {{TEXT_PARAM_NUM1, v.low, nullptr}, {TEXT_PARAM_NUM1 + 1, v.high, nullptr}, {}};
        TextBufferEncodeParams(&number, TEXT_RANGE, p);
    }
    // Decided apart from the number's form: a growing value shown at one rank is a single number
    // but is still coloured.
    if (!v.grows) {
        TextBufferAppendCoded(out, number.Ptr());
        return;
    }
    // The three pieces are appended in this order so that the closing tag ends the colour right
    // after the number and the text that follows keeps its own.
    TextBufferAppendCoded(out, TextEncodeLiteral(GROWS_OPEN));
    TextBufferAppendCoded(out, number.Ptr());
    TextBufferAppendCoded(out, TextEncodeLiteral(GROWS_CLOSE));
}

}  // namespace

unsigned GmSkillGetDescriptionRankMax(SkillId skill) {
    return ConstSkillGetData(skill).title != TITLE_NONE ? GM_SKILL_TITLE_RANK_MAX : GM_SKILL_ATTRIBUTE_RANK_MAX;
}

// Whether it grows is told by the record's two end values and not by the results: {10, 40} grows
// even when both ranks are equal, {10, 10} never does.
GmSkillScaled GmSkillGetScaledValue(const uint32_t values[2], unsigned lowRank, unsigned highRank) {
    return {ConstSkillScale(lowRank, values[0], values[1]), ConstSkillScale(highRank, values[0], values[1]),
            values[0] != values[1]};
}

unsigned GmSkillGetTypeTextId(SkillId skill, bool plain) {
    // Reads the player's preference and leaves the choice to GmSkillTypeTextId, which takes it as
    // an argument and so does not depend on the setting.
    return GmSkillTypeTextId(skill, plain, PrefGetFlag(PREF_FLAG_CONCISE_SKILLS) != 0);
}

unsigned GmSkillTypeTextId(SkillId skill, bool plain, bool concise) {
    const ConstSkill& s = ConstSkillGetData(skill);
    // These two types carry no type text at all. GmSkillBuildDescription recognises the result and
    // uses the template without a type.
    if (s.type == 17 || s.type == 18)
        return GM_SKILL_TYPE_TEXT_NONE;
    // A copy, because the masks below must leave the record's own flags alone; the variant test
    // further down still reads those.
    uint32_t flags = s.flags;
    if (plain)
        flags &= ~(SKILLFLAG_TOUCH | SKILLFLAG_ELITE | SKILLFLAG_HALF_RANGE);
    // Elite survives this mask but not the one for plain. The touch and half-range forms are
    // therefore reached only with concise set and plain not set.
    if (!concise)
        flags &= ~(SKILLFLAG_TOUCH | SKILLFLAG_HALF_RANGE);
    if ((flags & SKILLFLAG_TOUCH) && (flags & SKILLFLAG_HALF_RANGE))
        return Missing(skill);  // a record no form fits
    if (s.type == TYPE_ATTACK)
        return AttackText(skill, s, flags);
    const bool elite = flags & SKILLFLAG_ELITE;
    // Global skills are told apart by title first and by profession second, so title 40 decides
    // whatever the profession is.
    if (s.type == TYPE_GLOBAL) {
        if (s.title == 40)
            return 73526 + elite;
        // The elite flag adds 1 to the base id: profession 2 gives 932 or 933, profession 8 gives
        // 934 or 935.
        if (s.profession == 2 || s.profession == 8)
            return (s.profession == 2 ? 932 : 934) + elite;
        LogPrintf(LOG_WARNING,
                  "There is no string to describe a global skill that is associated with profession %u and title %u. "
                  "(skill %u)",
                  s.profession, s.title, skill);
        return GM_SKILL_TYPE_TEXT_MISSING;
    }
    for (const TypeRow& row : TYPES) {
        if (row.type != s.type)
            continue;
        const unsigned id = row.ids[Form(flags)];
        // The type is known but this form of it has no text, for instance half range on type 6.
        if (!id)
            return Missing(skill);
        // Type 6 with the variant flag has a pair of ids of its own, which takes the place of the
        // one found in the table.
        if (s.type == 6 && (s.flags & FLAG_VARIANT))
            return elite ? 92312 : 92313;
        return id;
    }
    // Reached when no row has the type.
    return Missing(skill);
}

// Builds from the inside out: the three numbers, then the body that holds them, then the template
// that joins type, body and attribute line. The result is written to the caller's buffer.
const wchar_t* GmSkillBuildDescription(SkillId skill, unsigned lowRank, unsigned highRank, bool concise,
                                       TArray<wchar_t>* buffer) {
    // Skill 0 stands for no skill and has no description, so callers must sort it out first.
    ASSERT(skill && skill < SKILLS);
    const ConstSkill& s = ConstSkillGetData(skill);
    // The parameters below hold plain pointers into these arrays, so the arrays must stay alive
    // and unchanged until the body has been encoded.
    TArray<wchar_t> values[3];
    AppendScaled(&values[0], s.value1, lowRank, highRank);
    AppendScaled(&values[1], s.value2, lowRank, highRank);
    AppendScaled(&values[2], s.value3, lowRank, highRank);
    // The attributes' and titles' names are not in the client's tables yet:
    // their line is left empty.
    TArray<wchar_t> line;
    TextBufferEncodeId(&line, TEXT_EMPTY);
    TArray<wchar_t> body;
    const TextParam bodyParams[] = {{TEXT_PARAM_SEGMENT1, 0, values[0].Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 1, 0, values[1].Ptr()},
                                    {TEXT_PARAM_SEGMENT1 + 2, 0, values[2].Ptr()},
                                    {}};
    TextBufferEncodeParams(&body, concise ? s.conciseTextId : s.fullTextId, bodyParams);
    const unsigned type = GmSkillGetTypeTextId(skill, false);
    // Only the id for no text takes this path. The id for a missing text goes on below and is
    // shown in the type's place.
    if (type == GM_SKILL_TYPE_TEXT_NONE) {
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, body.Ptr()}, {TEXT_PARAM_SEGMENT1 + 1, 0, line.Ptr()}, {}};
        return TextBufferEncodeParams(buffer, TEXT_WITHOUT_TYPE, p);
    }
    TArray<wchar_t> typeText;
    TextBufferEncodeId(&typeText, type);
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, typeText.Ptr()},
                           {TEXT_PARAM_SEGMENT1 + 1, 0, body.Ptr()},
                           {TEXT_PARAM_SEGMENT1 + 2, 0, line.Ptr()},
                           {}};
    return TextBufferEncodeParams(buffer, TEXT_WITH_TYPE, p);
}

const wchar_t* GmSkillGetDescriptionText(SkillId skill, TArray<wchar_t>* buffer) {
    // Spans every rank, so growing values appear as ranges: 0 to 12 for an attribute's skill, 0 to
    // 15 for a title's.
    return GmSkillBuildDescription(skill, 0, GmSkillGetDescriptionRankMax(skill),
                                   PrefGetFlag(PREF_FLAG_CONCISE_SKILLS) != 0, buffer);
}

const wchar_t* GmSkillGetDescriptionAtRank(SkillId skill, unsigned rank, TArray<wchar_t>* buffer) {
    // With the low and the high rank equal, each value comes out as one number instead of a range.
    return GmSkillBuildDescription(skill, rank, rank, PrefGetFlag(PREF_FLAG_CONCISE_SKILLS) != 0, buffer);
}
