// The class records and title tiers the server names.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliint.h"

namespace {

// Shared answer for an unknown class. It is static, so the lookups can return a reference in every
// case and callers need no null test.
const CharCliClass NO_CLASS = {0, 0, 0, 255};

}  // namespace

// The reference leads into the stored entry, so a later CharCliClassSet for the same class changes
// what it shows.
const CharCliClass& CharCliClassGetData(uint32_t classId) {
    for (const CharCliClassEntry& entry : ICharCliContext()->classes)
        if (entry.id == classId)
            return entry.record;
    return NO_CLASS;
}

// The class id counts only for agents defined as characters; for another kind the same number
// could match an unrelated class record.
const CharCliClass& CharCliAgentGetClassData(AgentId agent) {
    uint32_t kind = 0, classId = 0;
    if (!AgentGetDef(agent, &kind, &classId) || kind != QM_AGENTDEF_CHAR)
        return NO_CLASS;
    return CharCliClassGetData(classId);
}

// Overwrites in place when the id is known, which keeps one entry per class and makes the first
// match the right one.
void CharCliClassSet(uint32_t classId, const CharCliClass& record) {
    TArray<CharCliClassEntry>& classes = ICharCliContext()->classes;
    for (CharCliClassEntry& entry : classes) {
        if (entry.id == classId) {
            entry.record = record;
            return;
        }
    }
    classes.Add({classId, record});
}

// Any sex other than 0 reads the second column. A stored id of 0 means no name and gives null, as
// does a tier out of range.
const wchar_t* CharCliTitleTierGetName(unsigned tier, unsigned sex, unsigned /*withRank*/) {
    if (tier >= CHAR_TITLE_TIERS)
        return nullptr;
    const uint32_t id = ICharCliContext()->titleTierNames[tier][sex ? 1 : 0];
    return id ? TextEncodeId(id) : nullptr;
}

void CharCliTitleTierSetName(unsigned tier, unsigned sex, uint32_t textId) {
    if (tier >= CHAR_TITLE_TIERS) {
        LogPrintf(LOG_ERROR, "CharCli: refused the name of title tier %u", tier);
        return;
    }
    ICharCliContext()->titleTierNames[tier][sex ? 1 : 0] = textId;
}
