// The worlds' records, and their chunk images from their chunk of the tables'
// file: rows {u32 world, the file id of chunk (0, 0)}, the world's chunks
// numbered on from it row by row.
#include "qm/const/constworld.h"

#include "base/rtl/exe/file.h"
#include "qm/const/constint.h"

namespace {

const ConstWorldData WORLDS[CONST_WORLDS] = {
    {0, 16, 32, 4, 8, 512, 2, 4, {0, 0, 8192, 9216}},     {0, 4, 8, 1, 2, 512, 1, 2, {286, 190, 1536, 1440}},
    {0, 16, 12, 4, 3, 512, 2, 2, {0, 0, 6144, 4608}},     {0, 4, 8, 2, 4, 512, 1, 2, {416, 256, 1632, 1280}},
    {0, 16, 12, 4, 3, 512, 2, 2, {0, 0, 6144, 4608}},     {0, 4, 8, 2, 4, 512, 1, 2, {384, 0, 1664, 960}},
    {0, 8, 16, 2, 4, 512, 2, 4, {0, 0, 4096, 3072}},      {0, 16, 32, 4, 8, 512, 2, 4, {0, 0, 8192, 9216}},
    {0, 4, 8, 2, 4, 512, 1, 2, {416, 256, 1632, 1280}},
};
const unsigned FIRST_WORLD_WITHOUT_CHUNKS = 7;

uint32_t s_firstChunkFile[CONST_WORLDS];

}  // namespace

const ConstWorldData& ConstWorldGetData(unsigned world) {
    ASSERT(world < CONST_WORLDS);
    return WORLDS[world];
}

uint32_t ConstWorldMapGetChunkFile(unsigned world, int32_t column, int32_t row) {
    if (world >= FIRST_WORLD_WITHOUT_CHUNKS || !s_firstChunkFile[world])
        return 0;
    const ConstWorldData& w = ConstWorldGetData(world);
    if (column < 0 || row < 0 || (uint32_t)column >= w.chunkCX || (uint32_t)row >= w.chunkCY)
        return 0;
    return s_firstChunkFile[world] + (uint32_t)row * w.chunkCX + (uint32_t)column;
}

bool IConstWorldMapLoad(const uint8_t* data, unsigned bytes) {
    CConstRows rows;
    if (!rows.Check(data, bytes, CONST_WORLDS, 1, "world map") || !rows.CheckFileIds(true, "world map"))
        return false;
    // The last chunk's id must still be a file id.
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const ConstWorldData& w = WORLDS[rows.Index(r)];
        if (rows.Index(r) >= FIRST_WORLD_WITHOUT_CHUNKS && rows.Word(r, 0))
            return IConstDamaged("world map", "chunks of a world without them");
        if (rows.Word(r, 0) && rows.Word(r, 0) - 1 + w.chunkCX * w.chunkCY > FILE_PSEUDO_PATH_IDS)
            return IConstDamaged("world map", "chunk file ids");
    }
    IConstWorldMapReset();
    for (unsigned r = 0; r < rows.Count(); ++r)
        s_firstChunkFile[rows.Index(r)] = rows.Word(r, 0);
    return true;
}

void IConstWorldMapReset() {
    for (uint32_t& file : s_firstChunkFile)
        file = 0;
}
