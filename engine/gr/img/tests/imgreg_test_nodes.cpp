// Nodes that register while globals initialise, in a unit apart from the one
// that defines their registry.
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/tests/imgreg_test.h"

namespace {

template <unsigned ID>
class TTestRoutine : public CTestNode {
public:
    using CTestNode::CTestNode;
    unsigned Routine() const override { return ID; }
};

class CBulkRoutine : public CTestNode {
public:
    CBulkRoutine() : CTestNode(s_next % 23, 8 + s_next / 23, s_next % 3), m_index(s_next) { ++s_next; }
    unsigned Routine() const override { return ROUTINE_BULK + m_index; }

private:
    static inline unsigned s_next = 0;
    unsigned m_index;
};

TTestRoutine<ROUTINE_COPY> s_copy(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0);
TTestRoutine<ROUTINE_BLEND> s_blend(GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 1);
// Both hash to 64: only the full key tells them apart.
TTestRoutine<ROUTINE_AL88_FROM_ARGB> s_al88(GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0);
TTestRoutine<ROUTINE_ARGB_FROM_XRGB> s_xrgb(GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0);
CBulkRoutine s_bulk[TEST_NODES_BULK];

}  // namespace
