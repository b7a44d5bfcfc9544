/*
 * Checks the conversion of IPv4 addresses between text and the stored form, and the port, compare
 * and host-equality helpers. The tests pin down the byte layout too, since comparing works on the
 * stored fields and not on the numbers as written. Make builds addresses directly from bytes, so
 * expected values do not depend on the parser.
 */
#include "base/os/win32/exe/exeaddr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const unsigned DEFAULT_PORT = 6112;

NetAddress Make(uint8_t a, uint8_t b, uint8_t c, uint8_t d, unsigned port) {
    NetAddress addr = {};
    addr.family = NET_ADDRESS_FAMILY_INET;
    const uint8_t bytes[4] = {a, b, c, d};
    // The bytes go in as written, a first, which is network order.
    memcpy(&addr.addr, bytes, 4);
    AddrSetPort(&addr, port);
    return addr;
}

TEST(Addr, FromStringParsesLiteralsAndRejectsTheRest) {
    // Missing parts are filled with zeros on the right, so 10.1 is 10.1.0.0. Numbers follow C
    // prefixes: 0x7f is 127, 010 is 8, and 08 fails as 8 is no octal digit. White space ends the
    // address, and an all-zero host or port 0 is refused.
    static const struct {
        const wchar_t* text;
        const wchar_t* host;  // null: fails
        unsigned port;
    } CASES[] = {
        {L"10.0.0.1:8080", L"10.0.0.1", 8080},
        {L"10.0.0.1", L"10.0.0.1", DEFAULT_PORT},
        {L"10.1", L"10.1.0.0", DEFAULT_PORT},
        {L"127", L"127.0.0.0", DEFAULT_PORT},
        {L" \t\r\n1.2.3.4", L"1.2.3.4", DEFAULT_PORT},
        {L"1.2.3.4 and more", L"1.2.3.4", DEFAULT_PORT},
        {L"1.2.3.4\tx:99", L"1.2.3.4", DEFAULT_PORT},
        {L"0x7f.0.0.010", L"127.0.0.8", DEFAULT_PORT},
        {L"255.255.255.255:65535", L"255.255.255.255", 65535},
        {L"1.2.3.4:0x50", L"1.2.3.4", 80},
        {L"1.2.3.4:1", L"1.2.3.4", 1},
        {L"0.0.0.0", nullptr, 0},
        {L"0", nullptr, 0},
        {L"256.1.1.1", nullptr, 0},
        {L"1.2.3.256", nullptr, 0},
        {L"99999999999.1.1.1", nullptr, 0},
        {L"1.2.3.4.5", nullptr, 0},
        {L"1.2.3.4:0", nullptr, 0},
        {L"1.2.3.4:70000", nullptr, 0},
        {L"1.2.3.4:", nullptr, 0},
        {L"1..2", nullptr, 0},
        {L"1.2.", nullptr, 0},
        {L".1.2.3", nullptr, 0},
        {L"+1.2.3.4", nullptr, 0},
        {L"1.-2.3.4", nullptr, 0},
        {L"1.2.3.4x", nullptr, 0},
        {L"08.1.1.1", nullptr, 0},
        {L"localhost", nullptr, 0},
        {L"", nullptr, 0},
    };
    for (const auto& c : CASES) {
        NetAddress addr;
        // Garbage first, so the check after a failure proves that the parser cleared the whole
        // struct.
        memset(&addr, 0xCD, sizeof(addr));
        bool parsed = AddrFromString(&addr, c.text, DEFAULT_PORT);
        EXPECT_EQ(parsed, c.host != nullptr) << c.text;
        if (!parsed) {
            const NetAddress cleared = {};
            EXPECT_EQ(memcmp(&addr, &cleared, sizeof(addr)), 0) << c.text;
            continue;
        }
        wchar_t text[32];
        AddrToString(addr, text, 32, ADDR_FORMAT_HOST);
        EXPECT_STREQ(text, c.host) << c.text;
        EXPECT_EQ(AddrGetPort(addr), c.port) << c.text;
        EXPECT_EQ(addr.family, NET_ADDRESS_FAMILY_INET);
    }
}

TEST(Addr, LayoutIsTheSystemSocketAddress) {
    NetAddress addr;
    ASSERT_TRUE(AddrFromString(&addr, L"1.2.3.4:6112", 0));
    // Family 2 in little-endian order, then port 6112, which is 0x17E0, high byte first; the bytes
    // not listed are zero.
    static const uint8_t EXPECTED[24] = {2, 0, 0x17, 0xE0, 1, 2, 3, 4};
    EXPECT_EQ(memcmp(&addr, EXPECTED, sizeof(EXPECTED)), 0);
}

TEST(Addr, ToStringBothFormatsAndCut) {
    NetAddress addr = Make(1, 2, 3, 4, 6112);
    wchar_t text[32];
    EXPECT_EQ(AddrToString(addr, text, 32, ADDR_FORMAT_HOST), 7u);
    EXPECT_STREQ(text, L"1.2.3.4");
    EXPECT_EQ(AddrToString(addr, text, 32, ADDR_FORMAT_HOST_PORT), 12u);
    EXPECT_STREQ(text, L"1.2.3.4:6112");
    // Room for six characters holds five and the terminator.
    AddrToString(addr, text, 6, ADDR_FORMAT_HOST_PORT);
    EXPECT_STREQ(text, L"1.2.3");

    // The text forms convert back to the same address.
    NetAddress back;
    AddrToString(Make(192, 168, 200, 7, 443), text, 32, ADDR_FORMAT_HOST_PORT);
    // A default port of 1 shows that 443 came from the text.
    ASSERT_TRUE(AddrFromString(&back, text, 1));
    EXPECT_EQ(AddrCompare(back, Make(192, 168, 200, 7, 443)), 0);
}

TEST(Addr, PortsCompareAndEqualHost) {
    NetAddress a = Make(10, 0, 0, 1, 80);
    EXPECT_EQ(AddrGetPort(a), 80u);
    AddrSetPort(&a, 0xABCD);
    EXPECT_EQ(AddrGetPort(a), 0xABCDu);
    EXPECT_EQ(a.port, 0xCDAB);

    // Fields compare as stored: the first address byte is the least significant.
    EXPECT_LT(AddrCompare(Make(2, 0, 0, 1, 1), Make(1, 0, 0, 2, 1)), 0);
    EXPECT_GT(AddrCompare(Make(1, 0, 0, 2, 1), Make(2, 0, 0, 1, 1)), 0);
    EXPECT_EQ(AddrCompare(Make(1, 2, 3, 4, 5), Make(1, 2, 3, 4, 5)), 0);
    // Port 256 is stored as 0x0001, port 1 as 0x0100.
    EXPECT_LT(AddrCompare(Make(1, 2, 3, 4, 256), Make(1, 2, 3, 4, 1)), 0);

    EXPECT_TRUE(AddrEqualHost(Make(1, 2, 3, 4, 5), Make(1, 2, 3, 4, 6)));
    EXPECT_FALSE(AddrEqualHost(Make(1, 2, 3, 4, 5), Make(1, 2, 3, 5, 5)));
}

TEST(AddrDeath, UnknownFormat) {
    wchar_t text[32];
    // The format is checked against the table size, and a bad one ends the process with code 1.
    EXPECT_EXIT(AddrToString(Make(1, 2, 3, 4, 5), text, 32, 2), testing::ExitedWithCode(1),
                "format < arrsize\\(s_fmts\\)");
}

}  // namespace
