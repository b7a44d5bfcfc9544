#include <gtest/gtest.h>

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

    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    EXPECT_EQ(CharCliAccountNameGet(), nullptr);  // each context has its own
    PropContextSet(nullptr);
    PropContextDestroy(context);

    CharCliAccountNameSet(nullptr, nullptr);
    EXPECT_EQ(CharCliAccountNameGet(), nullptr);
}

TEST(CharCliPlayer, NamesByPlayerId) {
    EXPECT_EQ(CharCliPlayerGetName(1), nullptr);
    CharCliPlayerSetName(1, L"Aria Vale");
    CharCliPlayerSetName(2, L"A name far longer than any character's");
    CharCliPlayerSetName(3, L"Third");
    EXPECT_STREQ(CharCliPlayerGetListName2(1), L"Aria Vale");
    EXPECT_EQ(StrLen(CharCliPlayerGetName(2)), CHAR_NAME_CHARS - 1);
    CharCliPlayerSetName(1, L"Renamed");
    EXPECT_STREQ(CharCliPlayerGetName(1), L"Renamed");
    CharCliPlayerSetName(1, nullptr);
    EXPECT_EQ(CharCliPlayerGetName(1), nullptr);
    EXPECT_STREQ(CharCliPlayerGetName(3), L"Third");
    CharCliPlayerSetName(9, nullptr);  // an unknown player is no fault
    CharCliPlayerClearAll();
    EXPECT_EQ(CharCliPlayerGetName(3), nullptr);
}
