// The chat window's tables: tabs, designators' channels, hot keys, colours.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/gmchatint.h"

namespace {

// Stands in for a comm type outside the table, GM_CHAT_COMM_NONE included.
const uint32_t OTHER_COLOR = 0xffcccccc;
const uint32_t SAME = 0;  // the name in the text's colour

struct ChannelColors {
    uint32_t text;
    uint32_t name;
};
// Indexed by comm type, so the order of the rows matters; the assert below checks only their
// count. Row 2 has SAME, so its name is drawn in the text's 0xffc0d0ff.
const ChannelColors CHANNEL_COLORS[] = {
    {0xffe0e0e0, 0xffffc060}, {0xffe0e0e0, 0xff60a0ff}, {0xffc0d0ff, SAME},       {0xffffffff, 0xffffff80},
    {0xffb0b0b0, 0xffcccccc}, {0xff50ffdf, 0xff50ffdf}, {0xffffffff, SAME},       {0xffcccccc, 0xffcccccc},
    {0xff50ffdf, 0xffcccccc}, {0xffe0e0e0, 0xff00ff60}, {0xff80ff80, SAME},       {0xffe0e0e0, 0xff80c0ff},
    {0xffffc4c0, 0xffffc0c4}, {0xffff9020, SAME},       {0xffe0e0e0, 0xff80c0ff},
};
static_assert(std::size(CHANNEL_COLORS) == GM_CHAT_COMM_NONE);

// Tab 2, for example, is comm type 9. TAB_COLORS repeats that channel's name colour for tabs 1 to
// 4 and its text colour for tabs 0 and 5, so a change in CHANNEL_COLORS has to be copied there.
const unsigned TAB_COMM_TYPES[GM_CHAT_TABS] = {3, 0, 9, 11, 12, 14};
const uint32_t TAB_COLORS[GM_CHAT_TABS] = {0xffffffff, 0xffffc060, 0xff00ff60, 0xff80c0ff, 0xffffc0c4, 0xffe0e0e0};

}  // namespace

const GmChatTabRow GM_CHAT_TAB_ROWS[GM_CHAT_TABS] = {
    {0, 1, 722, 722}, {2, 2, 723, 723}, {3, 0, 725, 724}, {4, 1, 726, 726}, {1, 2, 16194, 16194}, {5, 0, 727, 727},
};

unsigned GmChatTabCommType(unsigned tab) {
    return tab < GM_CHAT_TABS ? TAB_COMM_TYPES[tab] : GM_CHAT_COMM_NONE;
}

// The keys follow the order of GM_CHAT_TAB_ROWS, not the tab numbers: 49 to 53 give 0, 2, 3, 4, 1.
// GM_CHAT_TABS means no tab and must be ruled out before GmChatTabColor, which asserts on it.
unsigned GmChatKeyToTab(unsigned key) {
    switch (key) {
    case 3: return 5;
    case 49: return 0;
    case 50: return 2;
    case 51: return 3;
    case 52: return 4;
    case 53: return 1;
    default: return GM_CHAT_TABS;
    }
}

uint32_t GmChatTabColor(unsigned tab) {
    ASSERT_TEXT(tab < GM_CHAT_TABS, "tab < CHAT_TABS");
    return TAB_COLORS[tab];
}

uint32_t GmChatChannelTextColor(unsigned commType) {
    return commType < GM_CHAT_COMM_NONE ? CHANNEL_COLORS[commType].text : OTHER_COLOR;
}

uint32_t GmChatChannelNameColor(unsigned commType) {
    if (commType >= GM_CHAT_COMM_NONE)
        return OTHER_COLOR;
    const ChannelColors& c = CHANNEL_COLORS[commType];
    return c.name == SAME ? c.text : c.name;
}

unsigned GmChatLineSpacing(unsigned language) {
    return language == 1 || language == 6 || language == 7 || language == 8 ? 6 : 2;
}
