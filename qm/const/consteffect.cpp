// The effect records, the NPC markers and the auras from their chunks: rows
// {u32 index, the record's file ids}, every id one a pseudo path can name or 0.
#include "qm/const/consteffect.h"

#include "qm/const/constint.h"

namespace {

// Keeps three separate tables of archive file ids, zero until loaded, and answers lookups in them
// by index. A loader passes its whole chunk through CheckFiles, zeroes its own table and then
// copies the rows in, so a refused chunk leaves that table as it was.
const unsigned EFFECT_WORDS = 2, MARKER_WORDS = 3, AURA_WORDS = 1;

ConstEffect s_effects[CONST_EFFECTS];
ConstNpcBang s_markers[CONST_NPC_MARKERS];
uint32_t s_auras[CONST_AURAS];

// Check has to come first: it sets up the rows that CheckFileIds then walks, and the && skips the
// second step when the first refuses the chunk.
bool CheckFiles(CConstRows* rows, const uint8_t* data, unsigned bytes, unsigned limit, unsigned words,
                const char table[]) {
    return rows->Check(data, bytes, limit, words, table) && rows->CheckFileIds(true, table);
}

}  // namespace

// CONST_EFFECTS also stands for no effect, so a caller has to test for it before asking: 2076 is
// the last valid id and 2077 fails the assert.
const ConstEffect& ConstEffectGet(unsigned effect) {
    ASSERT_TEXT(effect < CONST_EFFECTS, "effectId < EFFECTS");
    return s_effects[effect];
}

const ConstNpcBang& ConstNpcBangGet(unsigned marker) {
    ASSERT_TEXT(marker < CONST_NPC_MARKERS, "index < arrsize(s_npcBang)");
    return s_markers[marker];
}

uint32_t ConstAuraGet(unsigned aura) {
    return aura < CONST_AURAS ? s_auras[aura] : 0;
}

bool IConstEffectsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!CheckFiles(&rows, data, bytes, CONST_EFFECTS, EFFECT_WORDS, "effect"))
        return false;
    // Clears this table alone, since IConstEffectsReset would also wipe markers and auras already
    // loaded; effects the new chunk leaves out end as zeros.
    for (ConstEffect& effect : s_effects)
        effect = {};
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_effects[rows.Index(r)] = {rows.Word(r, 0), rows.Word(r, 1)};
    return true;
}

bool IConstNpcMarkersLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!CheckFiles(&rows, data, bytes, CONST_NPC_MARKERS, MARKER_WORDS, "NPC marker"))
        return false;
    for (ConstNpcBang& marker : s_markers)
        marker = {};
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_markers[rows.Index(r)] = {rows.Word(r, 0), rows.Word(r, 1), rows.Word(r, 2)};
    return true;
}

bool IConstAurasLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!CheckFiles(&rows, data, bytes, CONST_AURAS, AURA_WORDS, "aura"))
        return false;
    for (uint32_t& aura : s_auras)
        aura = 0;
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_auras[rows.Index(r)] = rows.Word(r, 0);
    return true;
}

void IConstEffectsReset() {
    for (ConstEffect& effect : s_effects)
        effect = {};
    for (ConstNpcBang& marker : s_markers)
        marker = {};
    for (uint32_t& aura : s_auras)
        aura = 0;
}
