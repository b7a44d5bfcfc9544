// The visibility levels of the map's window around the camera, as the map's
// parts read them to draw only what may be seen. The map's visibility module
// publishes them (MsVisSetSource, when the program's statics initialise);
// without a source every cell counts as visible.
#pragma once

#include <cstdint>

const unsigned MS_VIS_TYPES = 2;   // 0 the direct view, 1 the view reflected in the water
const unsigned MS_VIS_LEVELS = 5;  // level l: one bit a square of 2^l x 2^l cells of 2 x 2 tiles

struct MsVisLevel {
    // Rows from the north, rowWords words each; bit b of word w is column 32 w + b from the west.
    const uint32_t* words;
    unsigned columns, rows, rowWords;
    // The map cell of this level that bit 0 of row 0 stands for: columns from
    // the map's western edge, rows from its northern edge (negative beyond them).
    int x0, y0;
};

using FMsVisSource = bool (*)(unsigned type, unsigned level, MsVisLevel* out);
// The source before.
FMsVisSource MsVisSetSource(FMsVisSource source);
// False without a source.
bool MsVisGetLevel(unsigned type, unsigned level, MsVisLevel* out);
// Whether the bit of map cell (x, y) of the level is set; cells outside its window are not.
inline bool MsVisTest(const MsVisLevel& level, int x, int y) {
    const int64_t column = (int64_t)x - level.x0, row = (int64_t)y - level.y0;
    if (column < 0 || row < 0 || column >= level.columns || row >= level.rows)
        return false;
    return (level.words[(size_t)row * level.rowWords + (size_t)(column >> 5)] >> (column & 31)) & 1;
}
