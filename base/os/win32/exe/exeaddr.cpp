/*
 * Converts IPv4 socket addresses between text and the stored form, which keeps port and address in
 * network byte order, and compares them. Parsing clears the result first and fills it only after
 * the checks have passed, so a failure leaves zeros.
 */
#include "base/os/win32/exe/exeaddr.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"

static const unsigned ADDR_PARTS = 4;
static const unsigned MAX_PORT = 65535;

static const wchar_t* const s_fmts[] = {L"%u.%u.%u.%u", L"%u.%u.%u.%u:%u"};

// Port 6112 is 0x17E0 and becomes 0xE017. Swapping twice restores the value, so the same function
// serves both directions.
static uint16_t Swap16(unsigned value) {
    return (uint16_t)(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
}

static bool IsSpace(wchar_t ch) {
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

static bool IsDigit(wchar_t ch) {
    return ch >= L'0' && ch <= L'9';
}

bool AddrFromString(NetAddress* addr, const wchar_t str[], unsigned defaultPort) {
    ASSERT(addr);
    ASSERT(str);
    memset(addr, 0, sizeof(*addr));

    while (IsSpace(*str))
        ++str;
    uint8_t bytes[ADDR_PARTS] = {};
    for (unsigned part = 0;; ++part) {
        if (!IsDigit(*str))
            return false;
        const wchar_t* end;
        unsigned value = StrToUnsigned(str, &end, 0);
        if (value > 0xFF)
            return false;
        bytes[part] = (uint8_t)value;
        str = end;
        if (!*str || IsSpace(*str) || *str == L':')
            break;
        // Refuses a fifth part before bytes could be overrun, and with it a trailing dot as in
        // "1.2.3.4.".
        if (*str != L'.' || part + 1 == ADDR_PARTS)
            return false;
        ++str;
    }
    uint32_t host;
    memcpy(&host, bytes, sizeof(host));  // already in network order
    if (!host)
        return false;

    unsigned port = defaultPort;
    if (*str == L':')
        port = StrToUnsigned(str + 1, nullptr, 0);
    if (!port || port > MAX_PORT)
        return false;

    addr->family = NET_ADDRESS_FAMILY_INET;
    addr->port = Swap16(port);
    addr->addr = host;
    return true;
}

unsigned AddrToString(const NetAddress& addr, wchar_t buffer[], unsigned chars, unsigned format) {
    ASSERT(buffer);
    ASSERT_TEXT(format < sizeof(s_fmts) / sizeof(s_fmts[0]), "format < arrsize(s_fmts)");
    uint8_t bytes[ADDR_PARTS];
    memcpy(bytes, &addr.addr, sizeof(bytes));
    // The host-only format has no place for the port, and the extra argument is ignored.
    int written = StrPrintf(buffer, chars, s_fmts[format], bytes[0], bytes[1], bytes[2], bytes[3], AddrGetPort(addr));
    return written > 0 ? (unsigned)written : 0;
}

unsigned AddrGetPort(const NetAddress& addr) {
    return Swap16(addr.port);
}

void AddrSetPort(NetAddress* addr, unsigned port) {
    ASSERT(addr);
    ASSERT(port <= MAX_PORT);
    addr->port = Swap16(port);
}

int AddrCompare(const NetAddress& a, const NetAddress& b) {
    if (a.addr != b.addr)
        return a.addr < b.addr ? -1 : 1;
    return (int)a.port - (int)b.port;
}

bool AddrEqualHost(const NetAddress& a, const NetAddress& b) {
    return a.addr == b.addr;
}
