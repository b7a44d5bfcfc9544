// The effect records from their chunk, rows {u32 index, file, alternate
// file}, and the auras from theirs, rows {u32 index, file}.
#include "qm/const/consteffect.h"

#include "qm/const/constint.h"

namespace {

ConstEffect s_effects[CONST_EFFECTS];
uint32_t s_auras[CONST_AURAS];

}  // namespace

const ConstEffect& ConstEffectGet(unsigned effect) {
    ASSERT(effect < CONST_EFFECTS);
    return s_effects[effect];
}

uint32_t ConstAuraGet(unsigned aura) {
    return aura < CONST_AURAS ? s_auras[aura] : 0;
}

bool IConstEffectsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_EFFECTS, 2, "effect") || !rows.CheckFileIds(true, "effect"))
        return false;
    IConstEffectsReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_effects[rows.Index(r)] = {rows.Word(r, 0), rows.Word(r, 1)};
    return true;
}

bool IConstAurasLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_AURAS, 1, "aura") || !rows.CheckFileIds(true, "aura"))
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
    for (uint32_t& aura : s_auras)
        aura = 0;
}
