// The unlocked maps as the services send them, a word at a time.
#include "qm/char/cli/charclimapunlock.h"

#include <iterator>
#include <vector>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

// Grows to the highest word index received and is not shrunk here; words that were skipped read as
// 0.
std::vector<uint32_t> s_words;

int OnWord(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)((const uint8_t*)msg + 4);
    CharCliMapSetUnlockedWord(w[0], w[1]);
    return 1;
}

const uint32_t sWord[] = {CHAR_S_MAP_UNLOCKED, V, V};
const MsgRecvDef s_mapunlockRecvs[] = {{sWord, (unsigned)std::size(sWord), OnWord}};

}  // namespace

// The pointer is good only until a word arrives that makes the vector grow.
const uint32_t* CharCliMapGetUnlocked(unsigned* wordCount) {
    *wordCount = (unsigned)s_words.size();
    return s_words.data();
}

// Mission 70, for example, is bit 6 of word 2.
bool CharCliMapIsUnlocked(unsigned mission) {
    // A bit past the stored words counts as not set.
    return mission / 32 < s_words.size() && (s_words[mission / 32] >> (mission % 32) & 1);
}

// A word replaces the stored one whole, so a bit that is clear in the new word locks its mission
// again.
bool CharCliMapSetUnlockedWord(uint32_t index, uint32_t bits) {
    if (index >= CHAR_MAP_UNLOCKED_WORDS) {
        LogPrintf(LOG_ERROR, "CharCli: unlocked maps word %u is past the missions' and is dropped", index);
        return false;
    }
    // Words may come in any order: word 5 arriving first makes six words, with 0 to 4 zero.
    if (s_words.size() <= index)
        s_words.resize(index + 1, 0);
    s_words[index] = bits;
    return true;
}

void CharCliMapUnlockedChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_mapunlockRecvs, (unsigned)std::size(s_mapunlockRecvs));
}
