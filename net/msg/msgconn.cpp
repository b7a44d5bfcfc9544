/*
 * Runs a connection from key exchange to enciphered traffic. MsgConnOpen takes a channel
 * reference, derives a secret from the group block and sends the public value; MsgConnRecv then
 * gathers handshake records until a key record creates the two cipher keys. From there, received
 * bytes are deciphered in slices and handed to MsgConnUnpack, while MsgConnWriteBuffer enciphers
 * and writes what has collected in the send buffer. A failed receive clears the alive flag, after
 * which MsgConnRecv refuses further input until the owner calls MsgConnClose.
 */
#include "net/msg/msgconn.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "base/services/bignum.h"
#include "net/gamelib/gamelib.h"
#include "net/msg/msgconnint.h"
#include "net/msg/msgperf.h"
#include "net/msg/msgutil.h"

namespace {

// Byte offsets in the group block: two little-endian 32-bit words, then the prime from 8 and the
// server's public value from 72, which leaves 64 bytes for the prime.
const unsigned GROUP_OFFSET_FORMAT = 0;
const unsigned GROUP_OFFSET_GENERATOR = 4;
const unsigned GROUP_OFFSET_PRIME = 8;
const unsigned GROUP_OFFSET_SERVER_PUBLIC = 72;
// Both record sizes include the two header bytes, type and total size.
const unsigned KEY_RECORD_BYTES = 2 + MSG_KEY_BYTES;
const unsigned ERROR_RECORD_MIN_BYTES = 2 + 4;
// Deciphering goes through the stack in slices of this size.
const unsigned RECV_SLICE_BYTES = 4096;

// Shared by all connections, but used only for those without a socket. With neither, Write drops
// the data.
FMsgConnWrite s_writeProc;

bool AllZero(const uint8_t* data, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        if (data[i])
            return false;
    return true;
}

void Write(MsgConn* mc, const void* data, unsigned bytes) {
    if (mc->socket)
        SocketSend(mc->socket, data, bytes);
    else if (s_writeProc)
        s_writeProc(mc, data, bytes);
}

// The group is a setting of the deployment; anything but a full block of the
// known format would leave the cipher key in clear, so it refuses the connection.
bool GroupIsUsable(unsigned groupBytes, const uint8_t* group) {
    // The size is checked before anything is read, since the offsets below assume a full block.
    if (groupBytes != MSG_GROUP_BYTES || !group)
        return false;
    if (LeGet32(group + GROUP_OFFSET_FORMAT) != MSG_GROUP_FORMAT)
        return false;
    // A generator of 1 would give the public value 1 for any private value, and 0 is equally
    // useless; a zero server value would make the shared value zero.
    return LeGet32(group + GROUP_OFFSET_GENERATOR) > 1 && !AllZero(group + GROUP_OFFSET_PRIME, MSG_DH_BYTES) &&
           !AllZero(group + GROUP_OFFSET_SERVER_PUBLIC, MSG_DH_BYTES);
}

// Sets the secret to the shared value and writes the public value record.
void ExchangeKeys(MsgConn* mc, const uint8_t* group) {
    uint8_t privateBytes[MSG_DH_BYTES];
    MsgConnDrawPrivate(sizeof(privateBytes), privateBytes);

    TBigNumStack<> x, g, p, serverPublic, shared, clientPublic;
    x.SetBytes(sizeof(privateBytes), privateBytes);
    g.Set(LeGet32(group + GROUP_OFFSET_GENERATOR));
    p.SetBytes(MSG_DH_BYTES, group + GROUP_OFFSET_PRIME);
    serverPublic.SetBytes(MSG_DH_BYTES, group + GROUP_OFFSET_SERVER_PUBLIC);
    // The server can reach the same number from the client's public value and its own private one,
    // so the shared value itself is never sent.
    shared.PowMod(serverPublic, x, p);
    clientPublic.PowMod(g, x, p);
    MemWipe(privateBytes, sizeof(privateBytes));

    unsigned sharedBytes = 0;
    const uint8_t* sharedData = (const uint8_t*)shared.GetBytes(&sharedBytes);
    // Clears what MsgConnOpen put in the secret. If the shared value has fewer than MSG_KEY_BYTES
    // bytes, the tail must not keep old bytes, or the two ends would derive different keys.
    MemWipe(mc->secret, sizeof(mc->secret));
    memcpy(mc->secret, sharedData, sharedBytes < MSG_KEY_BYTES ? sharedBytes : MSG_KEY_BYTES);

    unsigned publicBytes = 0;
    const void* publicData = clientPublic.GetBytes(&publicBytes);
    if (mc->socket || s_writeProc) {
        ASSERT(publicBytes <= MSG_DH_BYTES);
        uint8_t record[2 + MSG_DH_BYTES];
        record[0] = MSG_RECORD_PUBLIC;
        // The size byte counts the header too: a 64-byte public value is sent as 66. The value may
        // be shorter, so the record length varies.
        record[1] = (uint8_t)(publicBytes + 2);
        memcpy(record + 2, publicData, publicBytes);
        Write(mc, record, publicBytes + 2);
    }
}

// Combines the secret with the key record's body by XOR, mixes the result and creates both RC4
// keys from it. Runs once per connection, as HandleRecord accepts a key record only in handshake
// mode.
void SetCipherKey(MsgConn* mc, const uint8_t* body) {
    uint8_t key[MSG_KEY_BYTES];
    for (unsigned i = 0; i < MSG_KEY_BYTES; ++i)
        key[i] = mc->secret[i] ^ body[i];
    uint8_t mixed[MSG_KEY_BYTES];
    MsgCipherKeyMix(sizeof(key), key, mixed);
    // Both directions start from the same state: the servers expect it.
    mc->recvKey = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(mixed), mixed);
    mc->sendKey = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(mixed), mixed);
    mc->mode = MSGCONN_MODE_ENCRYPTED;
    MemWipe(key, sizeof(key));
    MemWipe(mixed, sizeof(mixed));
    MemWipe(mc->secret, sizeof(mc->secret));
}

// One whole handshake record; false drops the connection.
bool HandleRecord(MsgConn* mc, const uint8_t* record, unsigned size, uintptr_t user) {
    switch (record[0]) {
        case MSG_RECORD_KEY:
            if (mc->mode != MSGCONN_MODE_HANDSHAKE || size != KEY_RECORD_BYTES)
                break;
            SetCipherKey(mc, record + 2);
            // Called after the keys and the mode are set, so the callback may already send. Error
            // 0 reports success; a zero return refuses the connection.
            if (mc->callback(user, 0))
                return true;
            LogPrintf(LOG_WARNING, "MsgConn: protocol %u refused after the key exchange", mc->protocol);
            return false;
        case MSG_RECORD_ERROR:
            if (mc->mode == MSGCONN_MODE_HANDSHAKE && size >= ERROR_RECORD_MIN_BYTES) {
                const unsigned code = LeGet32(record + 2);
                LogPrintf(LOG_WARNING, "MsgConn: protocol %u: server error %u in the handshake", mc->protocol,
                          code);
                // The callback learns the server's code, but its result is ignored: an error
                // record ends the connection regardless.
                mc->callback(user, code);
                return false;
            }
            break;
        default:
            break;
    }
    LogPrintf(LOG_WARNING, "MsgConn: protocol %u: handshake record of type %u, %u bytes refused", mc->protocol,
              record[0], size);
    return false;
}

// Gathers handshake records, however TCP splits them; returns the bytes
// consumed (the rest is enciphered), or -1 to drop the connection.
int RecvHandshake(MsgConn* mc, const uint8_t* data, unsigned bytes, uintptr_t user) {
    // A partial record stays in mc->record and mc->recordBytes between calls, so a header or body
    // may arrive one byte at a time.
    unsigned used = 0;
    while (mc->mode != MSGCONN_MODE_ENCRYPTED && used < bytes) {
        while (mc->recordBytes < 2 && used < bytes)
            mc->record[mc->recordBytes++] = data[used++];
        if (mc->recordBytes < 2)
            break;
        const unsigned type = mc->record[0];
        const unsigned size = mc->record[1];
        // A size under 2 could not cover the header, and size - recordBytes below would wrap to a
        // huge count. The size is a single byte, so mc->record must hold up to 255.
        if (type > MSG_RECORD_ERROR || size < 2) {
            LogPrintf(LOG_WARNING, "MsgConn: protocol %u: bad handshake record header (type %u, size %u)",
                      mc->protocol, type, size);
            return -1;
        }
        // Takes the rest of the record or the rest of the input, whichever is smaller. With size
        // 22, the 2 header bytes held and 5 bytes left, it takes 5 and waits for 15 more.
        const unsigned take = size - mc->recordBytes < bytes - used ? size - mc->recordBytes : bytes - used;
        memcpy(mc->record + mc->recordBytes, data + used, take);
        mc->recordBytes += take;
        used += take;
        if (mc->recordBytes < size)
            break;
        // Reset before handling so that the next record starts at the front; the bytes themselves
        // stay in place for HandleRecord.
        mc->recordBytes = 0;
        if (!HandleRecord(mc, mc->record, size, user))
            return -1;
    }
    return (int)used;
}

}  // namespace

void MsgConnSetWriteProc(FMsgConnWrite proc) {
    s_writeProc = proc;
}

// Returns null for an unusable group or a protocol with no channel under key 0. Both checks come
// before the allocation, so neither failure leaves anything to undo.
MsgConn* MsgConnOpen(IoSocket* socket, unsigned protocol, FMsgConnHandshake callback, unsigned groupBytes,
                     const void* groupBlock, unsigned seedBytes, const void* seed) {
    ASSERT(callback);
    ASSERT(seed || !seedBytes);
    if (!GroupIsUsable(groupBytes, (const uint8_t*)groupBlock)) {
        LogPrintf(LOG_ERROR, "MsgConn: protocol %u: unusable key-exchange group, connection refused", protocol);
        return nullptr;
    }
    unsigned maxRecvBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(protocol, 0, &maxRecvBytes);
    if (!channel)
        return nullptr;

    // msgBuffer is the tail of the struct and is sized for the channel's largest receive message,
    // with at least one byte. MsgConnClose repeats this formula to wipe the block.
    const size_t recordBytes = offsetof(MsgConn, msgBuffer) + (maxRecvBytes ? maxRecvBytes : 1);
    void* block = MemAlloc(recordBytes);
    // Fields such as recordBytes are not assigned below but are read later and must start at zero.
    MemZero(block, recordBytes);
    MsgConn* mc = new (block) MsgConn;
    mc->socket = socket;
    mc->protocol = protocol;
    mc->channel = channel;
    mc->alive = 1;
    mc->mode = MSGCONN_MODE_HANDSHAKE;
    mc->callback = callback;
    mc->msgBufferBytes = maxRecvBytes;
    // A seed longer than MSG_KEY_BYTES is cut; a shorter one fills only the front of the secret.
    if (seedBytes)
        memcpy(mc->secret, seed, seedBytes < MSG_KEY_BYTES ? seedBytes : MSG_KEY_BYTES);
    else
        GameEntropyFill(MSG_KEY_BYTES, mc->secret);
    ExchangeKeys(mc, (const uint8_t*)groupBlock);
    return mc;
}

void MsgConnClose(MsgConn* mc, bool deleteSocket, unsigned playerSlot) {
    ASSERT(mc);
    MsgChannelRelease(mc->channel);
    if (deleteSocket && mc->socket)
        SocketDelete(mc->socket);
    if (playerSlot)
        MsgPropClearConn(mc, playerSlot);
    // The keys exist only once a key record has arrived, so a connection closed during the
    // handshake has none.
    if (mc->recvKey)
        CryptKeyClose(mc->recvKey);
    if (mc->sendKey)
        CryptKeyClose(mc->sendKey);
    // Computed first because the destructor and the wipe below end the use of msgBufferBytes.
    const size_t bytes = offsetof(MsgConn, msgBuffer) + (mc->msgBufferBytes ? mc->msgBufferBytes : 1);
    mc->~MsgConn();  // unlinks it from its queue
    MemWipe(mc, bytes);
    MemFree(mc);
}

void MsgConnSetOption(MsgConn* mc, bool delaySmallSends) {
    ASSERT(mc);
    if (mc->socket)
        SocketSetOption(mc->socket, delaySmallSends);
}

unsigned MsgConnGetMode(const MsgConn* mc) {
    ASSERT(mc);
    return mc->mode;
}

// Returns 1 to go on and 0 when the connection is to be dropped. After a failure alive stays 0, so
// later calls return 0 without looking at the data.
int MsgConnRecv(MsgConn* mc, const void* data, unsigned bytes, uintptr_t user) {
    ASSERT(mc);
    ASSERT(data || !bytes);
    if (PropIsInteractive())
        MsgPerfAdd(MSG_PERF_RECV, bytes + MSG_PERF_PACKET_OVERHEAD);
    if (!mc->alive)
        return 0;
    const uint8_t* in = (const uint8_t*)data;
    // One buffer may hold the key record and the first enciphered bytes; whatever the handshake
    // did not consume goes on to the loop below.
    if (mc->mode != MSGCONN_MODE_ENCRYPTED) {
        const int used = RecvHandshake(mc, in, bytes, user);
        if (used < 0) {
            mc->alive = 0;
            return 0;
        }
        in += used;
        bytes -= (unsigned)used;
    }
    uint8_t scratch[RECV_SLICE_BYTES];
    // An unfinished handshake has consumed all its input, so bytes is 0 here and recvKey is not
    // used before it exists. Otherwise 10000 bytes go through as 4096, 4096 and 1808.
    while (bytes) {
        const unsigned slice = bytes < sizeof(scratch) ? bytes : (unsigned)sizeof(scratch);
        // The caller's data is const, so it is deciphered in a copy. The RC4 state runs on from
        // slice to slice: each byte must pass through once and in order.
        CryptProcessInPlace(mc->recvKey, slice, memcpy(scratch, in, slice));
        mc->readNext = scratch;
        mc->readEnd = scratch + slice;
        if (!MsgConnUnpack(mc, user)) {
            mc->alive = 0;
            LogPrintf(LOG_WARNING, "MsgConn: protocol %u: %s (message %u); connection dropped", mc->protocol,
                      mc->failure ? mc->failure : "bad message", mc->failureId);
            mc->readNext = mc->readEnd = nullptr;
            return 0;
        }
        in += slice;
        bytes -= slice;
    }
    // The read window points into scratch, which ends with this call, so it is cleared here as on
    // the failure path.
    mc->readNext = mc->readEnd = nullptr;
    return 1;
}

void MsgConnWriteBuffer(MsgConn* mc) {
    ASSERT(mc->mode == MSGCONN_MODE_ENCRYPTED);
    const unsigned bytes = mc->sendBytes;
    if (!bytes)
        return;
    // The buffer is emptied by the write: it is enciphered where it lies.
    CryptProcessInPlace(mc->sendKey, bytes, mc->sendBuffer);
    Write(mc, mc->sendBuffer, bytes);
    // Emptied only after the write, which still reads the buffer. The count saved in bytes serves
    // the statistics below.
    mc->sendBytes = 0;
    if (PropIsInteractive())
        MsgPerfAdd(MSG_PERF_SEND, bytes + MSG_PERF_PACKET_OVERHEAD);
}

void MsgConnFlush(MsgConn* mc) {
    ASSERT(mc);
    // With nothing queued this does nothing, so a flush during the handshake does not reach the
    // mode check in MsgConnWriteBuffer.
    if (mc->sendBytes)
        MsgConnWriteBuffer(mc);
}
