// The gadget table's entries and the map's gadgets with their names, and what
// the store refuses.
#include <gtest/gtest.h>

#include "engine/text/text.h"
#include "qm/gadget/cli/gadgetcli.h"

namespace {

// Runs the gadget store through its public functions: entries set, replaced and read at both ends
// of the index range, gadgets with and without a name, and refused input. The tests share one
// context's tables, so the fixture empties them after each test, and the checks for unknown agents
// and indices rely on that.
const wchar_t NAME[] = L"\x0101\x0000";  // coded text: string 1, the end

class GadgetCli : public testing::Test {
protected:
    void TearDown() override { GadgetCliClear(); }
};

TEST_F(GadgetCli, EntriesByIndex) {
    EXPECT_EQ(GadgetCliGetEntry(7), nullptr);
    ASSERT_TRUE(GadgetCliSetEntry(7, {0x30001, 3, GADGET_KIND_PICKABLE, 150}));
    // The last index that fits, 65535; GADGET_ENTRIES itself is refused further down.
    ASSERT_TRUE(GadgetCliSetEntry(GADGET_ENTRIES - 1, {0x30002, 1, 0, GADGET_SCALE_ONE}));
    const GadgetCliEntry* entry = GadgetCliGetEntry(7);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->modelFileId, 0x30001u);
    EXPECT_EQ(entry->kind, 3u);
    EXPECT_EQ(entry->scale, 150);
    ASSERT_TRUE(GadgetCliSetEntry(7, {0x30003, 4, 0, 90}));  // named again: replaced
    EXPECT_EQ(GadgetCliGetEntry(7)->modelFileId, 0x30003u);
    EXPECT_TRUE(GadgetCliGetEntry(GADGET_ENTRIES - 1));
    EXPECT_FALSE(GadgetCliSetEntry(GADGET_ENTRIES, {1, 1, 1, 1}));
    EXPECT_EQ(GadgetCliGetEntry(GADGET_ENTRIES), nullptr);
    EXPECT_EQ(GadgetCliGetEntry(8), nullptr);
}

TEST_F(GadgetCli, GadgetsWithTheirEntriesAndNames) {
    // Agents 40 and 41 differ in having a name, so a null name is told apart from an unknown
    // agent: 41 has an index but no name.
    unsigned index = 99;
    EXPECT_FALSE(GadgetCliGetIndex(40, &index));
    EXPECT_EQ(GadgetCliGetName(40), nullptr);
    ASSERT_TRUE(GadgetCliSetGadget(40, 7, NAME));
    ASSERT_TRUE(GadgetCliSetGadget(41, 8, nullptr));
    EXPECT_TRUE(GadgetCliGetIndex(40, &index));
    EXPECT_EQ(index, 7u);
    ASSERT_TRUE(GadgetCliGetName(40));
    EXPECT_EQ(std::wstring(GadgetCliGetName(40)), NAME);
    EXPECT_EQ(GadgetCliGetName(41), nullptr);
    GadgetCliForgetGadget(40);
    // Forgetting 40 must leave 41 in place.
    EXPECT_FALSE(GadgetCliGetIndex(40, nullptr));
    EXPECT_TRUE(GadgetCliGetIndex(41, nullptr));
}

// Agents, entries and names come from the servers.
TEST_F(GadgetCli, RefusesWhatItCannotHold) {
    const wchar_t bad[] = {5, 0};  // no value word first: no coded text
    // Each call breaks one rule: agent 0, agent at the limit, entry past the table, malformed
    // name.
    EXPECT_FALSE(GadgetCliSetGadget(0, 1, nullptr));
    EXPECT_FALSE(GadgetCliSetGadget(AGENT_ID_LIMIT, 1, nullptr));
    EXPECT_FALSE(GadgetCliSetGadget(5, GADGET_ENTRIES, nullptr));
    EXPECT_FALSE(GadgetCliSetGadget(5, 1, bad));
    // Agent 5 was refused twice, so neither call may have left a half-made gadget behind.
    EXPECT_FALSE(GadgetCliGetIndex(5, nullptr));
}

}  // namespace
