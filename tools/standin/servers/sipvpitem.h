// The stand-in game server's PvP equipment: the record of an inventory asked
// for (0x8b) is answered with 0x418; a PvP item created (0x8c) into an
// equipment slot takes that slot's entry (or a new one, at most seven) and
// the record is sent again; one created into the inventory (slot 9) leaves
// the record as it is and sends it all the same. A creation out of range is
// refused and answered with the record unchanged. Asked for, the player is
// made a PvP character (its flags, 0x3b0, this project's own number) and the
// account's PvP upgrade unlocks are told (0x419): upgrades 1, 2 and 4 of the
// content, not 3. See qm/item/cli/itemclipvp.h for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

void PvpItemClientDefs(Defs* defs);
void PvpItemServerDefs(Defs* defs);

class PvpArmoury {
public:
    // Answers a PvP equipment request; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);
    // Once asked, once the player is in the map: the PvP flag and the unlocks.
    void AskPvp() { m_pvpAsked = true; }
    void Send(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step);

private:
    struct Entry {
        uint32_t slot, index, upgradeCount, upgrades[3], colour;
    };
    void SendRecord(Conn* conn, uint32_t inventory) const;
    std::map<uint32_t, std::vector<Entry>> m_records;
    bool m_pvpAsked = false, m_pvpSent = false;
};

}  // namespace standin
