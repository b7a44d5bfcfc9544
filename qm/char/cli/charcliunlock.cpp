// The unlock services' notifications, checked where they enter.
#include "qm/char/cli/charcliunlock.h"

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/const/constskill.h"
#include "qm/item/cli/itemcli.h"

namespace {

// The lists of the profession the server is sending.
std::vector<uint32_t> s_lists[2];

// Valid ids run from 1 to SKILLS - 1; 0 is no skill.
bool SkillOk(uint32_t skill) {
    return skill && skill < SKILLS;
}

}  // namespace

bool CharCliOnHeroOffer(uint32_t word, const CharCliHeroRecord& hero) {
    const uint32_t id = hero.words[CHAR_HERO_WORD_ID], profession = hero.words[CHAR_HERO_WORD_PROFESSION];
    if (!id || id >= HEROES || profession >= CHAR_UNLOCK_PROFESSIONS) {
        LogPrintf(LOG_WARNING, "CharCli: hero offer dropped: hero %u of profession %u", id, profession);
        return false;
    }
    // The offer points at the caller's record instead of copying it, with the count fixed at one
    // hero.
    const CharCliHeroOffer offer = {word, 1, &hero};
    FrameBroadcast(UI_MSG_HERO_OFFER, (void*)&offer, sizeof(offer));
    return true;
}

// A part is checked completely before anything is appended. One bad id, or a total past the bound,
// also discards what earlier parts put in the same list; the other list is untouched.
bool CharCliOnSkillUnlockPart(uint32_t list, unsigned count, const uint32_t ids[]) {
    std::vector<uint32_t>& into = s_lists[list ? 1 : 0];
    const char* bad = nullptr;
    // Reaching the bound exactly is allowed: 496 held plus 16 makes 512 and passes, 500 plus 16
    // makes 516 and drops the list.
    if (into.size() + count > CHAR_SKILL_UNLOCK_LIST_MAX)
        bad = "past the list's bound";
    for (unsigned i = 0; !bad && i < count; ++i)
        if (!SkillOk(ids[i]))
            bad = "a skill past the table";
    if (bad) {
        LogPrintf(LOG_WARNING, "CharCli: skill unlock list %u dropped: %s", list, bad);
        into.clear();
        return false;
    }
    into.insert(into.end(), ids, ids + count);
    return true;
}

void CharCliOnSkillUnlockEnd() {
    // The record points straight into the vectors, so they may be cleared only after the
    // broadcast. Clearing both lets the next profession's parts start from empty lists.
    const CharCliSkillUnlockLists lists = {CHAR_TRANSACTION_UNLOCK_SKILL, (uint32_t)s_lists[0].size(), s_lists[0].data(),
                                           (uint32_t)s_lists[1].size(), s_lists[1].data()};
    FrameBroadcast(UI_MSG_SKILL_UNLOCK_LISTS, (void*)&lists, sizeof(lists));
    s_lists[0].clear();
    s_lists[1].clear();
}

bool CharCliOnSkillUnlocked(uint32_t skill) {
    if (!SkillOk(skill)) {
        LogPrintf(LOG_WARNING, "CharCli: unlocked skill %u past the table dropped", skill);
        return false;
    }
    FrameBroadcast(UI_MSG_SKILL_UNLOCKED, &skill, sizeof(skill));
    return true;
}

bool CharCliOnHeroUnlocked(uint32_t hero, uint32_t appearance) {
    if (!hero || hero >= HEROES) {
        LogPrintf(LOG_WARNING, "CharCli: unlocked hero %u dropped", hero);
        return false;
    }
    const CharCliHeroUnlocked unlocked = {hero, 0, appearance};
    FrameBroadcast(UI_MSG_HERO_UNLOCKED, (void*)&unlocked, sizeof(unlocked));
    return true;
}

bool CharCliOnUpgradeUnlocked(uint32_t unlock, uint32_t pictureFile, uint32_t nameText, uint32_t descriptionText) {
    // The first failing test names the reason in the log. A description of 0 passes, as it is
    // optional, while a name of 0 doesn't.
    const char* bad = !pictureFile                             ? "no picture"
                      : !nameText || nameText >= CONST_TEXT_STRINGS ? "a name past the texts"
                      : descriptionText >= CONST_TEXT_STRINGS        ? "a description past the texts"
                                                                       : nullptr;
    if (bad) {
        LogPrintf(LOG_WARNING, "CharCli: unlocked upgrade %u dropped: %s", unlock, bad);
        return false;
    }
    // Both strings are locals because the record holds only their c_str pointers, which must stay
    // valid through the broadcast. A missing description is passed as null, not as empty text.
    const std::wstring name = TextEncodeId(nameText);
    const std::wstring description = descriptionText ? TextEncodeId(descriptionText) : L"";
    const CharCliUpgradeUnlocked unlocked = {unlock, name.c_str(), descriptionText ? description.c_str() : nullptr,
                                             pictureFile};
    FrameBroadcast(UI_MSG_UPGRADE_UNLOCKED, (void*)&unlocked, sizeof(unlocked));
    return true;
}

bool CharCliOnItemUnlockList(uint32_t kind, unsigned count, const uint32_t ids[]) {
    // This check must come before the loop: it keeps the writes inside the fixed array, as kept
    // never exceeds count.
    if (count > CHAR_ITEM_UNLOCK_LIST_MAX) {
        LogPrintf(LOG_WARNING, "CharCli: item unlock list of %u items dropped", count);
        return false;
    }
    uint32_t items[CHAR_ITEM_UNLOCK_LIST_MAX];
    unsigned kept = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The id is validated before its data is read. Kept ids are packed together in order: of
        // three ids with the second unknown, the first and third land in items[0] and items[1],
        // and kept is 2.
        if (!ItemCliValidate(ids[i]))
            LogPrintf(LOG_WARNING, "CharCli: item unlock list: unknown item %u skipped", ids[i]);
        else if (ItemCliGetData(ids[i]).type != ITEM_TYPE_COMPONENT)
            LogPrintf(LOG_WARNING, "CharCli: item unlock list: item %u is no component, skipped", ids[i]);
        else
            items[kept++] = ids[i];
    }
    const CharCliItemUnlockList list = {kind, kept, items};
    // Raised even when every id was skipped, then with a count of 0.
    FrameBroadcast(UI_MSG_ITEM_UNLOCK_LIST, (void*)&list, sizeof(list));
    return true;
}

bool CharCliOnComponentUnlocked(uint32_t kind, uint32_t oldItem, uint32_t newItem) {
    // A new item of 0 means no replacement and skips the lookup; the old item must be known in
    // either case.
    if (!ItemCliValidate(oldItem) || (newItem && !ItemCliValidate(newItem))) {
        LogPrintf(LOG_WARNING, "CharCli: component %u unlocked as %u dropped: unknown item", oldItem, newItem);
        return false;
    }
    const CharCliComponentUnlocked record = {kind, oldItem, newItem};
    FrameBroadcast(UI_MSG_COMPONENT_UNLOCKED, (void*)&record, sizeof(record));
    return true;
}

bool CharCliOnComponentDetail(uint32_t item, uint32_t cost, uint32_t targetType) {
    if (!ItemCliValidate(item) || targetType >= ITEM_TYPES) {
        LogPrintf(LOG_WARNING, "CharCli: component detail of item %u (type %u) refused", item, targetType);
        return false;
    }
    // Nothing is broadcast here: cost and target type are handed to the item client as modifiers
    // of the item. The result is that call's own, so false can also come from there without a log
    // line from this method.
    const ItemCliModifier mods[] = {{ITEM_MOD_UNLOCK_COST, cost}, {ITEM_MOD_TARGET_TYPE, targetType}};
    return ItemCliSetModifiers(item, mods, 2);
}
