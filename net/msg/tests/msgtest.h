// The test protocol's tables, message layouts and the stand-in's view of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/msg/msgchannel.h"
#include "tools/standin/sicodec.h"

const unsigned TEST_PROTOCOL = 0x50;

enum : uint32_t {
    MSG_ALL = 1,     // client to server: every field kind
    MSG_EMPTY = 2,   // only the id
    MSG_FULL = 3,    // exactly one send buffer on the wire
    MSG_S_ALL = 0x10,     // server to client: every field kind
    MSG_S_VERDICT = 0x11, // the handler returns the value
    MSG_S_ITEMS = 0x12,
    MSG_S_LIMITS = 0x13,  // the largest fields the client takes
};

#pragma pack(push, 1)
struct AllItem {
    uint32_t small;
    uint16_t name[4];
};
struct AllMsg {
    uint32_t id;
    uint32_t a;
    uint32_t b[2];
    uint32_t c[3];
    uint32_t i16;
    uint8_t fixed[5];
    uint32_t varCount;
    uint8_t var[8];
    uint16_t str[8];
    uint32_t items;
    AllItem item[3];
};
struct FullMsg {
    uint32_t id;
    uint32_t value;
    uint8_t a[500];
    uint8_t b[500];
    uint8_t c[454];
};
struct VerdictMsg {
    uint32_t id;
    uint32_t verdict;
};
struct ItemsMsg {
    uint32_t id;
    uint32_t count;
    uint32_t value[2];
};
struct LimitsMsg {
    uint32_t id;
    uint32_t varCount;
    uint16_t var[2048];  // 4096 bytes, the receive limit of a field
    uint32_t items;
    uint8_t item[128];   // the most items a group may have
};
#pragma pack(pop)

// What the client's handlers saw, in order; the connection's user value.
struct TestPeer {
    std::vector<std::vector<uint8_t>> messages;
    std::vector<unsigned> handshakeCodes;
    int handshakeResult = 1;
    uintptr_t User() { return (uintptr_t)this; }
};

// Registers the test protocol once.
void TestRegisterChannel();
// The handshake callback: records the code in the TestPeer.
int TestOnHandshake(uintptr_t user, unsigned code);
const standin::Defs& TestClientSends();
const standin::Defs& TestClientReceives();

AllMsg SampleAll(uint32_t id);
std::string Hex(const void* data, size_t bytes);
std::string Hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Bytes(const std::string& hex);
