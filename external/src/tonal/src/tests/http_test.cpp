/*
 * Checks two text helpers of the HTTP client: the parser of a reply's status line and the Base64
 * encoder. Both are called directly on buffers, without any connection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "external/src/tonal/src/tonal_http.h"

using namespace tonal;

TEST(HttpStatusLine, ProtocolsAndCodes) {
    // Outputs start at -1, so an expected -1 means the parser never wrote that value. A line can
    // fail halfway: "HTTP/1.1 200" yields protocol 1 but no status. A number too large for 32 bits
    // stops at 0x7FFFFFFF.
    struct Case {
        const char* line;
        TonalResult result;
        int32_t protocol, status;
    } cases[] = {
        {"HTTP/1.1 200 OK", RESULT_OK, 1, 200},
        {"HTTP/1.0 404 Not Found", RESULT_OK, 0, 404},
        {"ICY 200 OK", RESULT_OK, 2, 200},
        {"HTTP/2 200", RESULT_INVALID_PARAM, -1, -1},
        {"http/1.1 200 OK", RESULT_INVALID_PARAM, -1, -1},  // exact match only
        {"HTTP/1.1 200", RESULT_INVALID_PARAM, 1, -1},      // no end to the second word
        {"HTTP/1.1 OK OK", RESULT_OK, 1, 0},                // no digits
        {"HTTP/1.1 99999999999999999999 X", RESULT_OK, 1, 0x7FFFFFFF},
        {"", RESULT_INVALID_PARAM, -1, -1},
    };
    for (const Case& c : cases) {
        char buffer[64] = {};
        strcpy(buffer, c.line);
        int32_t protocol = -1, status = -1;
        int32_t length = int32_t(strlen(c.line));
        EXPECT_EQ(HttpParseStatusLine(buffer, length, &protocol, &status), c.result) << c.line;
        EXPECT_EQ(protocol, c.protocol) << c.line;
        EXPECT_EQ(status, c.status) << c.line;
    }
}

TEST(HttpStatusLine, NoSpaceOrZeroWithinTheLength) {
    // The length is the only limit here, so the parser must not look for a closing zero beyond it.
    char buffer[] = {'H', 'T', 'T', 'P', '/', '1', '.', '0'};  // no terminator at all
    int32_t protocol = -1, status = -1;
    EXPECT_EQ(HttpParseStatusLine(buffer, sizeof(buffer), &protocol, &status), RESULT_INVALID_PARAM);
    EXPECT_EQ(HttpParseStatusLine(buffer, 0, &protocol, &status), RESULT_INVALID_PARAM);
    EXPECT_EQ(protocol, -1);
}

// Covers both paddings: two bytes end in one "=", one byte in two. The bytes above 0x7F would come
// out wrong if they were sign-extended.
TEST(Base64, KnownAnswers) {
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
                 {"user:pass", "dXNlcjpwYXNz"}, {"\xff\xfe\xfd", "//79"}};
    for (const Case& c : cases) {
        char out[32];
        ASSERT_EQ(Base64Encode(c.text, out, sizeof(out)), RESULT_OK) << c.text;
        EXPECT_STREQ(out, c.code);
    }
}

TEST(Base64, CapacityCountsTheTerminator) {
    char out[8];
    // Three bytes encode to four characters plus the terminator, so 5 is the smallest capacity
    // that works. The fill shows that a capacity of 4 leaves the fifth byte alone.
    memset(out, '#', sizeof(out));
    EXPECT_EQ(Base64Encode("abc", out, 4), RESULT_INVALID_PARAM);
    EXPECT_EQ(std::string(out, 5), "YWJj#");  // written so far, unterminated
    EXPECT_EQ(Base64Encode("abc", out, 5), RESULT_OK);
    EXPECT_STREQ(out, "YWJj");
    EXPECT_EQ(Base64Encode("abc", out, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(Base64Encode(nullptr, out, 8), RESULT_INVALID_PARAM);
    EXPECT_EQ(Base64Encode("abc", nullptr, 8), RESULT_INVALID_PARAM);
}
