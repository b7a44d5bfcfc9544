// The chat's client state: the history walk, the log ring, plain names, the
// word filter and the channels' hiding preferences.
#include <gtest/gtest.h>

#include <string>

#include "qm/chat/chat.h"

namespace {

// The state outlives each test, so it is emptied after every one to keep the tests independent of
// their order.
class ChatTest : public testing::Test {
protected:
    void TearDown() override {
        ChatShutdown();
        // With a count of 0 the null array is never read, and the word list ends up empty.
        ChatFilterSetWords(nullptr, 0);
    }
};

// Turns a null result into text, since building a std::wstring from a null pointer is undefined.
std::wstring Or(const wchar_t* text) {
    return text ? text : L"(none)";
}

TEST_F(ChatTest, HistoryWalksBackAndForthAndKeepsTheNewestFifty) {
    ChatEditAddHistory(L"one");
    ChatEditAddHistory(L"two");
    ChatEditAddHistory(L"three");
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"three");
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"two");
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"one");
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"(none)") << "the oldest is the end";
    // The failed Prev left the cursor on "one", so one step newer is "two".
    EXPECT_EQ(Or(ChatEditHistoryNext()), L"two");
    EXPECT_EQ(Or(ChatEditHistoryNext()), L"three");
    EXPECT_EQ(Or(ChatEditHistoryNext()), L"(none)") << "past the newest: the empty line";
    // The null from Next moved the cursor past the newest line, so walking back starts at "three"
    // again.
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"three");
    ChatEditHistoryReset();
    EXPECT_EQ(Or(ChatEditHistoryPrev()), L"three") << "a reset starts from the newest again";

    // With the three lines above, 63 are added in all. The limit of 50 keeps the last ones, "10"
    // to "59".
    for (int i = 0; i < 60; ++i)
        ChatEditAddHistory(std::to_wstring(i).c_str());
    unsigned count = 0;
    std::wstring oldest;
    // The last line added left the cursor past the newest, so this walk visits every kept line and
    // ends on the oldest.
    while (const wchar_t* line = ChatEditHistoryPrev()) {
        oldest = line;
        ++count;
    }
    EXPECT_EQ(count, CHAT_HISTORY_LINES);
    EXPECT_EQ(oldest, L"10");
}

TEST_F(ChatTest, FragmentsKeepTextAndFocusAndShutdownEmptiesThem) {
    bool focus = false;
    EXPECT_EQ(std::wstring(ChatEditGetMessageFragment(&focus)), L"");
    ChatEditSetMessageFragment(L"half a line", true);
    ChatEditSetWhisperFragment(L"Ada", false);
    EXPECT_EQ(std::wstring(ChatEditGetMessageFragment(&focus)), L"half a line");
    EXPECT_TRUE(focus);
    EXPECT_EQ(std::wstring(ChatEditGetWhisperFragment(&focus)), L"Ada");
    EXPECT_FALSE(focus);
    // Adds a name so that the null after the shutdown shows the list was emptied, not that it
    // never held one.
    ChatAddRecentName(L"Bo Reed");
    ChatShutdown();
    EXPECT_EQ(std::wstring(ChatEditGetMessageFragment(&focus)), L"");
    EXPECT_FALSE(focus);
    EXPECT_EQ(ChatGetRecentName(), nullptr);
}

TEST_F(ChatTest, RecentNamesAreThePlainFormsNewestFirst) {
    ChatAddRecentName(L"Ada  Lind");
    // The blank before the bracket is never written, because the copy stops before another visible
    // character arrives.
    ChatAddRecentName(L"Bo Reed (Mesmer)");
    EXPECT_EQ(Or(ChatGetRecentName()), L"Bo Reed");
    // The first name was stored with its double blank collapsed, so this spelling equals it and
    // moves it instead of adding a second entry.
    ChatAddRecentName(L"Ada Lind");
    EXPECT_EQ(Or(ChatGetRecentName()), L"Ada Lind") << "named again: moved to the front";
    ChatAddRecentName(L"(nobody)");
    EXPECT_EQ(Or(ChatGetRecentName()), L"Ada Lind") << "an empty plain form is no name";
}

TEST_F(ChatTest, PlainTextCollapsesBlanksAndStopsAtABracket) {
    const struct {
        const wchar_t* text;
        unsigned count;
        const wchar_t* plain;
    } cases[] = {
        {L"Ada   Lind", 21, L"Ada Lind"},
        {L"  Ada\tLind  ", 21, L"Ada Lind"},
        {L"Ada Lind (Ranger)", 21, L"Ada Lind"},
        {L"Ada [GLD]", 21, L"Ada"},
        {L"Abcdefghij", 5, L"Abcd"},
        {L"<b>Ada</b>", 21, L"<b>Ada</b>"},  // only copied, never read as markup
        {L"", 21, L""},
    };
    // The buffer is larger than the biggest count in the table, so the cuts come from count alone.
    // "Abcdefghij" with count 5 leaves four characters and the terminator.
    for (const auto& c : cases) {
        wchar_t out[32];
        ChatCopyPlainText(out, c.text, c.count);
        EXPECT_EQ(std::wstring(out), c.plain) << c.text;
    }
}

TEST_F(ChatTest, FilterStarsWholeWordsInPlaceWithoutGrowing) {
    // One word is given in capitals to show that the list is folded as well as the text: "HECK"
    // stars out "heck".
    const wchar_t* const words[] = {L"darn", L"HECK"};
    ChatFilterSetWords(words, 2);
    const struct {
        const wchar_t* text;
        unsigned level;
        const wchar_t* filtered;
    } cases[] = {
        {L"darn it", 1, L"**** it"},
        {L"Oh DARN, heck!", 1, L"Oh ****, ****!"},
        {L"darning heckle", 1, L"darning heckle"},  // whole words only
        {L"<quote=4>darn", 1, L"<quote=4>****"},
        {L"darn it", 0, L"darn it"},  // level 0: unfiltered
    };
    for (const auto& c : cases) {
        // The filter writes into its argument, so each case works on its own copy. In
        // "<quote=4>darn" the ">" is no word character, which lets a match begin right after it.
        std::wstring text = c.text;
        ChatFilterText(text.data(), c.level);
        EXPECT_EQ(text, c.filtered) << c.text;
        EXPECT_EQ(text.size(), std::wstring(c.text).size());
    }
}

TEST_F(ChatTest, LogKeepsTheNewest512InOrder) {
    // Adds 515 lines, three more than fit, so "0", "1" and "2" are overwritten. The modulus keeps
    // every type below CHAT_COMM_TYPES, the value that marks the end of the walk.
    for (unsigned i = 0; i < CHAT_LOG_SIZE + 3; ++i)
        ChatLogAdd(i % CHAT_COMM_TYPES, std::to_wstring(i).c_str(), 1000 + i);
    unsigned position = 0, count = 0;
    ChatLogEntry first = ChatLogEnum(&position);
    EXPECT_EQ(std::wstring(first.text), L"3");
    EXPECT_EQ(first.time, 1003u);
    // Starts at 1 for the entry already read above. The end marker stops the loop before it is
    // counted, so count is the number of real entries.
    for (count = 1; ChatLogEnum(&position).commType != CHAT_COMM_TYPES; ++count) {
    }
    EXPECT_EQ(count, CHAT_LOG_SIZE);
}

TEST_F(ChatTest, ChannelPreferences) {
    // Indexed by channel; 93 is CHAT_PREF_NONE. Channels 1 and 11 share preference 9.
    const unsigned prefs[CHAT_COMM_TYPES] = {4, 9, 93, 8, 93, 93, 6, 93, 93, 7, 93, 9, 10, 93, 93};
    for (unsigned t = 0; t < CHAT_COMM_TYPES; ++t)
        EXPECT_EQ(ChatGetChannelPref(t), prefs[t]) << t;
}

}  // namespace
