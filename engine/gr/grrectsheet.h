// Rectangles of a sheet handed out by a binary tree that splits free leaves
// guillotine-fashion and merges two free halves again.
#pragma once

#include <cstdint>

#include "base/rtl/pool.h"

class CIGrRectangleSheet {
public:
    struct Node {
        static const uint32_t GUARD_VALUE = 0xC4EE1C4E;
        uint32_t guardValue;
        Node* parent;
        Node* child[2];
        uint32_t used;
        uint32_t x0, y0, x1, y1;
    };

    CIGrRectangleSheet(unsigned width, unsigned height);
    ~CIGrRectangleSheet();
    CIGrRectangleSheet(const CIGrRectangleSheet&) = delete;
    CIGrRectangleSheet& operator=(const CIGrRectangleSheet&) = delete;

    // A leaf of exactly w x h below node, or null. A trial leaves the leaf unused.
    Node* Insert(unsigned w, unsigned h, Node* node, bool trial);
    // Gives a leaf back and merges free halves up the tree.
    void Free(Node* node);

    Node* Root() const { return m_root; }
    unsigned TotalArea() const { return m_totalArea; }
    unsigned m_freeTexels;

private:
    Node* NewNode(Node* parent, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    void FreeTree(Node* node);

    unsigned m_totalArea;
    Node* m_root;
    CFixedPool m_pool;
};
