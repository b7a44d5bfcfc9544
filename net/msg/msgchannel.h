// Message definitions and the channels that hold them per protocol.
//
// A definition is an array of 32-bit words: word 0 the message id, then one
// field word per field. A module registers one table of definitions it sends
// and one it receives (with a handler each) for a protocol; connections of
// that protocol look the channel up when they open.
#pragma once

#include <cstdint>

// Field word: type in bits 0-3, log2 of the element size in bits 4-7, count in bits 8-31.
enum : unsigned {
    MSG_FIELD_DWORD = 0,           // 32-bit value
    MSG_FIELD_DWORD_ALT = 1,       // encoded as MSG_FIELD_DWORD
    MSG_FIELD_DWORD2 = 2,          // two 32-bit values
    MSG_FIELD_DWORD3 = 3,          // three 32-bit values
    MSG_FIELD_INT = 4,             // integer of count (1 to 4) bytes in a 32-bit slot
    MSG_FIELD_BYTES = 5,           // fixed array of count bytes
    MSG_FIELD_VAR_BYTES = 6,       // array sized by the MSG_FIELD_VAR_COUNT just before it
    MSG_FIELD_WSTRING = 7,         // UTF-16 string of at most count - 1 characters
    MSG_FIELD_INT_ALT = 8,         // encoded as MSG_FIELD_INT
    MSG_FIELD_BYTES_ALT = 9,       // encoded as MSG_FIELD_BYTES
    MSG_FIELD_VAR_BYTES_ALT = 10,  // encoded as MSG_FIELD_VAR_BYTES
    MSG_FIELD_VAR_COUNT = 11,      // element count (at most count) of the next field
    MSG_FIELD_STRUCT_COUNT = 12,   // item count (at most count); the rest of the definition is one item
    MSG_FIELD_TYPES = 13,
};

constexpr uint32_t MsgField(unsigned type, unsigned index, unsigned count) {
    return type | index << 4 | count << 8;
}
#define MSG_FIELD_TYPE_GET(field) ((field) & 0xF)
#define MSG_FIELD_INDEX_GET(field) (((field) >> 4) & 0xF)
#define MSG_FIELD_COUNT_GET(field) ((field) >> 8)

// The 32-bit value field most message tables are made of; a table's file takes it
// with `using msgfield::V;`.
namespace msgfield {
constexpr uint32_t V = MsgField(MSG_FIELD_INT, 0, 4);
}

const unsigned MSG_MAX_BUFFER_SIZE = 8192;     // memory size bound of any definition
const unsigned MSG_FIELD_MAX_STRUCT_COUNT = 128;

// A handler gets the unpacked message and the value given to MsgConnRecv;
// returning 0 drops the connection.
using FMsgHandler = int (*)(const void* msg, uintptr_t user);

struct MsgSendDef {
    const uint32_t* cmds;
    unsigned count;  // words, the id included
};

struct MsgRecvDef {
    const uint32_t* cmds;
    unsigned count;
    FMsgHandler dispatch;
};

struct MsgChannel;

// Adds tables to the channel of (protocol, key), creating it. Runs before any
// connection of the protocol holds the channel; ids of different tables must
// not overlap. A bad table is fatal.
void MsgChannelRegister(unsigned protocol, uintptr_t key, const MsgSendDef sendDefs[], unsigned sendCount,
                        const MsgRecvDef recvDefs[], unsigned recvCount);
void MsgChannelUnregister(unsigned protocol, uintptr_t key);

// The channel with a reference taken, or null (and *maxRecvBytes 0) when none is registered.
MsgChannel* MsgChannelAcquire(unsigned protocol, uintptr_t key, unsigned* maxRecvBytes);
void MsgChannelRelease(MsgChannel* channel);

// Null for an id without a receive definition (bad data: the caller drops the connection).
const MsgRecvDef* MsgChannelGetRecvDef(const MsgChannel* channel, unsigned id);
// The send definition; an undefined id is fatal.
const MsgSendDef* MsgChannelGetSendDef(const MsgChannel* channel, unsigned id);

// Checks a definition and returns its memory size in bytes; a bad one is fatal.
unsigned MsgChannelValidateDef(const uint32_t cmds[], unsigned count, unsigned maxFieldBytes);
