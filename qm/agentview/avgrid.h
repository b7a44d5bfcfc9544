// The visited-position grid: cells of 1152 units over the map, in which the
// focus character's walk leaves marks at least 1152 units apart, for the map
// window's explored area. A marked cell's word is 0x8000 | (fy << 6) | fx,
// the mark's place in the cell in 63rds of its side. Game thread only.
#pragma once

#include <cstdint>

const float AV_GRID_CELL = 1152;
const uint16_t AV_GRID_MARKED = 0x8000;

// Sized for the map rectangle (x0, y0, x1, y1), every cell clear.
void AvGridInit(const float rect[4]);
void AvGridDestroy();
void AvGridMark(const float position[2]);
// The cells row by row, and the grid's width and height (null and 0 x 0
// without a grid).
const uint16_t* AvGridGet(unsigned dims[2]);
