#include "qm/const/constmusic.h"

#include "qm/const/constint.h"

namespace {

const unsigned KEYED_ROWS = CONST_MUSIC_STATES - 1;  // the last row has no key
uint32_t s_keys[KEYED_ROWS];

}  // namespace

ConstMusicState ConstMusicStateGet(unsigned index) {
    ASSERT(index < CONST_MUSIC_STATES);
    if (index == KEYED_ROWS)
        return {CONST_MUSIC_ZONE_NONE, 0};
    return {CONST_MUSIC_ZONE_KEYED, s_keys[index]};
}

// The keys from their chunk: rows {u32 index, music key}.
bool IConstMusicLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, KEYED_ROWS, 1, "music state"))
        return false;
    IConstMusicReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_keys[rows.Index(r)] = rows.Word(r, 0);
    return true;
}

void IConstMusicReset() {
    for (uint32_t& key : s_keys)
        key = 0;
}
