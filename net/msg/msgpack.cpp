// Packing: a message structure or a value array walked by its send definition
// into the send buffer.
#include <cstring>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "net/msg/msgconnint.h"

namespace {

const unsigned MSG_ID_SENT_FLAG = 0x8000;

// A piece that fills the buffer: each time it is full it is written at once.
void AppendSpanning(MsgConn* mc, const uint8_t* in, unsigned bytes) {
    while (bytes) {
        const unsigned room = MSG_SEND_BUFFER_BYTES - mc->sendBytes;
        const unsigned take = bytes < room ? bytes : room;
        memcpy(mc->sendBuffer + mc->sendBytes, in, take);
        mc->sendBytes += take;
        in += take;
        bytes -= take;
        if (mc->sendBytes == MSG_SEND_BUFFER_BYTES)
            MsgConnWriteBuffer(mc);
    }
}

// Nearly every field fits in what is left: one copy, which the constant
// sizes of most fields turn into a single move.
inline void Append(MsgConn* mc, const void* data, unsigned bytes) {
    if (bytes < MSG_SEND_BUFFER_BYTES - mc->sendBytes) {
        memcpy(mc->sendBuffer + mc->sendBytes, data, bytes);
        mc->sendBytes += bytes;
    } else {
        AppendSpanning(mc, (const uint8_t*)data, bytes);
    }
}

// The low bytes of a value. With room for the whole word it is stored whole
// and only its bytes counted: what lies past the write position is never read.
inline void AppendInt(MsgConn* mc, uint32_t value, unsigned bytes) {
    if (sizeof(value) < MSG_SEND_BUFFER_BYTES - mc->sendBytes) {
        LePut32(mc->sendBuffer + mc->sendBytes, value);
        mc->sendBytes += bytes;
    } else {
        uint8_t le[4];
        LePut32(le, value);
        AppendSpanning(mc, le, bytes);
    }
}

[[noreturn]] void DefError(unsigned id) {
    ExeFatalError("MsgDefErr: %u", id & 0x7FFF);
}

// The memory width of one item: the fields after the item-count word.
unsigned ItemBytes(const uint32_t* field, const uint32_t* end) {
    unsigned bytes = 0;
    unsigned varMaxBytes = 0;
    for (; field < end; ++field) {
        const unsigned count = MSG_FIELD_COUNT_GET(*field);
        switch (MSG_FIELD_TYPE_GET(*field)) {
            case MSG_FIELD_DWORD2:
                bytes += 8;
                break;
            case MSG_FIELD_DWORD3:
                bytes += 12;
                break;
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT:
                bytes += count;
                break;
            case MSG_FIELD_VAR_COUNT:
                varMaxBytes = count << MSG_FIELD_INDEX_GET(*field);
                bytes += 4;
                break;
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT:
                bytes += varMaxBytes;
                break;
            case MSG_FIELD_WSTRING:
                bytes += count * 2;
                break;
            default:  // the 32-bit kinds; the definition was checked at registration
                bytes += 4;
                break;
        }
    }
    return bytes;
}

// Reads the message's memory form field by field, checking each read
// against the caller's size.
class CStructSource {
public:
    CStructSource(const void* data, unsigned bytes, unsigned id)
        : m_start((const uint8_t*)data), m_pos(m_start), m_end(m_start + bytes), m_id(id) {}

    const uint8_t* Take(unsigned bytes) {
        if ((size_t)(m_end - m_pos) < bytes)
            DefError(m_id);
        const uint8_t* at = m_pos;
        m_pos += bytes;
        return at;
    }
    uint32_t TakeDword() {
        uint32_t value;
        memcpy(&value, Take(4), 4);
        return value;
    }
    const uint8_t* Pos() const { return m_pos; }
    void MoveTo(const uint8_t* pos) {
        if (pos < m_pos || pos > m_end)
            DefError(m_id);
        m_pos = pos;
    }
    void MoveToEnd() { m_pos = m_end; }
    bool AtEnd() const { return m_pos == m_end; }

private:
    const uint8_t* m_start;
    const uint8_t* m_pos;
    const uint8_t* m_end;
    unsigned m_id;
};

class CValueSource {
public:
    CValueSource(const uintptr_t* values, unsigned count, unsigned id) : m_pos(values), m_end(values + count), m_id(id) {}

    uintptr_t Take() {
        if (m_pos == m_end)
            DefError(m_id);
        return *m_pos++;
    }
    bool AtEnd() const { return m_pos == m_end; }

private:
    const uintptr_t* m_pos;
    const uintptr_t* m_end;
    unsigned m_id;
};

unsigned WideLength(const uint16_t* str) {
    unsigned length = 0;
    while (str[length])
        ++length;
    return length;
}

void PackStruct(MsgConn* mc, const MsgSendDef* def, CStructSource* src) {
    const uint32_t* end = def->cmds + def->count;
    unsigned varBytes = 0;
    unsigned maxVarBytes = 0;
    for (const uint32_t* cmd = def->cmds + 1; cmd < end; ++cmd) {
        const unsigned count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_TYPE_GET(*cmd)) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_DWORD_ALT:
                Append(mc, src->Take(4), 4);
                break;
            case MSG_FIELD_DWORD2:
                Append(mc, src->Take(8), 8);
                break;
            case MSG_FIELD_DWORD3:
                Append(mc, src->Take(12), 12);
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                AppendInt(mc, src->TakeDword(), count);
                break;
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT:
                Append(mc, src->Take(count), count);
                break;
            case MSG_FIELD_VAR_COUNT: {
                const unsigned n = src->TakeDword();
                const uint64_t elements = (uint64_t)n << MSG_FIELD_INDEX_GET(*cmd);
                maxVarBytes = count << MSG_FIELD_INDEX_GET(*cmd);
                ASSERT_TEXT(elements <= maxVarBytes, "varBytes <= maxVarBytes");
                varBytes = (unsigned)elements;
                AppendInt(mc, n, 2);
                break;
            }
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT: {
                const uint8_t* room = src->Take(maxVarBytes);
                Append(mc, room, varBytes);
                break;
            }
            case MSG_FIELD_WSTRING: {
                const uint8_t* room = src->Take(count * 2);
                unsigned strLen = 0;
                while (strLen < count && LeGet16(room + 2 * strLen))
                    ++strLen;
                ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
                AppendInt(mc, strLen, 2);
                Append(mc, room, strLen * 2);
                break;
            }
            case MSG_FIELD_STRUCT_COUNT: {
                const unsigned structCount = src->TakeDword();
                ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
                AppendInt(mc, structCount, 1);
                if (!structCount) {
                    src->MoveToEnd();
                    return;
                }
                const uint8_t* itemStart = src->Pos();
                const unsigned itemBytes = ItemBytes(cmd + 1, end);
                MsgSendDef item = {cmd, (unsigned)(end - cmd)};  // word 0 stands for the id
                for (unsigned i = 0; i < structCount; ++i)
                    PackStruct(mc, &item, src);
                src->MoveTo(itemStart + count * itemBytes);
                return;
            }
            default:
                ASSERT_SWITCH_UNREACHED(MsgField);
        }
    }
}

void PackValues(MsgConn* mc, const MsgSendDef* def, CValueSource* src) {
    const uint32_t* end = def->cmds + def->count;
    unsigned varBytes = 0;
    for (const uint32_t* cmd = def->cmds + 1; cmd < end; ++cmd) {
        const unsigned count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_TYPE_GET(*cmd)) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_DWORD_ALT:
                AppendInt(mc, (uint32_t)src->Take(), 4);
                break;
            case MSG_FIELD_DWORD2:
            case MSG_FIELD_DWORD3: {
                const unsigned words = MSG_FIELD_TYPE_GET(*cmd) == MSG_FIELD_DWORD2 ? 2 : 3;
                for (unsigned k = 0; k < words; ++k)
                    AppendInt(mc, (uint32_t)src->Take(), 4);
                break;
            }
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                AppendInt(mc, (uint32_t)src->Take(), count);
                break;
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: {
                const void* bytes = (const void*)src->Take();
                ASSERT(bytes);
                Append(mc, bytes, count);
                break;
            }
            case MSG_FIELD_VAR_COUNT: {
                const uintptr_t n = src->Take();
                ASSERT_TEXT(n <= count, "*msg <= MSG_FIELD_COUNT_GET(*cmd)");
                varBytes = (unsigned)n << MSG_FIELD_INDEX_GET(*cmd);
                AppendInt(mc, (uint32_t)n, 2);
                break;
            }
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT: {
                const void* bytes = (const void*)src->Take();
                ASSERT(bytes || !varBytes);
                Append(mc, bytes, varBytes);
                break;
            }
            case MSG_FIELD_WSTRING: {
                const uint16_t* str = (const uint16_t*)src->Take();
                ASSERT(str);
                const unsigned strLen = WideLength(str);
                ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
                AppendInt(mc, strLen, 2);
                for (unsigned i = 0; i < strLen; ++i)
                    AppendInt(mc, str[i], 2);
                break;
            }
            case MSG_FIELD_STRUCT_COUNT: {
                const uintptr_t structCount = src->Take();
                ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
                AppendInt(mc, (uint32_t)structCount, 1);
                MsgSendDef item = {cmd, (unsigned)(end - cmd)};
                for (uintptr_t i = 0; i < structCount; ++i)
                    PackValues(mc, &item, src);
                return;
            }
            default:
                ASSERT_SWITCH_UNREACHED(MsgField);
        }
    }
}

const MsgSendDef* Begin(MsgConn* mc, unsigned id) {
    const MsgSendDef* def = MsgChannelGetSendDef(mc->channel, id);
    AppendInt(mc, id | MSG_ID_SENT_FLAG, 2);
    return def;
}

void End(MsgConn* mc) {
    if (mc->queue)
        MsgQueueEnlist(mc->queue, mc);
}

}  // namespace

void MsgConnSend(MsgConn* mc, unsigned bytes, const void* data) {
    ASSERT(mc);
    ASSERT(data);
    ASSERT(bytes >= sizeof(uint32_t));
    if (mc->mode != MSGCONN_MODE_ENCRYPTED)
        return;
    uint32_t id;
    memcpy(&id, data, 4);
    CStructSource src(data, bytes, id);
    src.Take(4);
    const MsgSendDef* def = Begin(mc, id);
    PackStruct(mc, def, &src);
    if (!src.AtEnd())
        DefError(id);
    End(mc);
}

void MsgConnSendValues(MsgConn* mc, const uintptr_t values[], unsigned count) {
    ASSERT(mc);
    ASSERT(values);
    ASSERT(count);
    if (mc->mode != MSGCONN_MODE_ENCRYPTED)
        return;
    const unsigned id = (unsigned)values[0];
    CValueSource src(values + 1, count - 1, id);
    const MsgSendDef* def = Begin(mc, id);
    PackValues(mc, def, &src);
    if (!src.AtEnd())
        DefError(id);
    End(mc);
}
