// A registry shaped like the blit registry, with its nodes in another unit.
#pragma once

#include "engine/gr/img/imgreg.h"

class CTestNode : public CStaticNode, public TImgNodeKey<3> {
public:
    CTestNode(unsigned dest, unsigned source, unsigned flags);
    virtual unsigned Routine() const = 0;
    THashLink m_link;
};

unsigned TestNodeHash(const unsigned key[3]);
using CTestRegistry = TImgRegistry<CTestNode, 3, TestNodeHash>;
CTestRegistry& TestRegistry();

// Nodes registered by imgreg_test_nodes.cpp, and their routines' answers.
const unsigned TEST_NODES_NAMED = 4;
const unsigned TEST_NODES_BULK = 154;
enum { ROUTINE_COPY = 1, ROUTINE_BLEND, ROUTINE_AL88_FROM_ARGB, ROUTINE_ARGB_FROM_XRGB, ROUTINE_BULK = 100 };
// Bulk node i has the key (i % 23, 8 + i / 23, i % 3): apart from the named ones.
