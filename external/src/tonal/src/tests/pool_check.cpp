#include <gtest/gtest.h>

#include <string>

#include "external/src/tonal/src/tonal_memory.h"

namespace {

// Every test must hand back every block it took from the library's pool.
std::string s_leaks;

class PoolCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        int32_t bytes = TonalMemGetPool()->bytesInUse;
        if (bytes != 0) {
            s_leaks += std::string(test.test_suite_name()) + "." + test.name() + " left " +
                       std::to_string(bytes) + " bytes; ";
            // Later tests are judged on their own blocks only.
            const_cast<TonalMemPool*>(TonalMemGetPool())->bytesInUse = 0;
        }
    }
};

class PoolEnvironment : public testing::Environment {
    void TearDown() override { EXPECT_EQ(s_leaks, "") << "pool bytes in use after tests"; }
};

const bool s_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new PoolCheck);
    testing::AddGlobalTestEnvironment(new PoolEnvironment);
    return true;
}();

}  // namespace
