/*
 * Checks three small client stores: the account record, the players' names and agents, and the
 * markers. Each test writes through a setter and reads back through the getters, covering
 * replacement, removal and input the store refuses. The stores outlive a single call and there is
 * no fixture here, so each test removes what it added before it ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "qm/char/cli/charcli.h"

namespace {

const uint32_t VALUES[CHAR_ACCOUNT_VALUES] = {1, 2, 3, 4, 5, 6};

}  // namespace

// None until the server sends it; an empty name is a record all the same.
TEST(CharCliAccount, NullUntilTheServerSendsIt) {
    EXPECT_EQ(CharCliAccountNameGet(), nullptr);
    CharCliAccountNameSet(L"", VALUES);
    ASSERT_NE(CharCliAccountNameGet(), nullptr);
    EXPECT_STREQ(CharCliAccountNameGet()->name, L"");
    CharCliAccountNameSet(L"Main Account", VALUES);
    EXPECT_STREQ(CharCliAccountNameGet()->name, L"Main Account");
    EXPECT_EQ(CharCliAccountNameGet()->values[5], 6u);

    // A fresh context becomes the current one, so the account set above must not show through it.
    // The context is unset before it is destroyed, so that the current one is not left pointing at
    // it.
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    EXPECT_EQ(CharCliAccountNameGet(), nullptr);  // each context has its own
    PropContextSet(nullptr);
    PropContextDestroy(context);

    // A null name removes the record, unlike the empty name above.
    CharCliAccountNameSet(nullptr, nullptr);
    EXPECT_EQ(CharCliAccountNameGet(), nullptr);
}

TEST(CharCliPlayer, NamesByPlayerId) {
    EXPECT_EQ(CharCliPlayerGetName(1), nullptr);
    CharCliPlayerSetName(1, L"Aria Vale");
    CharCliPlayerSetName(2, L"A name far longer than any character's");
    CharCliPlayerSetName(3, L"Third");
    EXPECT_STREQ(CharCliPlayerGetListName2(1), L"Aria Vale");
    // An overlong name is cut to leave room for its terminator, not refused.
    EXPECT_EQ(StrLen(CharCliPlayerGetName(2)), CHAR_NAME_CHARS - 1);
    CharCliPlayerSetName(1, L"Renamed");
    EXPECT_STREQ(CharCliPlayerGetName(1), L"Renamed");
    // Removes the name of player 1 only; player 3 keeps its own.
    CharCliPlayerSetName(1, nullptr);
    EXPECT_EQ(CharCliPlayerGetName(1), nullptr);
    EXPECT_STREQ(CharCliPlayerGetName(3), L"Third");
    CharCliPlayerSetName(9, nullptr);  // an unknown player is no fault
    CharCliPlayerClearAll();
    EXPECT_EQ(CharCliPlayerGetName(3), nullptr);
}

// A player's agent may come before its name; a player without a name has none.
TEST(CharCliPlayer, AgentsByPlayerId) {
    EXPECT_EQ(CharCliPlayerGetAgent(4), 0u);
    CharCliPlayerSetAgent(4, 77);
    EXPECT_EQ(CharCliPlayerGetAgent(4), 77u);
    EXPECT_EQ(CharCliPlayerGetName(4), nullptr);
    CharCliPlayerSetName(4, L"Dara");
    EXPECT_EQ(CharCliPlayerGetAgent(4), 77u);
    CharCliPlayerClearAll();
    EXPECT_EQ(CharCliPlayerGetAgent(4), 0u);
}

TEST(CharCliMarker, ByIdAndRefusedWhenBad) {
    CharCliMarker m = {};
    m.markerId = 3;
    m.x = 10;
    m.y = -20;
    m.plane = 2;
    m.words[3] = 9;
    ASSERT_TRUE(CharCliMarkerSet(m));
    CharCliMarker got = {};
    ASSERT_TRUE(CharCliMarkerGet(3, &got));
    EXPECT_EQ(got.y, -20);
    EXPECT_EQ(got.plane, 2u);
    EXPECT_EQ(got.words[3], 9u);
    m.x = 11;
    ASSERT_TRUE(CharCliMarkerSet(m));  // replaces
    ASSERT_TRUE(CharCliMarkerGet(3, &got));
    EXPECT_EQ(got.x, 11);

    // A leftover value is planted so that the failed get can be seen to overwrite it.
    got.x = 5;
    EXPECT_FALSE(CharCliMarkerGet(4, &got));
    EXPECT_EQ(got.x, 0);  // zeroed
    // Each bad marker is a copy of one the store took, with a new fault: first id 0, then a
    // coordinate that is not finite under the otherwise usable id 5.
    CharCliMarker bad = m;
    bad.markerId = 0;
    EXPECT_FALSE(CharCliMarkerSet(bad));
    bad = m;
    bad.markerId = 5;
    bad.y = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(CharCliMarkerSet(bad));
    EXPECT_FALSE(CharCliMarkerGet(5, &got));
    CharCliMarkerRemove(3);
    EXPECT_FALSE(CharCliMarkerGet(3, &got));
}
