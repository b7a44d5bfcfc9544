// Display attributes read at the end of an edit, with stand-in properties.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imetsfsink.h"
#include "base/os/win32/ime/tests/imefake.h"
#include "base/os/win32/ime/tests/imetsffake.h"

namespace {

// Values from 100 stand for resolvable atoms of attribute value - 100.
bool Resolve(const VARIANT& value, uint32_t* attribute) {
    if (value.vt != VT_I4 || value.lVal < 100)
        return false;
    *attribute = ImeClauseAttribute(value.lVal - 100);
    return true;
}

class ImeTsfEdit : public testing::Test {
protected:
    void SetUp() override {
        env = {(HWND)0x4242, true, true, false};
        store = new CTsfTextStore(env.window, 0, &env);
        property = new CFakeProperty;
    }
    void TearDown() override {
        EXPECT_EQ(store->Release(), 0u);
    }
    void Run(std::initializer_list<CFakeRange*> runs) {
        property->runs = runs;
        CFakeContext* context = new CFakeContext(property);
        CFakeEditRecord* record = new CFakeEditRecord;
        TsfReadAttributes(store, context, 1, record, Resolve);
        EXPECT_EQ(record->Release(), 0u);
        EXPECT_EQ(context->Release(), 0u);  // and the property with it
    }
    TsfEnv env;
    CTsfTextStore* store = nullptr;
    CFakeProperty* property = nullptr;
};

TEST_F(ImeTsfEdit, ClausesFromAttributeRuns) {
    store->ProgramSetText(L"ab\x304b\x3093\x3058x", 7);
    store->m_composing = true;
    store->m_compStart = 2;
    store->m_compEnd = 6;
    Run({
        new CFakeRange(2, 2, VT_I4, 101),
        new CFakeRange(4, 1, VT_EMPTY),     // unresolved: repeats the previous run
        new CFakeRange(5, 1, VT_I4, 100),
        new CFakeRange(6, 3, VT_I4, 102),   // past the composition: not kept
    });
    EXPECT_TRUE(store->m_attrPresent);
    void* block = store->BuildCompositionBlock();
    EXPECT_EQ(ImeWord(block, 20), 2u);
    const uint32_t clauses[6] = {2, 5, 1, 5, 6, 0};
    unsigned at = 32 + ImeWord(block, 24);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ImeWord(block, at + i * 4), clauses[i]) << i;
    FREE(block);
}

TEST_F(ImeTsfEdit, FirstUnresolvedAndHostileRuns) {
    std::wstring text(400, L'k');
    store->ProgramSetText(text.c_str(), 401);
    store->m_compStart = 250;
    store->m_compEnd = 400;
    Run({
        new CFakeRange(250, 3, VT_R4),               // unresolved first run: 6
        new CFakeRange(253, 100, VT_I4, 109),        // resolved to 9: kept as 6 too
        new CFakeRange(10, 0x7FFFFFF0, VT_I4, 103),  // runs far past the composition
    });
    void* block = store->BuildCompositionBlock();
    EXPECT_EQ(ImeWord(block, 20), 1u);  // one run of 6 over the kept positions 250-255
    unsigned at = 32 + ImeWord(block, 24);
    EXPECT_EQ(ImeWord(block, at), 250u);
    EXPECT_EQ(ImeWord(block, at + 4), 256u);
    EXPECT_EQ(ImeWord(block, at + 8), 6u);
    FREE(block);
}

}  // namespace
