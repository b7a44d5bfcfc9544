/*
 * Packs and unpacks the eight appearance values of a 32-bit word, both directions taking shift and
 * width from one table so that they agree on the layout.
 */
#include "qm/char/cli/charcliappear.h"

#include "base/os/win32/core/ederror.h"
#include "qm/const/constappear.h"

namespace {

struct Slot {
    uint8_t first;
    uint8_t bits;
    bool isSigned;
};
// The widths add up to 32 and each slot starts where the one before ends, so widening one moves
// every later slot.
const Slot s_slots[] = {
    {0, 5, false}, {5, 5, false}, {10, 6, false}, {16, 4, false},
    {20, 2, false}, {22, 4, true}, {26, 1, false}, {27, 5, false},
};
static_assert(sizeof(s_slots) / sizeof(s_slots[0]) == CHAR_APPEARANCES);
// The constants number the properties with choices as the slots are numbered.
static_assert((unsigned)CONST_APPEARANCE_FACE == CHAR_APPEARANCE_FACE &&
              (unsigned)CONST_APPEARANCE_HAIR_COLOR == CHAR_APPEARANCE_HAIR_COLOR &&
              (unsigned)CONST_APPEARANCE_HAIR_STYLE == CHAR_APPEARANCE_HAIR_STYLE &&
              (unsigned)CONST_APPEARANCE_SKIN_COLOR == CHAR_APPEARANCE_SKIN_COLOR);

uint32_t Mask(const Slot& slot) {
    return ((1u << slot.bits) - 1) << slot.first;
}

}  // namespace

uint32_t CharCliAppearanceEncode(unsigned slot, int value) {
    ASSERT(slot < CHAR_APPEARANCES);
    const Slot& s = s_slots[slot];
    if (value == -1)
        return Mask(s);
    if (s.isSigned)
        ASSERT(value >= -(1 << (s.bits - 1)) && value < (1 << (s.bits - 1)));
    else
        ASSERT(value >= 0 && value < (1 << s.bits));
    // The mask cuts the sign bits of a negative value: body scale -8 becomes 8 << 22, or
    // 0x02000000, and decodes as 8.
    return (uint32_t)value << s.first & Mask(s);
}

uint32_t CharCliAppearanceDecode(unsigned slot, uint32_t appearance) {
    ASSERT(slot < CHAR_APPEARANCES);
    const Slot& s = s_slots[slot];
    return (appearance & Mask(s)) >> s.first;
}
