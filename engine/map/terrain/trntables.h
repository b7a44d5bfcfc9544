// The constant tables of a chunk's two hierarchies, built once at start-up and
// shared by all terrains:
//
// The quadtree of square boxes over the chunk's 32 x 32 tiles: node 0 is the
// whole chunk, the children of node n are 4n + 1 .. 4n + 4 (top-left,
// top-right, bottom-left, bottom-right); levels 0 to 5 hold 1 .. 1024 nodes;
// nodes 0 .. 340 can be split, 341 .. 1364 are single tiles.
//
// The bintree of right isosceles triangles over the 33 x 33 vertices: roots 0
// and 1 split the chunk along the diagonal from (0, 32) to (32, 0); the
// children of t are 2t + 2 and 2t + 3; levels 0 to 10 hold 2^(L+1) triangles.
//
// The curve tables order every node's children so that the leaves of any
// subdivision follow one closed curve through the chunk's tiles.
#pragma once

#include <cstdint>

const unsigned TRN_QT_LEVELS = 6;
const unsigned TRN_QT_NODES = 1365;
const unsigned TRN_QT_SPLITTABLE = 341;  // nodes 0 .. 340
const unsigned TRN_QT_FIRST_TILE = 341;  // the level-5 nodes
const unsigned TRN_BT_LEVELS = 11;
const unsigned TRN_BT_TRIANGLES = 4094;
const unsigned TRN_BT_VERTICES = 33 * 33;

// Edge bits of a square or a chunk side.
const uint8_t TRN_EDGE_LEFT = 1;
const uint8_t TRN_EDGE_RIGHT = 2;
const uint8_t TRN_EDGE_TOP = 4;
const uint8_t TRN_EDGE_BOTTOM = 8;

struct TrnPos8 {
    uint8_t x, y;
};

struct TrnQuadNode {
    uint8_t size;                 // tiles per side, 32 >> level
    uint8_t level;
    TrnPos8 pos;                  // top-left tile
    uint16_t left, right, up, down;  // same-level neighbours, wrapping around the chunk
    uint8_t edges[4];             // touches the left, right, top, bottom edge
    uint8_t edgeMask;             // TRN_EDGE_* of the edges touched
    uint16_t hiresVertex;         // first of the node's vertices in the high-detail geometry
    uint16_t triangles[2];        // the bintree pair covering the square, left right angle first
    uint8_t firstChild;           // splittable nodes: the walk starts at child 4n + 1 + this
    uint16_t nextChild;           // the sibling after this node in curve order
};

struct TrnTriangle {
    uint16_t apex, b, c;  // vertex indices: the right-angle corner, then the hypotenuse's ends
    uint16_t baseNeighbour;  // same level, sharing the hypotenuse (across the chunk at its edges)
    uint8_t diamond;
    uint8_t orientation;  // hypotenuse midpoint to apex: 0 (-,-) 1 (+,+) 2 (-,+) 3 (+,-) 4 (+,0) 5 (0,+) 6 (-,0) 7 (0,-)
    uint8_t extent;       // larger side of the bounding box in tiles
    uint8_t level;
};

struct TrnTables {
    TrnQuadNode nodes[TRN_QT_NODES];
    TrnTriangle triangles[TRN_BT_TRIANGLES];
    TrnPos8 vertices[TRN_BT_VERTICES];        // bintree vertex index to (x, y)
    uint16_t gridVertex[TRN_BT_VERTICES];      // y * 33 + x to vertex index
    TrnPos8 squarePos[TRN_BT_TRIANGLES + 1];   // indexed by triangle + 1
    TrnPos8 level4Pos[256];                    // nodes 85 .. 340
};

// Builds the tables; the map core's start-up calls it once, later calls do nothing.
void TrnBuildTables();
const TrnTables& TrnGetTables();
