#include "base/services/dataupgrade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using B = std::vector<uint8_t>;

B UpgradedBytes(const TArray<uint8_t>& a) {
    return B(a.begin(), a.end());
}

struct Log {
    std::vector<unsigned> steps;  // input size seen by each step
    bool receivedEmpty = true;
};

// Version v to v + 1 appends the byte v to the data.
template <uint8_t VERSION>
bool Append(unsigned bytes, const void* data, void* context, TArray<uint8_t>* output) {
    Log* log = (Log*)context;
    log->steps.push_back(bytes);
    log->receivedEmpty &= output->Count() == 0;
    output->Append((const uint8_t*)data, bytes);
    output->Add(VERSION);
    return true;
}

bool Fail(unsigned, const void*, void* context, TArray<uint8_t>* output) {
    ((Log*)context)->steps.push_back(0xFFFF);
    output->Add(0xEE);  // partial output must not leak into the result
    return false;
}

const uint8_t INPUT[] = {0xA0, 0xA1};

TEST(DataUpgrade, SameVersionCopiesInput) {
    TArray<uint8_t> out;
    out.Add(0x77);
    Log log;
    EXPECT_EQ(DataUpgrade(2, INPUT, 3, 3, nullptr, &log, &out), 3u);
    EXPECT_EQ(UpgradedBytes(out), B({0xA0, 0xA1}));
    EXPECT_TRUE(log.steps.empty());
}

TEST(DataUpgrade, RunsEveryStepInTurn) {
    const FDataConverter chain[] = {Append<0>, Append<1>, Append<2>, Append<3>, nullptr};
    for (unsigned to = 1; to <= 4; ++to) {
        TArray<uint8_t> out;
        Log log;
        EXPECT_EQ(DataUpgrade(2, INPUT, 0, to, chain, &log, &out), to);
        B expected = {0xA0, 0xA1};
        for (unsigned v = 0; v < to; ++v)
            expected.push_back((uint8_t)v);
        EXPECT_EQ(UpgradedBytes(out), expected) << to;
        EXPECT_EQ(log.steps.size(), to);
        EXPECT_TRUE(log.receivedEmpty);
    }
    // Starting part way along the chain.
    TArray<uint8_t> out;
    Log log;
    EXPECT_EQ(DataUpgrade(2, INPUT, 2, 4, chain, &log, &out), 4u);
    EXPECT_EQ(UpgradedBytes(out), B({0xA0, 0xA1, 2, 3}));
}

TEST(DataUpgrade, FailedStepStopsWithTheLastGoodVersion) {
    const FDataConverter chain[] = {Append<0>, Fail, Append<2>};
    TArray<uint8_t> out;
    Log log;
    EXPECT_EQ(DataUpgrade(2, INPUT, 0, 3, chain, &log, &out), 1u);
    EXPECT_EQ(UpgradedBytes(out), B({0xA0, 0xA1, 0}));
    EXPECT_EQ(log.steps, std::vector<unsigned>({2, 0xFFFF}));

    // The failure on the first step leaves a copy of the input.
    const FDataConverter failFirst[] = {Fail};
    TArray<uint8_t> out2;
    EXPECT_EQ(DataUpgrade(2, INPUT, 0, 1, failFirst, &log, &out2), 0u);
    EXPECT_EQ(UpgradedBytes(out2), B({0xA0, 0xA1}));
}

TEST(DataUpgrade, NullEntryEndsTheChain) {
    const FDataConverter chain[] = {Append<0>, Append<1>, nullptr, Append<3>};
    TArray<uint8_t> out;
    Log log;
    EXPECT_EQ(DataUpgrade(2, INPUT, 0, 4, chain, &log, &out), 2u);
    EXPECT_EQ(UpgradedBytes(out), B({0xA0, 0xA1, 0, 1}));
}

// Upgrading a buffer into itself.
TEST(DataUpgrade, InputInsideTheOutput) {
    const FDataConverter chain[] = {Append<0>, Append<1>, Append<2>, Fail};
    for (unsigned to : {0u, 1u, 2u, 3u, 4u}) {
        TArray<uint8_t> buffer;
        buffer.Append(INPUT, 2);
        Log log;
        const unsigned reached = DataUpgrade(buffer.Count(), buffer.Ptr(), 0, to, chain, &log, &buffer);
        EXPECT_EQ(reached, to < 3 ? to : 3u);
        B expected = {0xA0, 0xA1};
        for (unsigned v = 0; v < reached; ++v)
            expected.push_back((uint8_t)v);
        EXPECT_EQ(UpgradedBytes(buffer), expected) << to;
        EXPECT_TRUE(log.receivedEmpty);
    }
}

}  // namespace
