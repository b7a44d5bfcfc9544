// The dependency table: parsing with its error codes, and the order the sort
// gives files in (each after those it depends on, each once).
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/endian.h"
#include "net/filecli/fcint.h"

namespace {

using Words = std::vector<uint32_t>;
using Entries = std::vector<Words>;  // each: file id, base id, dependencies

std::vector<uint8_t> Bytes(const Words& words) {
    std::vector<uint8_t> bytes(4 * words.size());
    for (size_t i = 0; i < words.size(); ++i)
        LePut32(bytes.data() + 4 * i, words[i]);
    return bytes;
}

// The leading 0, then each entry with its terminator.
Words Table(const Entries& entries) {
    Words words = {0};
    for (const Words& entry : entries) {
        words.insert(words.end(), entry.begin(), entry.end());
        words.push_back(0);
    }
    return words;
}

unsigned Parse(const Words& words, unsigned trim = 0) {
    std::vector<uint8_t> bytes = Bytes(words);
    return FcDepParse((unsigned)bytes.size() - trim, bytes.data());
}

std::vector<unsigned> Sorted(const std::vector<uint32_t>& baseIds, bool noDependencies = false) {
    TArray<FcDepPair> list;
    for (uint32_t baseId : baseIds)
        list.Add({0, baseId});
    FcSortSet* set = nullptr;
    FcDepSort(&list, &set, noDependencies);
    FcDepFreeSortSet(set);
    std::vector<unsigned> files;
    for (const FcDepPair& pair : list)
        files.push_back(pair.fileId);
    return files;
}

class FcDep : public testing::Test {
protected:
    void SetUp() override { FcDepFreeAll(); }
    void TearDown() override { FcDepFreeAll(); }
};

TEST_F(FcDep, ParseErrors) {
    struct Case {
        const char* what;
        Words words;
        unsigned trim;  // bytes cut from the end
        unsigned result;
        unsigned records;  // parsed before the error, kept
    };
    const Case cases[] = {
        {"nothing", {}, 0, FCDEP_ERROR_SHORT, 0},
        {"3 bytes", {0}, 1, FCDEP_ERROR_SHORT, 0},
        {"only the leading word", {0}, 0, FCDEP_OK, 0},
        {"leading word not 0", {1, 7, 9000, 0}, 0, FCDEP_ERROR_FIRST_WORD, 0},
        {"file id 0", {0, 0, 9000, 0}, 0, FCDEP_ERROR_FILE_ID, 0},
        {"base id 0", {0, 7, 0, 0}, 0, FCDEP_ERROR_BASE_ID, 0},
        {"entry cut after its file id", {0, 7}, 0, FCDEP_ERROR_SHORT, 0},
        {"no terminator", {0, 7, 9000, 9001}, 0, FCDEP_ERROR_NO_TERMINATOR, 0},
        {"terminator cut short", {0, 7, 9000, 0}, 2, FCDEP_ERROR_NO_TERMINATOR, 0},
        {"bytes after the last entry", {0, 7, 9000, 0, 8}, 1, FCDEP_ERROR_SHORT, 1},
        {"empty dependency list", {0, 7, 9000, 0}, 0, FCDEP_OK, 1},
        {"second entry bad", {0, 7, 9000, 0, 8, 0, 0}, 0, FCDEP_ERROR_BASE_ID, 1},
        {"base id twice", {0, 7, 9000, 0, 8, 9000, 0}, 0, FCDEP_ERROR_DUPLICATE, 1},
        // The high bit marks the archive's saved forms: no server names one.
        {"file id of a saved form", {0, 0x80000007, 9000, 0}, 0, FCDEP_ERROR_FILE_ID, 0},
        {"base id of a saved form", {0, 7, 0x80002328, 0}, 0, FCDEP_ERROR_BASE_ID, 0},
        {"saved form after a good entry", {0, 7, 9000, 0, 0xFFFFFFFF, 9001, 0}, 0, FCDEP_ERROR_FILE_ID, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FcDepFreeAll();
        EXPECT_EQ(Parse(c.words, c.trim), c.result);
        EXPECT_EQ(FcDepCount(), c.records);
    }
}

TEST_F(FcDep, BaseIdOfAnEarlierTableIsRefused) {
    ASSERT_EQ(Parse(Table({{7, 9000}})), FCDEP_OK);
    EXPECT_EQ(Parse(Table({{8, 9001}, {9, 9000}})), FCDEP_ERROR_DUPLICATE);
    EXPECT_EQ(FcDepCount(), 2u);
}

// A 9001 <- {B 9002, C 9003}; B <- {D 9004}; C, D without dependencies.
const Entries s_tree = {{0x101, 9001, 9002, 9003}, {0x102, 9002, 9004}, {0x103, 9003}, {0x104, 9004}};

TEST_F(FcDep, SortOrders) {
    ASSERT_EQ(Parse(Table(s_tree)), FCDEP_OK);
    struct Case {
        const char* what;
        std::vector<uint32_t> request;
        bool noDependencies;
        std::vector<unsigned> files;
    };
    // Depth first from a stack: the first request first, each file after its
    // dependencies, which are pushed in table order.
    const Case cases[] = {
        {"a leaf", {9004}, false, {0x104}},
        {"the root", {9001}, false, {0x103, 0x104, 0x102, 0x101}},
        {"a file and its dependency", {9001, 9002}, false, {0x103, 0x104, 0x102, 0x101}},
        {"the dependency first", {9002, 9001}, false, {0x104, 0x102, 0x103, 0x101}},
        {"twice", {9003, 9003}, false, {0x103}},
        {"without dependencies", {9001, 9002}, true, {0x101, 0x102}},
        {"unknown base ids dropped", {7777, 9004, 8888}, false, {0x104}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sorted(c.request, c.noDependencies), c.files);
    }
}

TEST_F(FcDep, EachSortListsEveryFileOfItsOwn) {
    ASSERT_EQ(Parse(Table(s_tree)), FCDEP_OK);
    TArray<FcDepPair> first, second;
    first.Add({0, 9001});
    second.Add({0, 9002});
    FcSortSet* set = nullptr;
    FcDepSort(&first, &set, false);
    FcDepSort(&second, &set, false);  // the same set, as in one scheduling pass
    FcDepFreeSortSet(set);
    EXPECT_EQ(first.Count(), 4u);
    ASSERT_EQ(second.Count(), 2u);
    EXPECT_EQ(second[0].fileId, 0x104u);
    EXPECT_EQ(second[1].fileId, 0x102u);
    EXPECT_EQ(second[1].baseId, 9002u);
}

TEST_F(FcDep, CyclesAndMissingDependenciesEnd) {
    ASSERT_EQ(Parse(Table({{0x201, 9010, 9011}, {0x202, 9011, 9010}, {0x203, 9012, 9012},
                           {0x204, 9013, 9999, 9012}})),
              FCDEP_OK);
    struct Case {
        const char* what;
        std::vector<uint32_t> request;
        std::vector<unsigned> files;
    };
    const Case cases[] = {
        {"two files on a cycle", {9010}, {0x202, 0x201}},
        {"a file depending on itself", {9012}, {0x203}},
        {"a dependency the table lacks", {9013}, {0x203, 0x204}},
        {"all of them", {9010, 9011, 9012, 9013}, {0x202, 0x201, 0x203, 0x204}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sorted(c.request), c.files);
    }
}

TEST_F(FcDep, ListAllAndReadPairs) {
    Words table = Table(s_tree);
    ASSERT_EQ(Parse(table), FCDEP_OK);
    TArray<FcDepPair> all;
    FcDepListAll(&all);
    ASSERT_EQ(all.Count(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].fileId, s_tree[i][0]);
        EXPECT_EQ(all[i].baseId, s_tree[i][1]);
    }

    // Read without the table: a second copy of the same base ids is no duplicate.
    std::vector<uint8_t> bytes = Bytes(table);
    TArray<FcDepPair> pairs;
    EXPECT_TRUE(FcDepReadPairs((unsigned)bytes.size(), bytes.data(), &pairs));
    EXPECT_EQ(pairs.Count(), 4u);
    EXPECT_EQ(FcDepCount(), 4u);
    TArray<FcDepPair> broken;
    EXPECT_FALSE(FcDepReadPairs((unsigned)bytes.size() - 4, bytes.data(), &broken));
}

// Tables from the server with words set to extremes, ends cut and counts of
// garbage appended, for a fixed seed: the parse answers one of its codes, the
// reader of pairs agrees with it, and what stays in the table is what the
// archive writer may ask for (ids without the saved bit) and sorts to an end
// with each base id once.
TEST_F(FcDep, DamagedTablesParseOrAreRefused) {
    const Words valid = Table({{0x101, 9001, 9002, 9003}, {0x102, 9002, 9004}, {0x103, 9003}, {0x104, 9004, 9001},
                               {0x105, 9005}, {0x106, 9006, 9005, 9004, 9003, 9002, 9001}});
    const uint32_t extremes[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 9001, 9006};
    uint32_t seed = 0x5EED0D1;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    unsigned refused = 0;
    for (unsigned variant = 0; variant < 2000; ++variant) {
        SCOPED_TRACE(variant);
        Words words = valid;
        for (unsigned n = 1 + next() % 3; n--;)
            words[next() % words.size()] = extremes[next() % std::size(extremes)];
        if (next() % 4 == 0)
            words.resize(words.size() + next() % 5, extremes[next() % std::size(extremes)]);
        std::vector<uint8_t> bytes = Bytes(words);
        const unsigned length = next() % 3 == 0 ? next() % ((unsigned)bytes.size() + 1) : (unsigned)bytes.size();
        FcDepFreeAll();
        const unsigned result = FcDepParse(length, bytes.data());
        ASSERT_LE(result, (unsigned)FCDEP_ERROR_DUPLICATE);
        refused += result != FCDEP_OK;
        TArray<FcDepPair> read;
        if (result != FCDEP_ERROR_DUPLICATE) {
            EXPECT_EQ(FcDepReadPairs(length, bytes.data(), &read), result == FCDEP_OK);
        }
        TArray<FcDepPair> all;
        FcDepListAll(&all);
        ASSERT_EQ(all.Count(), FcDepCount());
        std::vector<uint32_t> baseIds;
        for (const FcDepPair& pair : all) {
            EXPECT_GT((int)pair.fileId, 0);
            EXPECT_GT((int)pair.baseId, 0);
            baseIds.push_back(pair.baseId);
        }
        // Each base id once: two of them may name one file.
        EXPECT_EQ(Sorted(baseIds).size(), all.Count());
        if (HasFailure())
            break;
    }
    EXPECT_GT(refused, 0u);
}

}  // namespace
