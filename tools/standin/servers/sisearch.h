// The stand-in game server's party search, when a test asks for it: in the
// outpost the player leads a party of one, and four parties list themselves
// (0x2b0, this client's own number: no party search report is settled):
// Odo's and Ysolde's, Mira's in a category no group holds (7) and of
// another language, and Brannoc's,
// which asks to merge with the player's (0x2b2). The player's listing (0xb1)
// is posted as listing 300 and its category changed (0xb5) or withdrawn
// (0xb2, 0x2b1, after which the table is reset, 0x2b3, and Ysolde's listed
// alone); a request to merge (0xb3) with a listing that asked ours
// merges the parties (the listing goes, its players join), with another it
// is marked outgoing; a cancel (0xb4) ends the marks. Each is a step:
// "search post 1 <text>", "search category 2", "search withdraw", "search
// merge 204", "search request 201", "search cancel 201". A report of a player
// (0x2b4 {reason, name}, this client's own) is the step "vote <reason> <name>".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/siheroes.h"

namespace standin {

// Mira's party speaks another language than the district's: hidden until the player asks for all.
const uint32_t SEARCH_MIRA_LANGUAGE = 3;
const uint32_t SEARCH_ODO = 201, SEARCH_YSOLDE = 202, SEARCH_MIRA = 203, SEARCH_BRANNOC = 204, SEARCH_OWN = 300;

void SearchServerDefs(Defs* defs);
void SearchClientDefs(Defs* defs);  // 0xb1-0xb4; 0xb5 is the gathering's row (sipartyform2.h)

class PartySearch {
public:
    void Ask() { m_asked = true; }
    void Tick(Conn* conn, bool entered, const std::function<void(const std::string&)>& step);
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false, m_own = false, m_merged = false;
    uint32_t m_ownCategory = 0;
    std::wstring m_ownText;
    SearchHeroes m_heroes;
    std::vector<uint32_t> Players() const;
};

}  // namespace standin
