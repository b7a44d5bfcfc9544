// The guild emblems from their chunk: rows {u32 index, file id}.
#include "qm/const/constguild.h"

#include "qm/const/constint.h"

namespace {

// Keeps a table of emblem file ids, filled from a checked chunk and read by index; a chunk that
// fails its checks leaves the table unchanged.
ConstGuildEmblem s_emblems[CONST_GUILD_EMBLEMS];

}  // namespace

const ConstGuildEmblem& ConstGuildGetEmblem(unsigned index) {
    return s_emblems[index < CONST_GUILD_EMBLEMS ? index : 0];
}

bool IConstGuildEmblemsLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_GUILD_EMBLEMS, 1, "guild emblem") || !rows.CheckFileIds(true, "guild emblem"))
        return false;
    // Clears first because a chunk may name only some of the emblems.
    IConstGuildEmblemsReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_emblems[rows.Index(r)] = {rows.Word(r, 0)};
    return true;
}

void IConstGuildEmblemsReset() {
    for (ConstGuildEmblem& emblem : s_emblems)
        emblem = {};
}
