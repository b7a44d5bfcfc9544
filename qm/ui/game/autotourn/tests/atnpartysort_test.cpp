// The party sort preference's value map: key 0 yields two pairs, {1, 0}
// then {0, 1}, for the preference the catalogue names "AutoTournPartySort";
// any other key leaves the caller's null table and count 0.
#include <gtest/gtest.h>

#include <cwchar>

#include "qm/pref/prefconst.h"
#include "qm/ui/game/autotourn/autotourn.h"

TEST(AtnPartySort, KeyZeroYieldsTheTwoPairs) {
    const PrefValuePair* table = nullptr;
    unsigned count = 0;
    AtnPartySortValueMap(0, &table, &count);
    ASSERT_EQ(count, 2u);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].value, 1u);
    EXPECT_EQ(table[0].stored, 0u);
    EXPECT_EQ(table[1].value, 0u);
    EXPECT_EQ(table[1].stored, 1u);
    EXPECT_STREQ(PrefConstGetValueInfo(0).name, L"AutoTournPartySort");
}

TEST(AtnPartySort, OtherKeysLeaveTheOutputs) {
    for (unsigned key : {1u, 16u, 17u, 18u, 0xFFFFFFFFu}) {
        const PrefValuePair* table = nullptr;
        unsigned count = 0;
        AtnPartySortValueMap(key, &table, &count);
        EXPECT_EQ(table, nullptr) << key;
        EXPECT_EQ(count, 0u) << key;
    }
}
