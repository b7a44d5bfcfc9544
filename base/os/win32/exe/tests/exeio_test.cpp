/*
 * Checks how system error codes map to the file error codes, and that a counter id out of range
 * ends the process.
 */
#include "base/os/win32/exe/exeio.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(IoError, MapsSystemErrors) {
    // A missing file and a missing path differ: only the file gives FILE_ERROR_NOT_FOUND, the path
    // counts as a general failure.
    static const struct {
        unsigned win32;
        unsigned io;
    } CASES[] = {
        {ERROR_SUCCESS, FILE_SUCCESS},
        {ERROR_FILE_NOT_FOUND, FILE_ERROR_NOT_FOUND},
        {ERROR_PATH_NOT_FOUND, FILE_ERROR_FAILED},
        {ERROR_BAD_NETPATH, FILE_ERROR_FAILED},
        {ERROR_BAD_NET_NAME, FILE_ERROR_FAILED},
        {ERROR_INVALID_NAME, FILE_ERROR_FAILED},
        {ERROR_NETWORK_UNREACHABLE, FILE_ERROR_FAILED},
        {ERROR_HOST_UNREACHABLE, FILE_ERROR_FAILED},
        {ERROR_CANT_ACCESS_DOMAIN_INFO, FILE_ERROR_FAILED},
        {ERROR_ACCESS_DENIED, FILE_ERROR_ACCESS},
        {ERROR_FILE_EXISTS, FILE_ERROR_ACCESS},
        {ERROR_ALREADY_EXISTS, FILE_ERROR_ACCESS},
        {ERROR_SHARING_VIOLATION, FILE_ERROR_SHARING},
        {ERROR_GEN_FAILURE, FILE_ERROR_FAILED},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(IoErrorFromWin32(c.win32), c.io) << c.win32;
    // Without an argument the function takes the calling thread's last error.
    SetLastError(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(IoErrorFromWin32(), FILE_ERROR_SHARING);
}

TEST(ExeApiDeath, CounterIdOutOfRange) {
    // Valid ids end one below NUM_IOPERF_COUNTERS.
    EXPECT_EXIT(ExeGetIoPerfCounter(NUM_IOPERF_COUNTERS), testing::ExitedWithCode(1), "id < NUM_IOPERF_COUNTERS");
}

}  // namespace
