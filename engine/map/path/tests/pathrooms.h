// The fixture of the tests on the generated rooms: the imported path with its
// map rectangle.
#pragma once

#include <gtest/gtest.h>

#include "engine/map/path/tests/pathtest.h"

namespace pathtest {

const PathRect ROOMS_RECT = {0, 0, 6144, 3072};

class RoomsTest : public testing::Test {
protected:
    void SetUp() override {
        const Generated& g = Generate("rooms");
        ASSERT_FALSE(g.bloat.empty());
        path = Import(g.bloat);
        ASSERT_TRUE(path);
        PathSetMapRect(path, ROOMS_RECT);
    }
    void TearDown() override {
        if (path)
            PathDestroy(path);
    }
    Path* path = nullptr;
};

}  // namespace pathtest
