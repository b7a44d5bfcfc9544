// The tabard designer's stepping, random emblem and colour packing.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/vendor/vnguild.h"

// Walks the designer's choices as closed rings: a small step treats pattern and variant as one
// running number, a large one turns the pattern alone.
void VnTabardStep(unsigned* pattern, unsigned* variant, int step, bool large) {
    ASSERT_TEXT(pattern && variant && *pattern < VN_TABARD_PATTERNS && *variant < VN_TABARD_VARIANTS, "pattern");
    if (large) {
        *pattern = (*pattern + VN_TABARD_PATTERNS + (step < 0 ? -1 : 1)) % VN_TABARD_PATTERNS;
        return;
    }
    const unsigned all = VN_TABARD_PATTERNS * VN_TABARD_VARIANTS;
    // Adding the ring's size first keeps a step back from falling below zero: position 0 goes to
    // all - 1.
    const unsigned at = (*pattern * VN_TABARD_VARIANTS + *variant + all + (step < 0 ? -1 : 1)) % all;
    *pattern = at / VN_TABARD_VARIANTS;
    *variant = at % VN_TABARD_VARIANTS;
}

unsigned VnTabardRandomEmblem(unsigned selected, unsigned random) {
    unsigned e = random % VN_TABARD_EMBLEMS;
    if (e == selected)
        e = (e + 1) % VN_TABARD_EMBLEMS;
    return e;
}

uint32_t VnTabardPack(unsigned color, unsigned brightness) {
    ASSERT_TEXT(color < VN_TABARD_COLORS && brightness < VN_TABARD_BRIGHTNESS, "ConstColorGuildPack");
    // Brightness fills the low four bits: color 3 with brightness 5 gives 0x35.
    return color << 4 | brightness;
}
