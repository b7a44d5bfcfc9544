// The account's hero pool, as the game server reports it.
#include "qm/char/cli/charcliheropool.h"

#include <cstring>
#include <cwchar>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"

namespace {

// One static array, made on first use, holds the records. CharCliOnHeroDataMsg decodes a message
// into a record and passes it to CharCliHeroDataArrived, which checks it, replaces or adds it and
// broadcasts UI_MSG_HERO_DATA. That broadcast carries no data, so listeners have to read the pool
// again through the enumerator or the lookups.
TArray<CharCliHeroData>& Pool() {
    static TArray<CharCliHeroData> s_pool;
    return s_pool;
}

// The index counts 4-byte words from the start of the message, so 0 is the id. Copying the bytes
// avoids any demand on alignment.
uint32_t WordAt(const void* msg, unsigned index) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + 4 * index, sizeof(word));
    return word;
}

}  // namespace

bool CharCliHeroDataArrived(const CharCliHeroData& record) {
    if (!record.hero || record.hero >= CHAR_HERO_IDS || record.primary >= CHAR_HERO_PROFESSIONS ||
        record.secondary >= CHAR_HERO_PROFESSIONS) {
        LogPrintf(LOG_WARNING, "CharCli: dropped the record of hero %u: its hero or professions are out of range",
                  record.hero);
        return false;
    }
    // The search covers one character more than the longest name, so a name of exactly
    // CHAR_HERO_NAME_CHARS characters passes if its terminator follows.
    if (!wmemchr(record.name, 0, CHAR_HERO_NAME_CHARS + 1)) {
        LogPrintf(LOG_WARNING, "CharCli: dropped the record of hero %u: its name is too long", record.hero);
        return false;
    }
    // The cast drops the const of the lookup so that the record can be overwritten in place; it
    // keeps its position in the enumeration.
    CharCliHeroData* held = (CharCliHeroData*)CharCliHeroFindData(record.hero);
    if (held)
        *held = record;
    else
        Pool().Add(record);  // at most one a hero id: the ids bound the pool
    FrameBroadcast(UI_MSG_HERO_DATA, nullptr, 0);
    return true;
}

void CharCliHeroDataClear() {
    Pool().Clear();
}

const CharCliHeroData* CharCliHeroDataEnum(unsigned* cursor) {
    return *cursor < Pool().Count() ? &Pool()[(*cursor)++] : nullptr;
}

unsigned CharCliHeroGetDataCount() {
    return Pool().Count();
}

const CharCliHeroData* CharCliHeroFindData(uint32_t hero) {
    for (const CharCliHeroData& d : Pool())
        if (d.hero == hero)
            return &d;
    return nullptr;
}

// An unknown hero gives the same answer as a disabled one.
bool CharCliHeroIsEnabled(uint32_t hero) {
    const CharCliHeroData* d = CharCliHeroFindData(hero);
    return d && d->enabled;
}

int CharCliOnHeroDataMsg(const void* msg, uintptr_t) {
    CharCliHeroData d = {};
    // The order of these pointers is the order of the message: words 1 to 6 fill them in turn, and
    // the name starts at word 7, byte 28.
    uint32_t* words[] = {&d.hero, &d.agent, &d.level, &d.primary, &d.secondary, &d.enabled};
    for (unsigned i = 0; i < 6; ++i)
        *words[i] = WordAt(msg, 1 + i);
    // The room ends with the layer's terminator; a name past the kept length is refused whole.
    const wchar_t* name = (const wchar_t*)((const uint8_t*)msg + 4 * 7);
    // The length is tested before StrCopy, which would otherwise shorten the name to fit and hide
    // that it was too long.
    if (StrLen(name) > CHAR_HERO_NAME_CHARS) {
        LogPrintf(LOG_WARNING, "CharCli: dropped the record of hero %u: its name is too long", d.hero);
        return 1;
    }
    StrCopy(d.name, name, CHAR_HERO_NAME_CHARS + 1);
    CharCliHeroDataArrived(d);
    return 1;
}
