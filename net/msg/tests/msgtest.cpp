#include "net/msg/tests/msgtest.h"

#include <cstring>

namespace {

// A handler gets no length, so the size follows from the id. Any id not named here is taken as a
// VerdictMsg, so a new entry in s_recvDefs with another layout needs its own branch.
int Keep(const void* msg, uintptr_t user) {
    uint32_t id;
    memcpy(&id, msg, 4);
    size_t bytes = id == MSG_S_ALL      ? sizeof(AllMsg)
                   : id == MSG_S_ITEMS  ? sizeof(ItemsMsg)
                   : id == MSG_S_LIMITS ? sizeof(LimitsMsg)
                                        : sizeof(VerdictMsg);
    ((TestPeer*)user)->messages.emplace_back((const uint8_t*)msg, (const uint8_t*)msg + bytes);
    return 1;
}

// The message is recorded before its value is returned, so even a verdict of 0 leaves a copy in
// the peer.
int Verdict(const void* msg, uintptr_t user) {
    Keep(msg, user);
    VerdictMsg verdict;
    memcpy(&verdict, msg, sizeof(verdict));
    return (int)verdict.verdict;
}

// The fields follow AllMsg member by member: INT 2 is i16, BYTES 5 is fixed, VAR_COUNT 8 bounds
// var, and the last two describe one AllItem, of which STRUCT_COUNT allows 3.
#define ALL_FIELDS(id)                                                                                    \
    id, MsgField(MSG_FIELD_DWORD, 0, 0), MsgField(MSG_FIELD_DWORD2, 0, 0), MsgField(MSG_FIELD_DWORD3, 0, 0), \
        MsgField(MSG_FIELD_INT, 0, 2), MsgField(MSG_FIELD_BYTES, 0, 5), MsgField(MSG_FIELD_VAR_COUNT, 0, 8),  \
        MsgField(MSG_FIELD_VAR_BYTES, 0, 0), MsgField(MSG_FIELD_WSTRING, 1, 8),                               \
        MsgField(MSG_FIELD_STRUCT_COUNT, 0, 3), MsgField(MSG_FIELD_INT_ALT, 0, 4), MsgField(MSG_FIELD_WSTRING, 1, 4)

const uint32_t s_all[] = {ALL_FIELDS(MSG_ALL)};
const uint32_t s_empty[] = {MSG_EMPTY};
// The fields take 4 + 500 + 500 + 454 = 1458 bytes; a two-byte id on the wire makes 1460.
const uint32_t s_full[] = {MSG_FULL, MsgField(MSG_FIELD_DWORD_ALT, 0, 0), MsgField(MSG_FIELD_BYTES, 0, 500),
                           MsgField(MSG_FIELD_BYTES_ALT, 0, 500), MsgField(MSG_FIELD_BYTES, 0, 454)};
const uint32_t s_serverAll[] = {ALL_FIELDS(MSG_S_ALL)};
const uint32_t s_verdict[] = {MSG_S_VERDICT, MsgField(MSG_FIELD_DWORD, 0, 0)};
const uint32_t s_items[] = {MSG_S_ITEMS, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 2), MsgField(MSG_FIELD_INT, 0, 1)};
const uint32_t s_limits[] = {MSG_S_LIMITS, MsgField(MSG_FIELD_VAR_COUNT, 1, 2048), MsgField(MSG_FIELD_VAR_BYTES_ALT, 0, 0),
                             MsgField(MSG_FIELD_STRUCT_COUNT, 0, MSG_FIELD_MAX_STRUCT_COUNT),
                             MsgField(MSG_FIELD_BYTES_ALT, 0, 1)};

const MsgSendDef s_sendDefs[] = {
    {s_all, (unsigned)std::size(s_all)},
    {s_empty, (unsigned)std::size(s_empty)},
    {s_full, (unsigned)std::size(s_full)},
};
const MsgRecvDef s_recvDefs[] = {
    {s_serverAll, (unsigned)std::size(s_serverAll), Keep},
    {s_verdict, (unsigned)std::size(s_verdict), Verdict},
    {s_items, (unsigned)std::size(s_items), Keep},
    {s_limits, (unsigned)std::size(s_limits), Keep},
};

}  // namespace

int TestOnHandshake(uintptr_t user, unsigned code) {
    TestPeer* peer = (TestPeer*)user;
    peer->handshakeCodes.push_back(code);
    return peer->handshakeResult;
}

void TestRegisterChannel() {
    // The static's initialiser runs once per process, so every test may call this.
    static bool s_done = [] {
        MsgChannelRegister(TEST_PROTOCOL, 0, s_sendDefs, (unsigned)std::size(s_sendDefs), s_recvDefs,
                           (unsigned)std::size(s_recvDefs));
        return true;
    }();
    (void)s_done;
}

const standin::Defs& TestClientSends() {
    static const standin::Defs s_defs = [] {
        standin::Defs defs;
        for (const MsgSendDef& def : s_sendDefs)
            defs.Add(def.cmds, def.count);
        return defs;
    }();
    return s_defs;
}

const standin::Defs& TestClientReceives() {
    static const standin::Defs s_defs = [] {
        standin::Defs defs;
        for (const MsgRecvDef& def : s_recvDefs)
            defs.Add(def.cmds, def.count);
        return defs;
    }();
    return s_defs;
}

AllMsg SampleAll(uint32_t id) {
    // Zeroing matters: tests compare the whole struct, including the five unused bytes of var and
    // the unused third item.
    AllMsg msg = {};
    msg.id = id;
    msg.a = 0x11223344;
    msg.b[0] = 1;
    msg.b[1] = 2;
    msg.c[0] = 3;
    msg.c[1] = 4;
    msg.c[2] = 5;
    msg.i16 = 0xBEEF;
    memcpy(msg.fixed, "ABCDE", 5);
    msg.varCount = 3;
    msg.var[0] = 0xAA;
    msg.var[1] = 0xBB;
    msg.var[2] = 0xCC;
    msg.str[0] = 'H';
    msg.str[1] = 'i';
    msg.items = 2;
    msg.item[0].small = 7;
    msg.item[0].name[0] = 'a';
    msg.item[0].name[1] = 'b';
    msg.item[1].small = 8;
    return msg;
}

std::string Hex(const void* data, size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t b = ((const uint8_t*)data)[i];
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    return Hex(bytes.data(), bytes.size());
}

// The inverse of Hex. An odd last digit is ignored, so "a1b" gives the single byte a1; a pair such
// as "zz" makes std::stoul throw.
std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back((uint8_t)std::stoul(hex.substr(i, 2), nullptr, 16));
    return out;
}
