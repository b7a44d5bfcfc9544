// The chat's typed lines and the log's rewriting of received ones: the line
// composed for each tab, the message line's limit, the client's commands,
// and the quoting that keeps other players' characters their text, markup
// and all; the word filter runs on their text before it is quoted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/chat/chat.h"
#include "qm/const/consttime.h"
#include "qm/ui/game/gmchatint.h"

namespace {

TEST(GmChatLine, ComposedForEachTab) {
    const struct {
        unsigned tab;
        const wchar_t* message;
        const wchar_t* name;
        const wchar_t* line;
    } cases[] = {
        {0, L"hello", L"", L"!hello"},
        {1, L"hello", L"", L"%hello"},
        {2, L"hello", L"", L"@hello"},
        {3, L"hello", L"", L"#hello"},
        {4, L"hello", L"", L"$hello"},
        {5, L"hello", L"Ada Lind", L"\"Ada Lind,hello"},
        {3, L"!team after all", L"", L"!team after all"},  // a designator typed goes as typed
        {5, L"/dance", L"Ada Lind", L"/dance"},           // a command: no name
        {0, L"@guild", L"", L"@guild"},
        {0, L"\"Bo,hi", L"", L"\"Bo,hi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmChatComposeLine(c.tab, c.message, c.name), c.line) << c.tab << " " << c.message;
    EXPECT_EQ(GmChatComposeLine(0, std::wstring(200, L'x'), L"").size(), GM_CHAT_LINE_CHARS);
}

TEST(GmChatLine, MessageLimitLeavesRoomForDesignatorNameAndComma) {
    EXPECT_EQ(GmChatMessageLimit(0, 0), 121u);
    EXPECT_EQ(GmChatMessageLimit(3, 20), 121u);
    EXPECT_EQ(GmChatMessageLimit(5, 5), 115u);
    EXPECT_EQ(GmChatMessageLimit(5, 20), 100u);
    // designator + name + comma + message = 122
    EXPECT_EQ(1 + 5 + 1 + GmChatMessageLimit(5, 5), GM_CHAT_LINE_CHARS);
}

TEST(GmChatLine, OnlyDesignatorAndBlanksSaysNothing) {
    EXPECT_FALSE(GmChatLineHasText(L"!"));
    EXPECT_FALSE(GmChatLineHasText(L"!   \t "));
    EXPECT_TRUE(GmChatLineHasText(L"! a"));
    EXPECT_TRUE(GmChatLineHasText(L"/dance"));
}

TEST(GmChatLine, ClientCommands) {
    const GmChatCommandAsk player = {false, false, false, 0}, master = {true, true, false, 0},
                           masterNoTarget = {true, false, false, 0}, whisper = {false, false, true, 3},
                           whisperNoName = {false, false, true, 0};
    const struct {
        const wchar_t* message;
        GmChatCommandAsk ask;
        GmChatCommand command;
    } cases[] = {
        {L"/help", player, GM_CHAT_CMD_HELP},
        {L"/HeLp with words", player, GM_CHAT_CMD_HELP},  // any case, words after it ignored
        {L"/hilfe", player, GM_CHAT_CMD_HELP},
        {L"/\x30d8\x30eb\x30d7", player, GM_CHAT_CMD_HELP},
        {L"/\xb3c4\xc6c0\xc918", player, GM_CHAT_CMD_HELP},
        {L"/helpme", player, GM_CHAT_CMD_NONE},  // a whole word only
        {L"/wiki", player, GM_CHAT_CMD_WIKI},
        {L"/Credits", player, GM_CHAT_CMD_CREDITS},
        {L"/wiki  stone bridge", player, GM_CHAT_CMD_WIKI},
        {L"/report", whisper, GM_CHAT_CMD_REPORT},
        {L"/report", player, GM_CHAT_CMD_NONE},         // not on the whisper tab: sent as a line
        {L"/report", whisperNoName, GM_CHAT_CMD_NONE},  // no name: sent as a line
        {L"/report him", whisper, GM_CHAT_CMD_NONE},
        {L"/.chatDump", player, GM_CHAT_CMD_NONE},  // no game master: sent as a line
        {L"/.chatdump", master, GM_CHAT_CMD_CHAT_DUMP},
        {L"/.examine", master, GM_CHAT_CMD_EXAMINE},
        {L"/.examine", masterNoTarget, GM_CHAT_CMD_NONE},
        {L"/.examine 12", master, GM_CHAT_CMD_NONE},
        {L"/.toggleexamine", master, GM_CHAT_CMD_TOGGLE_EXAMINE},
        {L"/dance", player, GM_CHAT_CMD_NONE},
        {L"help", player, GM_CHAT_CMD_NONE},  // no slash: a chat line
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmChatFindCommand(c.message, c.ask, nullptr), c.command) << c.message;
    std::wstring rest;
    GmChatFindCommand(L"/wiki  stone bridge", player, &rest);
    EXPECT_EQ(rest, L"stone bridge");
}

TEST(GmChatLine, TablesOfTabsKeysAndColours) {
    const unsigned commTypes[] = {3, 0, 9, 11, 12, 14, GM_CHAT_COMM_NONE};
    for (unsigned tab = 0; tab <= GM_CHAT_TABS; ++tab)
        EXPECT_EQ(GmChatTabCommType(tab), commTypes[tab]) << tab;
    // The keys 1 to 5 pick the first five page buttons in display order, 3 the whisper tab.
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(GmChatKeyToTab(49 + i), GM_CHAT_TAB_ROWS[i].tab);
    EXPECT_EQ(GmChatKeyToTab(3), GM_CHAT_TAB_WHISPER);
    EXPECT_EQ(GmChatKeyToTab(54), GM_CHAT_TABS);
    EXPECT_EQ(GmChatChannelNameColor(2), GmChatChannelTextColor(2));
    EXPECT_EQ(GmChatChannelNameColor(9), 0xff00ff60u);
    EXPECT_EQ(GmChatChannelTextColor(15), 0xffccccccu);
    EXPECT_EQ(GmChatLineSpacing(1), 6u);
    EXPECT_EQ(GmChatLineSpacing(0), 2u);
}

unsigned SkillCodesOnly(const std::wstring& code) {
    return code == L"SKILLCODE" ? 0 : 2;
}
const std::wstring DISCLAIMERS[2] = {L"Skill: ", L"Gear: "};

std::wstring Process(const std::wstring& text, unsigned commType, std::vector<GmChatLink>* links = nullptr) {
    std::vector<GmChatLink> ignored;
    return GmChatProcessLine(text, commType, 1, SkillCodesOnly, DISCLAIMERS, links ? links : &ignored);
}

TEST(GmChatLog, PlayersTextIsQuotedByCount) {
    const struct {
        const wchar_t* text;
        unsigned commType;
        const wchar_t* shown;
    } cases[] = {
        {L"no player text", 3, L"no player text"},
        {L"<a=1>Ada</a>: <quote>hello", 3, L"<a=1>Ada</a>: <quote=5>hello"},
        // Markup typed by a player stays characters.
        {L"<a=1>Gus</a>: <quote><c=#ff0000>red</c>", 0, L"<a=1>Gus</a>: <quote=18><c=#ff0000>red</c>"},
        {L"<a=1>X</a>: <quote><quote>again", 0, L"<a=1>X</a>: <quote=12><quote>again"},
        // Hero lines break at paragraph marks, up to the first other tag.
        {L"<a=1>Hero</a>: <quote>one<p>two<p>three <b>x", 11, L"<a=1>Hero</a>: <quote=3>one<quote=3>two<quote=10>three <b>x"},
        {L"<a=1>X</a>: <quote>", 3, L"<a=1>X</a>: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Process(c.text, c.commType), c.shown) << c.text;
}

TEST(GmChatLog, ANameQuotedByCountHidesAQuoteInIt) {
    // A sender named "<quote>" comes quoted; the players' text begins after the real one.
    const std::wstring name = GmChatQuote(L"<quote>");
    const std::wstring line = L"<a=1>" + name + L"</a>: <quote>hi";
    EXPECT_EQ(GmChatFindPlayerText(line), line.find(L": <quote>") + 2);
    EXPECT_EQ(Process(line, 3), L"<a=1>" + name + L"</a>: <quote=2>hi");
    EXPECT_EQ(GmChatFindPlayerText(L"<quote=999>short"), std::wstring::npos) << "a count past the end";
}

TEST(GmChatLog, TemplateLinksBecomeThreeAnchors) {
    std::vector<GmChatLink> links;
    const std::wstring shown = Process(L"<a=1>Ada</a>: <quote>try [Fire;SKILLCODE] now", 0, &links);
    EXPECT_EQ(shown, L"<a=1>Ada</a>: <quote=4>try <a=2 color=@Quest><quote=8>[Skill: </a>"
                     L"<a=2 color=4292927712><quote=4>Fire</a><a=2 color=@Quest><quote=1>]</a><quote=4> now");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].anchor, 2u);
    EXPECT_EQ(links[0].code, L"SKILLCODE");
    EXPECT_EQ(links[0].name, L"Fire");
    EXPECT_EQ(links[0].type, 0u);
    // No link on the team and trade channels, nor with a code that is none, nor "[;" or ";]".
    for (unsigned commType : {3u, 12u})
        EXPECT_EQ(Process(L"<quote>[Fire;SKILLCODE]", commType), L"<quote=16>[Fire;SKILLCODE]");
    EXPECT_EQ(Process(L"<quote>[Fire;BAD]", 0), L"<quote=10>[Fire;BAD]");
    EXPECT_EQ(Process(L"<quote>[;SKILLCODE]", 0), L"<quote=12>[;SKILLCODE]");
    EXPECT_EQ(Process(L"<quote>[Fire;]", 0), L"<quote=7>[Fire;]");
}

TEST(GmChatLog, FilterRunsOnThePlayersTextBeforeItIsQuoted) {
    const wchar_t* const words[] = {L"darn"};
    ChatFilterSetWords(words, 1);
    // The quote's count is the filtered text's, so a filter can never shift it.
    EXPECT_EQ(Process(L"<a=1>darn</a>: <quote>darn it", 0), L"<a=1>darn</a>: <quote=7>**** it");
    ChatFilterSetWords(nullptr, 0);
}

}  // namespace


namespace {

class GmChatStampTest : public testing::Test {
protected:
    void SetUp() override { FrameCoreStart(640, 480); }
    void TearDown() override { FrameCoreStop(); }
};

// 2026-12-29 10:05 and 14:30 UTC as file times (100 ns since 1601).
const uint64_t DAY = 134429760000000000ull;
const uint64_t MORNING = DAY + (10 * 60 + 5) * 600000000ull, AFTERNOON = DAY + (14 * 60 + 30) * 600000000ull;
const unsigned CLOCK = OS_TIME_24_HOUR | CONST_TIME_NO_LOCAL;

TEST_F(GmChatStampTest, EachLineIsStampedWithTheTimeOfItsOwnArrival) {
    const std::wstring said = TextEncodeLiteral(L"hello");
    const std::wstring morning = GmChatLineCoded(said.c_str(), 3, MORNING, true, CLOCK);
    const std::wstring afternoon = GmChatLineCoded(said.c_str(), 3, AFTERNOON, true, CLOCK);
    EXPECT_NE(morning.find(L"10:05"), std::wstring::npos);
    EXPECT_EQ(morning.find(L"14:30"), std::wstring::npos);
    EXPECT_NE(afternoon.find(L"14:30"), std::wstring::npos);
    // The stamp's colour, 0xc8ffffff, is written as a decimal number.
    EXPECT_NE(morning.find(L"3372220415"), std::wstring::npos);
    EXPECT_EQ(morning.substr(morning.size() - said.size() + 1), said.substr(1)) << "the line follows the stamp";
    EXPECT_TRUE(TextValidateCoded(morning.c_str()));

    const std::wstring plain = GmChatLineCoded(said.c_str(), 3, MORNING, false, CLOCK);
    EXPECT_EQ(plain.find(L"10:05"), std::wstring::npos) << "stamps off: no time";
    EXPECT_TRUE(TextValidateCoded(plain.c_str()));
    // The match channel's lines carry its mark after the stamp.
    EXPECT_GT(GmChatLineCoded(said.c_str(), 13, MORNING, false, CLOCK).size(), plain.size());
}

}  // namespace
