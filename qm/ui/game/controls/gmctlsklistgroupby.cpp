// The skill list's eight groupings, the orders of groups and entries, and
// the tables of its menu buttons.
#include <cmath>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/coded.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/const/constchar.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlskwidget.h"

namespace {

const unsigned TEXT_EMPTY = 1, TEXT_NUMBER_ONLY = 4;
const unsigned TEXT_NO_ATTRIBUTE = 886, TEXT_CORE_CAMPAIGN = 888, TEXT_NO_COST = 892;
const unsigned TEXT_ADRENALINE_GROUP = 58915, TEXT_ENERGY_GROUP = 58916;
const unsigned TEXT_RECHARGE_NONE = 58917, TEXT_RECHARGE_ENDLESS = 58918, TEXT_RECHARGE = 58919;
const unsigned TEXT_INSTANT = 58920, TEXT_ACTIVATION = 58921;
const unsigned TEXT_ELITE = 59869, TEXT_NOT_ELITE = 59870;
// Indexed by the result of ProfessionSortCode, 0 to 4, so its order has to follow the values
// returned there.
const unsigned TEXT_PROFESSION_BY_SORT[] = {57818, 57820, 57822, 57819, 57821};
const uint32_t SKILLFLAG_TYPE6_VARIANT = 0x800000;
const uint32_t TYPE_STANCE_LIKE = 6, TYPE_ATTACK = 14, TYPE_SHOWN_AS_10 = 16, TYPE_GLOBAL = 22;

bool AlwaysAllowed(SkillId) {
    return true;
}
unsigned NoText(unsigned) {
    return TEXT_EMPTY;
}
unsigned NoTypeText(SkillId) {
    return TEXT_EMPTY;
}
void NoTip(FrameId, SkillId, AgentId) {}
const GmCtlSkillListHooks DEFAULT_HOOKS = {AlwaysAllowed, NoTypeText, NoText, NoText, NoTip};
// Never null, since a null table is replaced by the defaults, so callers need no test. The table
// is referred to and not copied, so it has to live as long as it is set.
const GmCtlSkillListHooks* s_hooks = &DEFAULT_HOOKS;

// The attribute-or-title group of a record: 0 attribute, 1 title, 2 neither.
unsigned AttributeKind(SkillId skill, const ConstSkill& s) {
    const bool attribute = s.attribute < CHAR_ATTRIBS, title = s.title < TITLES;
    // A value equal to its limit means that the record has none; a larger one is out of range.
    // Such a record, or one with both an attribute and a title, is logged and treated as having
    // neither.
    if ((attribute && title) || s.attribute > CHAR_ATTRIBS || s.title > TITLES) {
        LogPrintf(LOG_WARNING, "SkillList: skill %u has attribute %u and title %u; grouped with neither", skill,
                  s.attribute, s.title);
        return 2;
    }
    return attribute ? 0 : title ? 1 : 2;
}

uint32_t Campaign(SkillId skill, const ConstSkill& s) {
    if (s.chapter < CONST_CHAPTERS)
        return s.chapter;
    LogPrintf(LOG_WARNING, "SkillList: skill %u has campaign %u; grouped with the core", skill, s.chapter);
    return 0;
}

uint32_t Profession(SkillId skill, const ConstSkill& s) {
    if (s.profession < CHAR_PROFESSIONS)
        return s.profession;
    LogPrintf(LOG_WARNING, "SkillList: skill %u has profession %u; grouped with none", skill, s.profession);
    return CHAR_PROFESSION_NONE;
}

// Ranks no profession first, then the user's primary, the secondary and the rest. No profession is
// tested before the user's own are looked up, so a user without a secondary does not move that
// group to rank 2. Without a user all professions share rank 4.
uint32_t ProfessionSortCode(uint32_t profession, AgentId user) {
    if (profession == CHAR_PROFESSION_NONE)
        return 0;
    if (!user)
        return 4;
    const CharCliProfessions p = CharCliBuildGetProfessions(user);
    return profession == p.primary ? 1 : profession == p.secondary ? 2 : 3;
}

// Packs what tells type groups apart into one number: 4 bits of combination stage at the top, 12
// bits of variant or weapons, 8 bits of type and 8 bits of profession. Fields a type does not use
// keep fixed values, so a plain type 5 gives 0x4000050B.
uint32_t TypeCode(SkillId skill, const ConstSkill& s) {
    uint32_t c = 4, d = 0, t = s.type, b = 11;
    if (t > 0xFF) {
        LogPrintf(LOG_WARNING, "SkillList: skill %u has type %u; grouped with type 0", skill, t);
        t = 0;
    }
    // Gives such a skill the same code as a plain type 10, 0x40000A0B, so both land in one group.
    if (s.type == TYPE_SHOWN_AS_10)
        t = 10;
    else if (s.type == TYPE_STANCE_LIKE)
        d = (s.flags & SKILLFLAG_TYPE6_VARIANT) ? 1 : 0;
    else if (s.type == TYPE_ATTACK) {
        // Attacks group by what they are made for: their weapons and the
        // combination stage they lead to.
        d = s.weaponBits & 0xFFF;
        c = s.comboProvided & 0xF;
    } else if (s.type == TYPE_GLOBAL)
        b = Profession(skill, s);
    // The masks and the earlier check of t keep each part within its bits. A type 22 skill of
    // profession 3 gives 0x40001603; an attack with weapon bits 2 and stage 1 gives 0x10020E0B.
    return (c << 28) + (d << 16) + (t << 8) + b;
}

uint32_t Strikes(const ConstSkill& s) {
    return GmCtlSkillStatAdrenalineStrikes(s.adrenaline);
}

const wchar_t* WithNumber(TArray<wchar_t>* out, unsigned id, uint32_t value) {
    const TextParam p[] = {{TEXT_PARAM_NUM1, value, nullptr}, {}};
    return TextBufferEncodeParams(out, id, p);
}
// The segment is itself coded text, such as a profession's name, and has to stay alive until this
// call returns.
const wchar_t* WithSegment(TArray<wchar_t>* out, unsigned id, const wchar_t* segment) {
    const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, segment}, {}};
    return TextBufferEncodeParams(out, id, p);
}

}  // namespace

// Passing null brings back the defaults, which allow every skill, give the empty text and set no
// tip.
void GmCtlSkillListSetHooks(const GmCtlSkillListHooks* hooks) {
    s_hooks = hooks ? hooks : &DEFAULT_HOOKS;
}

const GmCtlSkillListHooks& GmCtlSkillListGetHooks() {
    return *s_hooks;
}

// The first value of the key identifies the group; the second ranks it among the others. They
// differ where several groups share a rank and are then ordered by their titles.
GmSkillListGroupKey GmCtlSkillListGroupOf(unsigned sortMethod, SkillId skill, AgentId user) {
    ASSERT(sortMethod < SKILL_LIST_SORT_METHODS);
    const ConstSkill& s = ConstSkillGetData(skill);
    switch (sortMethod) {
    case SKILL_LIST_SORT_ATTRIBUTE: {
        const unsigned kind = AttributeKind(skill, s);
        // Attributes keep their own numbers, CHAR_ATTRIBS stands for neither, and titles start one
        // above it, so the three ranges cannot collide.
        const uint32_t code = kind == 0 ? s.attribute : kind == 1 ? s.title + CHAR_ATTRIBS + 1 : CHAR_ATTRIBS;
        return {code, kind};
    }
    case SKILL_LIST_SORT_CAMPAIGN: return {Campaign(skill, s), Campaign(skill, s)};
    case SKILL_LIST_SORT_COST: {
        // Energy is looked at before adrenaline. The offsets keep equal numbers apart and put the
        // groups in order: no cost is 0, 6 strikes are 0x10006 and an energy value of 10 is
        // 0x2000A.
        const uint32_t code = s.energyIndex ? s.energyIndex + 0x20000u : s.adrenaline ? Strikes(s) + 0x10000 : 0;
        return {code, code};
    }
    case SKILL_LIST_SORT_ELITE: {
        const uint32_t code = (s.flags & SKILLFLAG_ELITE) ? 0 : 1;
        return {code, code};
    }
    case SKILL_LIST_SORT_PROFESSION: {
        const uint32_t p = Profession(skill, s);
        // The user affects the rank only. The same skills stay together for any user, while the
        // order of the groups can change.
        return {p, ProfessionSortCode(p, user)};
    }
    case SKILL_LIST_SORT_RECHARGE: return {s.rechargeSeconds, s.rechargeSeconds};
    // All types share rank 0, so GmCtlSkillListGroupAfter orders them by title.
    case SKILL_LIST_SORT_TYPE: return {TypeCode(skill, s), 0};
    default: {
        // Groups by activation time in milliseconds: 0.75 seconds gives 750. Negative or
        // non-finite times count as instant.
        const float seconds = std::isfinite(s.activationSeconds) && s.activationSeconds > 0 ? s.activationSeconds : 0;
        const uint32_t code = (uint32_t)std::lround(std::fmin(seconds * 1000.0f, 4e9f));
        return {code, code};
    }
    }
}

// Works out the key again from one skill of the group, so title and grouping follow the same
// rules. The caller's buffer receives the coded text.
const wchar_t* GmCtlSkillListGroupTitle(unsigned sortMethod, SkillId skill, AgentId user, TArray<wchar_t>* buffer) {
    ASSERT(buffer);
    const ConstSkill& s = ConstSkillGetData(skill);
    const GmSkillListGroupKey key = GmCtlSkillListGroupOf(sortMethod, skill, user);
    switch (sortMethod) {
    case SKILL_LIST_SORT_ATTRIBUTE:
        return TextBufferEncodeId(buffer, key.sortCode == 0   ? s_hooks->attributeTextId(s.attribute)
                                          : key.sortCode == 1 ? s_hooks->titleTextId(s.title)
                                                              : TEXT_NO_ATTRIBUTE);
    case SKILL_LIST_SORT_CAMPAIGN:
        return TextBufferEncodeId(buffer, key.code ? ConstChapterGetShortText(key.code) : TEXT_CORE_CAMPAIGN);
    case SKILL_LIST_SORT_COST:
        // The larger offset is tested first, because an energy code also exceeds 0x10000. Taking
        // the offset off again gives the number to show: 0x2000A becomes 10.
        return key.code > 0x20000   ? WithNumber(buffer, TEXT_ENERGY_GROUP, key.code - 0x20000)
               : key.code > 0x10000 ? WithNumber(buffer, TEXT_ADRENALINE_GROUP, key.code - 0x10000)
                                    : TextBufferEncodeId(buffer, TEXT_NO_COST);
    case SKILL_LIST_SORT_ELITE: return TextBufferEncodeId(buffer, key.code == 0 ? TEXT_ELITE : TEXT_NOT_ELITE);
    case SKILL_LIST_SORT_PROFESSION: {
        TArray<wchar_t> name;
        TextBufferEncodeId(&name, ConstCharGetProfessionName(key.code));
        return WithSegment(buffer, TEXT_PROFESSION_BY_SORT[key.sortCode], name.Ptr());
    }
    case SKILL_LIST_SORT_RECHARGE:
        // Zero and the CONST_SKILL_RECHARGE_NONE value are special and have texts of their own;
        // neither is shown as a number of seconds.
        return key.code == 0                          ? TextBufferEncodeId(buffer, TEXT_RECHARGE_NONE)
               : key.code == CONST_SKILL_RECHARGE_NONE ? TextBufferEncodeId(buffer, TEXT_RECHARGE_ENDLESS)
                                                       : WithNumber(buffer, TEXT_RECHARGE, key.code);
    case SKILL_LIST_SORT_TYPE: return TextBufferEncodeId(buffer, s_hooks->typeTextId(skill));
    default: {
        if (!key.code)
            return TextBufferEncodeId(buffer, TEXT_INSTANT);
        TArray<wchar_t> time;
        GmSkillFormatQuarters(s.activationSeconds, &time);
        return WithSegment(buffer, TEXT_ACTIVATION, time.Ptr());
    }
    }
}

// Compares ranks first and titles only on a tie. When grouped by attribute, the attributes (rank
// 0) come in order of title, then the titles (rank 1), then the group with neither (rank 2).
bool GmCtlSkillListGroupAfter(uint32_t sortCodeA, const wchar_t* headerA, uint32_t sortCodeB, const wchar_t* headerB) {
    if (sortCodeA != sortCodeB)
        return sortCodeA > sortCodeB;
    return GmCtlSkillListEntryAfter(headerA, headerB);
}

// True only if A belongs strictly after B. Equal names give false both ways, so neither is ordered
// after the other; null counts as an empty name.
bool GmCtlSkillListEntryAfter(const wchar_t* nameA, const wchar_t* nameB) {
    return StrCmp(nameA ? nameA : L"", nameB ? nameB : L"") > 0;
}

namespace {

// The entries are indexed by the menu value, and order lists those values in the sequence to be
// shown. One count serves both arrays.
struct Menu {
    unsigned count;
    const GmSkillListMenuEntry* entries;  // by value
    const unsigned* order;
};
// The position in these tables is the value itself, so moving a row or inserting one in the middle
// changes what the existing values mean. The sequence on screen is changed in the order tables
// instead.
const GmSkillListMenuEntry SORT_ENTRIES[] = {{5, 901, 57811},     {6, 57812, 57813},  {7, 57814, 57815},
                                             {2, 59867, 59868},   {8, 57816, 57817},  {9, 57823, 57824},
                                             {10, 57825, 57826},  {11, 57827, 57828}};
const GmSkillListMenuEntry VIEW_ENTRIES[] = {{12, 57753, 57754}, {13, 57755, 57756}, {14, 57751, 57752}};
const GmSkillListMenuEntry SEALED_ENTRIES[] = {{16, 89072, 89073}, {15, 89070, 89071}};
// Each order table needs as many elements as its entry table, since the count is taken from the
// entries alone. It must hold valid indices: VIEW_ORDER shows value 2 first, then 1, then 0.
const unsigned SORT_ORDER[] = {0, 4, 6, 2, 7, 5, 3, 1};
const unsigned VIEW_ORDER[] = {2, 1, 0};
const unsigned SEALED_ORDER[] = {1, 0};

Menu GetMenu(unsigned mode) {
    switch (mode) {
    case SKILL_LIST_MENU_SORT: return {(unsigned)std::size(SORT_ENTRIES), SORT_ENTRIES, SORT_ORDER};
    case SKILL_LIST_MENU_VIEW: return {(unsigned)std::size(VIEW_ENTRIES), VIEW_ENTRIES, VIEW_ORDER};
    case SKILL_LIST_MENU_SEALED: return {(unsigned)std::size(SEALED_ENTRIES), SEALED_ENTRIES, SEALED_ORDER};
    default: ASSERT_SWITCH_UNREACHED(m_menuMode); return {0, nullptr, nullptr};
    }
}

// The lower image number of each icon's pair, indexed by icon. Icon 0 uses images 16 and 17, icon
// 5 uses 18 and 19.
const unsigned ICON_BASE[] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28, 30, 4, 2, 0, 34, 32};

}  // namespace

GmSkillListMenuEntry GmCtlSkillListMenuGetEntry(unsigned mode, unsigned value) {
    const Menu menu = GetMenu(mode);
    ASSERT(value < menu.count);
    return menu.entries[value];
}

// Hands out a pointer to a constant table, which stays valid for the whole run and must not be
// freed. The return value is its length.
unsigned GmCtlSkillListMenuGetValues(unsigned mode, const unsigned** values) {
    ASSERT(values);
    const Menu menu = GetMenu(mode);
    *values = menu.order;
    return menu.count;
}

// Request 4 takes the upper image of the pair and request 5 the lower, so icon 3 gives 10 or 9. On
// false, *image is left as it was, so the caller has to look at the result first. A disabled
// button ignores the request: icons 0 to 2 share image 11, and 3 and 4 share image 6, the two
// numbers that the pairs in ICON_BASE leave free.
bool GmCtlSkillListMenuIconImage(unsigned icon, unsigned request, bool enabled, unsigned* image) {
    ASSERT(image && icon < std::size(ICON_BASE) && (request == 4 || request == 5));
    if (enabled) {
        *image = ICON_BASE[icon] + (request == 4 ? 1 : 0);
        return true;
    }
    // Only the first five icons have a greyed image; the others are left out
    // while their button is disabled.
    if (icon > 4)
        return false;
    *image = icon <= 2 ? 11 : 6;
    return true;
}
