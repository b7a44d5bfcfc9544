// The stand-in game server's titles of the player, in a table of their own:
// once asked, five title tiers (one without a name) and four titles (one at
// its top tier, two alike in every rule of the order, one whose next tier
// has no name) and the tier the player shows; a request to show a title
// (0x5e) or none (0x5f) is answered with the player's shown tier. The
// messages are the titles' channel's (qm/char/cli/charclititle.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// {title, flags, points, current tier, tier start, next tier, next tier points (-1 none), maximum, first shown tier}
const uint32_t TITLES_GIVEN[][9] = {{20, 0, 5000, 3, 5000, 0, 0xFFFFFFFF, 5000, 1},
                                    {9, 0, 150, 2, 100, 3, 300, 1000, 1},
                                    {5, 0, 150, 2, 100, 3, 300, 1000, 1},
                                    {12, 0, 500, 3, 400, 4, 800, 2000, 1}};
// The titles' name and description texts follow these ids by title; the tiers' names by tier.
const uint32_t TITLE_NAME_TEXTS = 99300, TITLE_DESC_TEXTS = 99350, TITLE_TIER_TEXTS = 99200;
const uint32_t TITLE_TIER_SHOWN = 2;

// {tier, rank, points, name text (0: none)}
const uint32_t TITLE_TIERS_GIVEN[][4] = {{1, 1, 0, 99201}, {2, 2, 100, 99202}, {3, 3, 400, 99203}, {4, 4, 800, 0},
                                         {5, 0, 0, 99205}};

MsgBuilder TitleTier(const uint32_t tier[4]);     // 0x20a
MsgBuilder TitleRecord(const uint32_t title[9]);  // 0x20b, with the title's texts
MsgBuilder TitleShown(uint32_t player, uint32_t tier);  // 0x20c

void TitleClientDefs(Defs* defs);
void TitleServerDefs(Defs* defs);

class TitleBook {
public:
    void Give(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_given = false;
    uint32_t m_player = 0;
};

}  // namespace standin
