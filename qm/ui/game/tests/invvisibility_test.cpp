// The equipment visibility selectors' rules: the current mode from the
// character's bit word (the first mode of the selector whose bits match
// under its mask, 7 when none does), each mode's bits, texts and icons.
#include <gtest/gtest.h>

#include "qm/ui/game/inventory/inventory.h"

TEST(InvVisibility, TheCurrentModeFollowsTheBitsUnderEachMask) {
    struct Case {
        unsigned selector;
        uint32_t visibility;
        unsigned mode;
    };
    const Case cases[] = {
        {0, 0xff, 0}, {0, 0x01, 2}, {0, 0x02, 5}, {0, 0x00, 6}, {0, 0xfc, 6},  // the cape, bits 0x3
        {1, 0xff, 0}, {1, 0x04, 2}, {1, 0x08, 4}, {1, 0xf3, 3},               // the helm, bits 0xc
        {2, 0x30, 1}, {2, 0x10, 2}, {2, 0x20, 4}, {2, 0xcf, 3},               // costume 1, bits 0x30
        {3, 0xc0, 1}, {3, 0x40, 2}, {3, 0x80, 4}, {3, 0x3f, 3},               // costume 2, bits 0xc0
    };
    for (const Case& c : cases)
        EXPECT_EQ(InvVisibilityCurrentMode(c.selector, c.visibility), c.mode) << c.selector << " " << std::hex << c.visibility;
}

TEST(InvVisibility, ModesBitsTextsAndIcons) {
    // A mode's bits stay under its selector's mask; a mode it does not offer has none.
    EXPECT_EQ(InvVisibilityModeBits(0, 5), 0x2u);
    EXPECT_EQ(InvVisibilityModeBits(1, 4), 0x8u);
    EXPECT_EQ(InvVisibilityModeBits(2, 1), 0x30u);
    EXPECT_EQ(InvVisibilityModeBits(3, 1), 0xc0u);
    EXPECT_EQ(InvVisibilityModeBits(1, 5), 0u);
    const unsigned texts[] = {812, 89054, 813, 816, 814, 815, 817};
    for (unsigned mode = 0; mode < 7; ++mode)
        EXPECT_EQ(InvVisibilityModeText(mode), texts[mode]) << mode;
    EXPECT_EQ(InvVisibilityModeText(INV_VISIBILITY_MODE_NONE), 100298u);
    const unsigned icons[] = {0, 0, 2, 6, 4, 4, 6, 6};
    for (unsigned mode = 0; mode < 8; ++mode)
        EXPECT_EQ(InvVisibilityIcon(mode), icons[mode]) << mode;
}
