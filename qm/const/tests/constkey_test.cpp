// The default key bindings as the frame system takes them.
#include <gtest/gtest.h>

#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "qm/const/constkey.h"

TEST(ConstKey, TheDefaultsFillTheFrameSystemsRemapTable) {
    static_assert(CONST_KEY_BINDINGS == KEYS);
    const unsigned* defaults = ConstKeyGetDefaultBindings();
    FrameSetKeyRemapTable(CONST_KEY_BINDINGS, defaults);
    unsigned table[CONST_KEY_BINDINGS] = {};
    FrameGetKeyRemapTable(CONST_KEY_BINDINGS, table);
    for (unsigned slot = 0; slot < CONST_KEY_BINDINGS; ++slot) {
        EXPECT_EQ(table[slot], defaults[slot]) << slot;
        EXPECT_LE(defaults[slot], 0xFFFFu) << slot;  // the account blob keeps codes in 16 bits
    }
    // Both ends and the slots that share a code.
    EXPECT_EQ(defaults[0], 137u);
    EXPECT_EQ(defaults[89], 253u);
    EXPECT_EQ(defaults[116], 116u);
    EXPECT_EQ(defaults[13], defaults[22]);
}
