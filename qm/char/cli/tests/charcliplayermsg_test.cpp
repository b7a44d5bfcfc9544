// A player's name and party size from the server: kept when sound, dropped
// whole when the player or the name is not.
#include <gtest/gtest.h>

#include <string>

#include "qm/char/cli/charcli.h"

namespace {

TEST(CharCliPlayerMsg, KeepsASoundNameAndSizeAndDropsTheRest) {
    const std::wstring unended(CHAR_NAME_CHARS, L'x');  // no terminator within the room
    struct Case {
        const char* name;
        uint32_t player;
        const wchar_t* text;
        bool kept;
    };
    const Case cases[] = {
        {"a name and a size", 41, L"Brannoc Hale", true},
        {"player 0", 0, L"Nobody", false},
        {"an empty name", 42, L"", false},
        {"a name without its end", 43, unended.c_str(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharCliPlayerSetNameAndSize(c.player, c.text, 3), c.kept) << c.name;
        EXPECT_EQ(CharCliPlayerGetRecord(c.player).words[CHAR_PLAYER_WORD_RANK], c.kept ? 3u : 0u) << c.name;
        if (c.kept) {
            EXPECT_STREQ(CharCliPlayerGetName(c.player), c.text) << c.name;
        } else if (c.player) {
            EXPECT_EQ(CharCliPlayerGetName(c.player), nullptr) << c.name;
        }
    }
    CharCliPlayerSetName(41, nullptr);
}

}  // namespace
