// Unpacking: the deciphered stream rebuilt message by message in the
// connection's message buffer, resumable at any byte.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "net/msg/msgconnint.h"

namespace {

// What reading a field came to.
enum FieldResult { FIELD_MORE, FIELD_DONE, FIELD_BAD };

// Bits enter the bit buffer least significant first; false when the bytes run
// out before the bits are buffered (what was buffered stays).
bool StreamReadSlow(MsgConn* mc, unsigned bits, uint32_t* out) {
    while (mc->bitCount < bits) {
        if (mc->readNext == mc->readEnd)
            return false;
        mc->bitBuffer |= (uint32_t)*mc->readNext++ << mc->bitCount;
        mc->bitCount += 8;
    }
    if (bits == 32) {
        *out = mc->bitBuffer;
        mc->bitBuffer = 0;
    } else {
        *out = mc->bitBuffer & ((1u << bits) - 1);
        mc->bitBuffer >>= bits;
    }
    mc->bitCount -= bits;
    return true;
}

// Fields are whole bytes, so the bit buffer is empty except where a packet
// ended inside a value: then the bytes are gathered one at a time.
inline bool StreamRead(MsgConn* mc, unsigned bits, uint32_t* out) {
    if (mc->bitCount || (size_t)(mc->readEnd - mc->readNext) < 4)
        return StreamReadSlow(mc, bits, out);
    const uint32_t word = LeGet32(mc->readNext);
    *out = bits == 32 ? word : word & ((1u << bits) - 1);
    mc->readNext += bits / 8;
    return true;
}

void Store(MsgConn* mc, const void* data, unsigned bytes) {
    // The channel's size bound covers every field; this guards the bound itself.
    ASSERT(mc->recvPos + bytes <= mc->msgBuffer + mc->msgBufferBytes);
    memcpy(mc->recvPos, data, bytes);
    mc->recvPos += bytes;
}

void StoreDword(MsgConn* mc, uint32_t value) {
    Store(mc, &value, 4);
}

FieldResult Fail(MsgConn* mc, const char* why) {
    mc->failure = why;
    return FIELD_BAD;
}

void ClearField(MsgConn* mc) {
    mc->recvFieldOffset = 0;
    mc->recvFieldBytes = 0;
    mc->recvFieldMaxBytes = 0;
}

// Bytes into the field's room in one copy of what the packet holds;
// recvFieldOffset counts those done. Values before a byte field were read
// whole, so no byte waits in the bit buffer.
bool ReadBytes(MsgConn* mc, unsigned bytes) {
    ASSERT(!mc->bitCount);
    const size_t ready = (size_t)(mc->readEnd - mc->readNext);
    const unsigned want = bytes - mc->recvFieldOffset;
    const unsigned take = want < ready ? want : (unsigned)ready;
    ASSERT(mc->recvPos + mc->recvFieldOffset + take <= mc->msgBuffer + mc->msgBufferBytes);
    memcpy(mc->recvPos + mc->recvFieldOffset, mc->readNext, take);
    mc->readNext += take;
    mc->recvFieldOffset += take;
    return mc->recvFieldOffset == bytes;
}

FieldResult ReadField(MsgConn* mc, const uint32_t* end) {
    const uint32_t field = *mc->recvField;
    const unsigned count = MSG_FIELD_COUNT_GET(field);
    uint32_t value;
    switch (MSG_FIELD_TYPE_GET(field)) {
        case MSG_FIELD_DWORD:
        case MSG_FIELD_DWORD_ALT:
            if (!StreamRead(mc, 32, &value))
                return FIELD_MORE;
            StoreDword(mc, value);
            return FIELD_DONE;
        case MSG_FIELD_DWORD2:
        case MSG_FIELD_DWORD3: {
            const unsigned words = MSG_FIELD_TYPE_GET(field) == MSG_FIELD_DWORD2 ? 2 : 3;
            while (mc->recvFieldOffset < words) {
                if (!StreamRead(mc, 32, &value))
                    return FIELD_MORE;
                StoreDword(mc, value);
                ++mc->recvFieldOffset;
            }
            mc->recvFieldOffset = 0;
            return FIELD_DONE;
        }
        case MSG_FIELD_INT:
        case MSG_FIELD_INT_ALT:
            if (!StreamRead(mc, count * 8, &value))
                return FIELD_MORE;
            StoreDword(mc, value);
            return FIELD_DONE;
        case MSG_FIELD_BYTES:
        case MSG_FIELD_BYTES_ALT:
            if (!ReadBytes(mc, count))
                return FIELD_MORE;
            mc->recvPos += count;
            mc->recvFieldOffset = 0;
            return FIELD_DONE;
        case MSG_FIELD_VAR_COUNT:
            if (!StreamRead(mc, 16, &value))
                return FIELD_MORE;
            if (value > count)
                return Fail(mc, "element count above its maximum");
            StoreDword(mc, value);
            mc->recvFieldBytes = value << MSG_FIELD_INDEX_GET(field);
            mc->recvFieldMaxBytes = count << MSG_FIELD_INDEX_GET(field);
            return FIELD_DONE;
        case MSG_FIELD_VAR_BYTES:
        case MSG_FIELD_VAR_BYTES_ALT:
            if (!ReadBytes(mc, mc->recvFieldBytes))
                return FIELD_MORE;
            mc->recvPos += mc->recvFieldMaxBytes;
            ClearField(mc);
            return FIELD_DONE;
        case MSG_FIELD_WSTRING:
            if (!mc->recvFieldMaxBytes) {
                if (!StreamRead(mc, 16, &value))
                    return FIELD_MORE;
                if (value >= count)
                    return Fail(mc, "string longer than its field");
                mc->recvFieldBytes = value * 2;
                mc->recvFieldMaxBytes = count << MSG_FIELD_INDEX_GET(field);
            }
            if (!ReadBytes(mc, mc->recvFieldBytes))
                return FIELD_MORE;
            ASSERT(mc->recvFieldOffset + sizeof(uint16_t) <= mc->recvFieldMaxBytes);
            mc->recvPos[mc->recvFieldOffset] = 0;
            mc->recvPos[mc->recvFieldOffset + 1] = 0;
            mc->recvPos += mc->recvFieldMaxBytes;
            ClearField(mc);
            return FIELD_DONE;
        case MSG_FIELD_STRUCT_COUNT:
            if (!StreamRead(mc, 8, &value))
                return FIELD_MORE;
            if (value > count)
                return Fail(mc, "item count above its maximum");
            StoreDword(mc, value);
            mc->recvStructFirst = mc->recvField + 1;
            mc->recvStructCount = value;
            // No items: the message ends with its count.
            if (!value)
                mc->recvField = end - 1;
            return FIELD_DONE;
        default:
            ASSERT_SWITCH_UNREACHED(MsgField);
    }
}

}  // namespace

int MsgConnUnpack(MsgConn* mc, uintptr_t user) {
    for (;;) {
        if (!mc->recvDef) {
            uint32_t id;
            if (!StreamRead(mc, 16, &id))
                return 1;
            mc->failureId = id;
            const MsgRecvDef* def = MsgChannelGetRecvDef(mc->channel, id);
            if (!def) {
                mc->failure = "unknown message id";
                return 0;
            }
            ASSERT(!mc->recvFieldOffset);
            ASSERT(!mc->recvFieldBytes);
            ASSERT(!mc->recvFieldMaxBytes);
            ASSERT(!mc->recvStructCount);
            mc->recvDef = def;
            mc->recvPos = mc->msgBuffer;
            StoreDword(mc, id);
            mc->recvField = def->cmds + 1;
            mc->recvStructFirst = nullptr;
        }
        const uint32_t* end = mc->recvDef->cmds + mc->recvDef->count;
        for (;;) {
            if (mc->recvField == end) {
                // The items run again until the count is used up.
                if (mc->recvStructCount && --mc->recvStructCount) {
                    mc->recvField = mc->recvStructFirst;
                    continue;
                }
                break;
            }
            const FieldResult result = ReadField(mc, end);
            if (result == FIELD_MORE)
                return 1;
            if (result == FIELD_BAD)
                return 0;
            ++mc->recvField;
        }
        const MsgRecvDef* def = mc->recvDef;
        mc->recvDef = nullptr;
        if (!def->dispatch(mc->msgBuffer, user)) {
            mc->failure = "handler refused the message";
            return 0;
        }
    }
}
