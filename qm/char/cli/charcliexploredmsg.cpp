// The explored field as the services send it: its size, then the cells the
// player's walk explores, each with the block around it.
#include <iterator>
#include <vector>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charclihero.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

const uint32_t* Words(const void* msg) {
    return (const uint32_t*)((const uint8_t*)msg + 4);
}

int OnField(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Both sides are bounded before they are multiplied below. A dropped field still returns 1, as
    // a handled message does.
    if (!w[0] || !w[1] || w[0] > CHAR_EXPLORED_SIDE_MAX || w[1] > CHAR_EXPLORED_SIDE_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: an explored field of %u x %u is dropped", w[0], w[1]);
        return 1;
    }
    const unsigned dims[2] = {w[0], w[1]};
    // One bit per cell, rounded up to whole words: 10 x 7 is 70 bits, and (70 + 31) / 32 gives 3
    // words. They start at zero, so a new field has nothing explored.
    const std::vector<uint32_t> words((w[0] * w[1] + 31) / 32, 0);
    CharCliMapSetExplored(dims, (unsigned)words.size(), words.data());
    return 1;
}

int OnCell(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Read as signed, so 0xFFFFFFFF is -1 and not a huge coordinate.
    CharCliMapMarkExplored((int32_t)w[0], (int32_t)w[1]);
    return 1;
}

const uint32_t sField[] = {CHAR_S_EXPLORED_FIELD, V, V};
const uint32_t sCell[] = {CHAR_S_EXPLORED_CELL, V, V};

const MsgRecvDef s_exploredRecvs[] = {{sField, (unsigned)std::size(sField), OnField},
                              {sCell, (unsigned)std::size(sCell), OnCell}};

}  // namespace

// Works on a copy of the field and hands the whole back through CharCliMapSetExplored. The 64-bit
// coordinates keep x + 1 from overflowing at the largest 32-bit value.
void CharCliMapMarkExplored(int64_t x, int64_t y) {
    unsigned dims[2];
    CharCliMapGetExploredDims(dims);
    unsigned count = 0;
    const uint32_t* field = CharCliMapGetExplored(&count);
    std::vector<uint32_t> words(field, field + count);
    bool inside = false;
    for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const int64_t cx = x + dx, cy = y + dy;
            // Cells beyond the edge are skipped one by one, so a walk at corner (0, 0) marks the
            // four cells that exist.
            if (cx < 0 || cy < 0 || cx >= dims[0] || cy >= dims[1])
                continue;
            // Cells are numbered row by row: in a field 10 wide, cell (3, 4) is bit 43, which is
            // bit 11 of word 1.
            const uint64_t bit = (uint64_t)cy * dims[0] + (uint64_t)cx;
            if (bit / 32 >= words.size())
                continue;
            words[bit / 32] |= 1u << (bit % 32);
            inside = true;
        }
    // One neighbour inside is enough: cell (-1, 0) still marks (0, 0). The error is for a block
    // that touched nothing, and the stored field is then left alone.
    if (!inside) {
        LogPrintf(LOG_ERROR, "CharCli: explored cell (%lld, %lld) lies outside the field", (long long)x, (long long)y);
        return;
    }
    CharCliMapSetExplored(dims, (unsigned)words.size(), words.data());
}

void CharCliExploredChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_exploredRecvs, (unsigned)std::size(s_exploredRecvs));
}
