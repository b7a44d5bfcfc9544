// Socket addresses (IPv4), their text forms, and asynchronous host-name lookups
// answered on the "ExeLookup" thread.
#pragma once

#include <cstdint>

const unsigned NET_ADDRESS_FAMILY_INET = 2;

// What the socket layer connects to: the system's IPv4 socket address in the
// first 16 bytes, then 8 zero bytes. Every conversion clears all of it first.
struct NetAddress {
    uint16_t family;   // NET_ADDRESS_FAMILY_INET once set
    uint16_t port;     // network byte order
    uint32_t addr;     // network byte order
    uint8_t zero[16];  // always zero
};
static_assert(sizeof(NetAddress) == 24);

// A literal IPv4 address: up to four dot-separated parts (a part may be written
// in hex as 0x.. or octal as 0..; missing low parts are 0), ended by the text's
// end, white space or ':' and a port that replaces the default. False, with the
// address cleared, for anything else, for the address 0 and for a port that is
// 0 or above 65535.
bool AddrFromString(NetAddress* addr, const wchar_t str[], unsigned defaultPort);

// Text formats.
const unsigned ADDR_FORMAT_HOST = 0;       // 1.2.3.4
const unsigned ADDR_FORMAT_HOST_PORT = 1;  // 1.2.3.4:6112
// Returns the characters written (the text is cut to fit and always terminated).
unsigned AddrToString(const NetAddress& addr, wchar_t buffer[], unsigned chars, unsigned format);

unsigned AddrGetPort(const NetAddress& addr);  // host byte order
void AddrSetPort(NetAddress* addr, unsigned port);
// Orders by the address field as stored, then by the port field as stored.
int AddrCompare(const NetAddress& a, const NetAddress& b);
bool AddrEqualHost(const NetAddress& a, const NetAddress& b);

// The answer of a lookup, on the "ExeLookup" thread: the addresses (each with
// the lookup's port) live only during the call. A failed or cancelled lookup
// gets none. The name is the caller's text as given.
using FAddrLookup = void (*)(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]);

// Starts a lookup; every lookup is answered exactly once. A name may end in
// ":port", which replaces the default port. *cancelId gets the lookup's id.
void AddrResolve(unsigned* cancelId, FAddrLookup lookupProc, const wchar_t name[], unsigned defaultPort,
                 uintptr_t user);
// Answers the lookup of that id (0: every pending lookup of the procedure) with
// no addresses, unless it was answered already.
void AddrResolveCancel(FAddrLookup lookupProc, unsigned cancelId);
// At exit: stops the lookup thread, answering what is pending with no addresses.
void ExeLookupStop(unsigned waitMs);
