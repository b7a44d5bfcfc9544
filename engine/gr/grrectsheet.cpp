/*
 * Hands out exact-size rectangles of a sheet from a binary tree in which a node has either two
 * children or none. Insert descends to a large enough free leaf and splits it until one piece fits
 * exactly; Free clears that leaf and folds free pairs back into their parents. Free adds the area
 * back to m_freeTexels but Insert does not subtract it, so that falls to whoever takes the leaf.
 */
#include "engine/gr/grrectsheet.h"

#include "base/os/win32/core/ederror.h"

static void CheckGuard(const CIGrRectangleSheet::Node* node) {
    ASSERT_TEXT(node->guardValue == CIGrRectangleSheet::Node::GUARD_VALUE, "node->guardValue == Node::GUARD_VALUE");
}

CIGrRectangleSheet::CIGrRectangleSheet(unsigned width, unsigned height)
    : m_freeTexels(width * height), m_totalArea(width * height) {
    m_root = NewNode(nullptr, 0, 0, width, height);
}

CIGrRectangleSheet::~CIGrRectangleSheet() {
    FreeTree(m_root);
    m_pool.Destroy();
}

CIGrRectangleSheet::Node* CIGrRectangleSheet::NewNode(Node* parent, uint32_t x0, uint32_t y0, uint32_t x1,
                                                      uint32_t y1) {
    Node* node = (Node*)m_pool.Alloc(sizeof(Node), "CIGrRectangleSheet::Node");
    *node = Node{Node::GUARD_VALUE, parent, {nullptr, nullptr}, 0, x0, y0, x1, y1};
    return node;
}

void CIGrRectangleSheet::FreeTree(Node* node) {
    CheckGuard(node);
    if (node->child[0]) {
        FreeTree(node->child[0]);
        FreeTree(node->child[1]);
    }
    m_pool.Free(node);
}

// A trial still splits leaves and the splits stay; passing the returned leaf to Free merges them
// again. Until then a Free of its neighbour may merge the unmarked leaf away.
CIGrRectangleSheet::Node* CIGrRectangleSheet::Insert(unsigned w, unsigned h, Node* node, bool trial) {
    for (;;) {
        CheckGuard(node);
        if (node->child[0]) {
            ASSERT_TEXT(node->child[1], "node->child[1]");
            const unsigned first = h == node->child[0]->y1 - node->child[0]->y0 ? 0 : 1;
            if (Node* found = Insert(w, h, node->child[first], trial))
                return found;
            node = node->child[1 - first];
            continue;
        }
        const unsigned width = node->x1 - node->x0, height = node->y1 - node->y0;
        if (node->used || width < w || height < h)
            return nullptr;
        if (width == w && height == h) {
            if (!trial)
                node->used = 1;
            return node;
        }
        const bool isFirstChild = node->parent && node->parent->child[0] == node;
        // The first cut matches one dimension and the next one the other. For 64 x 32 in an empty
        // 256 x 256 sheet, the root is cut into rows of 32 and 224, then the 32-high row into
        // widths of 64 and 192.
        if (h == height || (isFirstChild && w != width)) {
            node->child[0] = NewNode(node, node->x0, node->y0, node->x0 + w, node->y1);
            node->child[1] = NewNode(node, node->x0 + w, node->y0, node->x1, node->y1);
        } else {
            node->child[0] = NewNode(node, node->x0, node->y0, node->x1, node->y0 + h);
            node->child[1] = NewNode(node, node->x0, node->y0 + h, node->x1, node->y1);
        }
        node = node->child[0];
    }
}

void CIGrRectangleSheet::Free(Node* node) {
    CheckGuard(node);
    ASSERT_TEXT(!node->child[0] && !node->child[1], "!node->child[0] && !node->child[1]");
    // A leaf from a trial was never marked used, so it returns no texels.
    if (node->used) {
        m_freeTexels += (node->x1 - node->x0) * (node->y1 - node->y0);
        ASSERT_TEXT(m_freeTexels <= m_totalArea, "m_freeTexels <= rootWidth * rootHeight");
    }
    node->used = 0;
    while (Node* parent = node->parent) {
        Node* sibling = parent->child[parent->child[0] == node ? 1 : 0];
        CheckGuard(sibling);
        // A used or split sibling still needs the parent's cut, so merging stops here.
        if (sibling->used || sibling->child[0])
            return;
        m_pool.Free(parent->child[0]);
        m_pool.Free(parent->child[1]);
        parent->child[0] = parent->child[1] = nullptr;
        node = parent;
    }
}
