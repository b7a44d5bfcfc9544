// Shared by the tests: a fresh folder under the temporary folder, removed
// with its contents afterwards, and the two modes of the file calls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/osfile.h"
#include "base/os/win32/osfiletest.h"

std::wstring TestMakeTempDir();            // ends in a backslash
void TestRemoveTree(const std::wstring& dir);  // with or without the backslash
void TestWriteFile(const std::wstring& path, const char text[]);

// Runs each test with the UTF-16 calls and again with the ANSI calls.
class OsModeTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        OsTestSetWin9x(GetParam());
        m_dir = TestMakeTempDir();
    }
    void TearDown() override {
        OsTestSetWin9x(false);
        TestRemoveTree(m_dir);
    }
    std::wstring m_dir;
};

#define OS_MODE_TEST_SUITE(suite) \
    INSTANTIATE_TEST_SUITE_P(Modes, suite, testing::Bool(), [](const testing::TestParamInfo<bool>& info) { \
        return info.param ? "Ansi" : "Wide"; \
    })
