// Mesh reduction: simplifies indexed triangle lists by collapsing edges.
// The adjacency made here names, for every triangle side, the triangle on
// its other side, both by vertex index and by welded position, and lists the
// vertices that share one position (copies split by texture coordinates or
// normals), which then move together.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct MeshReduceAdjacency {
    // Three per triangle, side k running from corner k to corner (k + 1) % 3:
    // the triangle holding the same side reversed, or -1.
    TArray<int32_t> neighboursByIndex;
    TArray<int32_t> neighboursByPosition;
    // Per position of two or more vertices: the member count, then the members.
    TArray<uint16_t> sharedGroups;
};

// Positions are the first three floats of each vertex; vertices within
// weldTolerance of a group's position join it. Returns 1 when a directed side
// (by position) belongs to more than one triangle, otherwise 0.
int MeshReduceBuildAdjacency(unsigned vertexSize, unsigned vertexCount, const void* vertex, unsigned indexCount,
                             const uint16_t* index, float weldTolerance, MeshReduceAdjacency* result);

// Appends the triangles that name three different vertices and returns
// their index count: the reductions take no triangle that repeats a vertex,
// and such a triangle draws nothing.
unsigned MeshReduceKeepProper(unsigned indexCount, const uint16_t* index, TArray<uint16_t>* out);

// Both reductions take an FVF-described vertex array (texture coordinates, when
// present, add their own error), triangles of three different vertices, the
// adjacency of the same mesh, vertices that must stay, and the weights of the planes that hold open borders and
// attribute seams in place; the reduced triangles are appended to out.
// Collapses while the cheapest one costs less than maxError.
void MeshReduceToError(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount,
                       const uint16_t* index, unsigned lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, float maxError, float borderWeight, float seamWeight,
                       TArray<uint16_t>* out);
// Collapses until about targetCount triangles are left: each collapse removes
// two. A target at or above the triangle count collapses nothing.
void MeshReduceToCount(uint32_t fvf, unsigned vertexCount, const void* vertex, unsigned indexCount,
                       const uint16_t* index, unsigned lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, unsigned targetCount, float borderWeight,
                       float seamWeight, TArray<uint16_t>* out);
