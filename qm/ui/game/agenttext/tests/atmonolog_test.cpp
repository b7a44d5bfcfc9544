// What a speech bubble makes of its line: links, paragraph marks, the chat
// filter through its seam, shortening; how long it shows; where its tail is.
#include <gtest/gtest.h>

#include <cwchar>

#include "qm/ui/game/agenttext/agenttext.h"

namespace {

TEST(AtMonolog, TheLineAsTheBubbleShowsIt) {
    const struct {
        const wchar_t* said;
        bool shorten;
        const wchar_t* shown;
    } cases[] = {
        {L"Look at [this;1234] and [that;5678]", false, L"Look at [this] and [that]"},
        {L"[;x] and [a;b]", false, L"[;x] and [a;b]"},  // no text: the step stops at once
        {L"[a;b] then [x;] and [c;d]", false, L"[a] then [x;] and [c;d]"},
        {L"[a] [b;c]", false, L"[a] [b;c]"},  // a "]" before the ";": no group
        {L"<p>Hello<p>world", false, L"Helloworld"},
        {L"a<b<p>", false, L"a<b<p>"},
        {L"<p>a<b<p>", false, L"a<b<p>"},
        {L"1234567890123456789012345678901", true, L"1234567890123456789012345678901"},
        {L"12345678901234567890123456789012", true, L"1234567890123456789012345678..."},
        {L"12345678901234567890123456789012", false, L"12345678901234567890123456789012"},
        {L"", true, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtMonologText(c.said, 0, c.shorten), c.shown);
}

// A filter that stars a word and drops doubled spaces, at level 1 and above.
size_t StarFilter(wchar_t text[], size_t count, unsigned level) {
    if (!level)
        return count;
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 3 <= count && !wcsncmp(text + i, L"bad", 3)) {
            text[out++] = '*', text[out++] = '*', text[out++] = '*';
            i += 2;
        } else if (!(text[i] == ' ' && out && text[out - 1] == ' ')) {
            text[out++] = text[i];
        }
    }
    return out;
}

TEST(AtMonolog, TheChatFilterRunsAfterTheMarkupAndBeforeTheCut) {
    AtSetChatFilter(StarFilter);
    EXPECT_EQ(AtMonologText(L"a bad  [bad;1] line", 1, false), L"a *** [***] line");
    EXPECT_EQ(AtMonologText(L"a bad  line", 0, false), L"a bad  line");
    EXPECT_EQ(AtMonologText(L"bad bad bad bad bad bad bad bad bad", 2, true), L"*** *** *** *** *** *** *** ...");
    AtSetChatFilter(nullptr);
    EXPECT_EQ(AtMonologText(L"a bad  line", 1, false), L"a bad  line");
}

TEST(AtMonolog, ShowsByItsLengthAndItsTailStaysUnderTheAgent) {
    EXPECT_FLOAT_EQ(AtMonologSeconds(20), 2.5f);  // then a second's fade
    EXPECT_FLOAT_EQ(AtMonologSeconds(0), 1);
    const struct {
        float anchor, position, width, content, tail;
    } cases[] = {
        {50, 0, 100, 92, 46},    // under the agent
        {-30, 0, 100, 92, 4},    // agent left of the bubble: 4 from the left side
        {300, 0, 100, 92, 80},   // beyond the right side: the tail's right edge 4 from it
        {104, 100, 100, 92, 4},  // just inside the left side
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AtMonologTail(c.anchor, c.position, c.width, c.content), c.tail) << c.anchor;
}

}  // namespace
