/*
 * Keeps a process-wide list of message channels, found by protocol and key, each with a send table
 * and a receive table indexed by message id. Registration checks definitions with
 * MsgChannelValidateDef as it stores them and keeps the largest receive size, which a connection
 * uses to size its message buffer. One lock guards the list and the reference counts. The lookups
 * by id take no lock: they rely on the caller's reference and on tables being extended only while
 * the list holds the sole reference.
 */
#include "net/msg/msgchannel.h"

#include <type_traits>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"

using dword = uint32_t;
using wchar = uint16_t;

struct MsgChannel {
    TLink link;
    unsigned protocol;
    uintptr_t key;
    // The list's own reference counts as 1 and each MsgChannelAcquire adds one. A plain integer,
    // so it changes under the list's lock.
    unsigned refs;
    // Largest size MsgChannelValidateDef returned for a receive definition; stays 0 while there is
    // none.
    unsigned maxRecvBytes;
    // Indexed by message id. An entry whose count is 0 is a gap between defined ids.
    TArray<MsgSendDef> m_sendMsgs;
    TArray<MsgRecvDef> m_recvMsgs;

    unsigned GetRefCount() const { return refs; }
};

namespace {

// Ids are 16-bit words on the wire; the sender marks bit 15 on its own.
const unsigned MSG_ID_LIMIT_SEND = 0x8000;
const unsigned MSG_ID_LIMIT_RECV = 0x10000;

struct ChannelList {
    CritSect lock;
    TList<MsgChannel> list{&MsgChannel::link};

    ChannelList() { CritSectInit(&lock, CRITSECT_RANK_MSG_CHANNELS); }
    ~ChannelList() {
        while (MsgChannel* channel = list.Head()) {
            // Unlinked before the release, which may delete the channel and its link with it.
            channel->link.Unlink();
            Release(channel);
        }
        CritSectDestroy(&lock);
    }
    // Gives up one reference and deletes the channel at zero. The registration functions call it
    // with the lock held, since the decrement and the test must not interleave with an acquire.
    static void Release(MsgChannel* channel) {
        ASSERT(channel->refs);
        if (!--channel->refs)
            delete channel;
    }
};

// Built on first use: tables register from static initialisers of other modules.
ChannelList& Channels() {
    static ChannelList s_channels;
    return s_channels;
}

// Linear search for an exact match of both values. The caller holds the lock and must keep it
// until it has taken a reference or finished with the result.
MsgChannel* Find(ChannelList& channels, unsigned protocol, uintptr_t key) {
    for (MsgChannel* channel = channels.list.Head(); channel; channel = channels.list.Next(channel))
        if (channel->protocol == protocol && channel->key == key)
            return channel;
    return nullptr;
}

// Per-field byte limits: generous for what the servers send the client,
// tight for what the client sends.
unsigned RecvFieldLimit(unsigned protocol, uintptr_t key) {
    // Protocol 0x10 gets 4096 with key 0 and 512 with a nonzero key; protocol 0x90 has bit 0x80
    // set and gets 4096 either way.
    return key && !(protocol & 0x80) ? 512 : 4096;
}
unsigned SendFieldLimit(unsigned protocol, uintptr_t key) {
    return key || (protocol & 0x80) ? 4096 : 512;
}

// Works in two passes: the first checks ids and finds the highest, so the array grows at most
// once; the second stores and validates. No growth happens in the second pass, so dst stays valid
// while it is used.
template <class DEF>
void AddTable(TArray<DEF>* table, const DEF msgs[], unsigned count, unsigned maxFieldBytes, unsigned idLimit,
              unsigned* maxBytes) {
    unsigned maxId = 0;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(msgs[i].count);
        ASSERT(msgs[i].cmds[0] < idLimit);
        if constexpr (std::is_same_v<DEF, MsgRecvDef>) {
            const MsgRecvDef* src = &msgs[i];
            ASSERT(src->dispatch);
        }
        if (msgs[i].cmds[0] > maxId)
            maxId = msgs[i].cmds[0];
    }
    if (count && maxId >= table->Count())
        table->EnsureIndex(maxId, true);
    for (unsigned i = 0; i < count; ++i) {
        DEF* dst = &(*table)[msgs[i].cmds[0]];
        // A stored definition has a nonzero count, so this catches an id repeated within the table
        // or already added by an earlier one. The assignment after it copies the cmds pointer, not
        // the words, so the arrays must outlive the channel.
        ASSERT(!dst->count);
        *dst = msgs[i];
        const unsigned bytes = MsgChannelValidateDef(dst->cmds, dst->count, maxFieldBytes);
        ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
        // Only receive tables pass maxBytes. The maximum carries over from earlier tables of the
        // same channel.
        if (maxBytes && bytes > *maxBytes)
            *maxBytes = bytes;
    }
}

}  // namespace

void MsgChannelRegister(unsigned protocol, uintptr_t key, const MsgSendDef sendDefs[], unsigned sendCount,
                        const MsgRecvDef recvDefs[], unsigned recvCount) {
    ASSERT(sendDefs || !sendCount);
    ASSERT(recvDefs || !recvCount);
    ChannelList& channels = Channels();
    CCritSectLock lock(&channels.lock);
    MsgChannel* channel = Find(channels, protocol, key);
    if (!channel) {
        channel = new MsgChannel();
        channel->protocol = protocol;
        channel->key = key;
        channel->refs = 1;
        channel->maxRecvBytes = 0;
        channels.list.Link(channel);
    }
    // Only the list may hold the channel here. A connection that already acquired it has sized its
    // buffer from the old maxRecvBytes and reads the tables without the lock.
    ASSERT(channel->GetRefCount() == 1);
    if (sendCount)
        AddTable(&channel->m_sendMsgs, sendDefs, sendCount, SendFieldLimit(protocol, key), MSG_ID_LIMIT_SEND,
                 nullptr);
    if (recvCount)
        AddTable(&channel->m_recvMsgs, recvDefs, recvCount, RecvFieldLimit(protocol, key), MSG_ID_LIMIT_RECV,
                 &channel->maxRecvBytes);
}

// Removes the channel from lookup at once, but holders keep it alive until their own release. Does
// nothing when the pair is not registered.
void MsgChannelUnregister(unsigned protocol, uintptr_t key) {
    ChannelList& channels = Channels();
    CCritSectLock lock(&channels.lock);
    if (MsgChannel* channel = Find(channels, protocol, key)) {
        channel->link.Unlink();
        ChannelList::Release(channel);
    }
}

// Lookup, increment and size are read under one lock, so the channel cannot be deleted between
// being found and being referenced.
MsgChannel* MsgChannelAcquire(unsigned protocol, uintptr_t key, unsigned* maxRecvBytes) {
    ChannelList& channels = Channels();
    CCritSectLock lock(&channels.lock);
    MsgChannel* channel = Find(channels, protocol, key);
    if (channel)
        ++channel->refs;
    if (maxRecvBytes)
        *maxRecvBytes = channel ? channel->maxRecvBytes : 0;
    return channel;
}

void MsgChannelRelease(MsgChannel* channel) {
    ASSERT(channel);
    ChannelList& channels = Channels();
    CCritSectLock lock(&channels.lock);
    ChannelList::Release(channel);
}

const MsgRecvDef* MsgChannelGetRecvDef(const MsgChannel* channel, unsigned id) {
    ASSERT(channel);
    // Two checks are needed: the id may lie past the highest defined one, or fall in a gap whose
    // entry is empty.
    if (id >= channel->m_recvMsgs.Count())
        return nullptr;
    const MsgRecvDef* recvMsg = &channel->m_recvMsgs[id];
    return recvMsg->count ? recvMsg : nullptr;
}

const MsgSendDef* MsgChannelGetSendDef(const MsgChannel* channel, unsigned messageId) {
    ASSERT(channel);
    ASSERT(messageId < channel->m_sendMsgs.Count());
    const MsgSendDef* sendMsg = &channel->m_sendMsgs[messageId];
    ASSERT(sendMsg->count);
    return sendMsg;
}

// Adds up the memory size field by field, starting after the id word. An id, a 4-byte
// MSG_FIELD_INT and a MSG_FIELD_BYTES of 16 give 4 + 4 + 16 = 24.
unsigned MsgChannelValidateDef(const uint32_t cmds[], unsigned count, unsigned maxFieldBytes) {
    ASSERT(cmds);
    ASSERT(count);
    unsigned bytes = sizeof(dword);  // the message id
    // Carries the byte limit of a variable count to the very next field; it is replaced at the end
    // of each pass.
    unsigned lastFieldMaxVarBytes = 0;
    unsigned structCmdStartBytes = 0;
    unsigned structMaxCount = 0;
    for (unsigned i = 1; i < count; ++i) {
        const unsigned type = MSG_FIELD_TYPE_GET(cmds[i]);
        const unsigned fieldCount = MSG_FIELD_COUNT_GET(cmds[i]);
        unsigned currFieldMaxVarBytes = 0;
        if (type != MSG_FIELD_VAR_BYTES && type != MSG_FIELD_VAR_BYTES_ALT)
            ASSERT(!lastFieldMaxVarBytes);
        switch (type) {
            case MSG_FIELD_DWORD:
            case MSG_FIELD_DWORD_ALT:
                bytes += sizeof(dword);
                break;
            case MSG_FIELD_DWORD2:
                bytes += 2 * sizeof(dword);
                break;
            case MSG_FIELD_DWORD3:
                bytes += 3 * sizeof(dword);
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: {
                const unsigned cmdBytes = fieldCount;
                ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
                // Whatever its count, an integer takes a full 32-bit slot in memory, so a 1-byte
                // one still adds 4.
                ASSERT(cmdBytes <= sizeof(dword));
                bytes += sizeof(dword);
                break;
            }
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: {
                const unsigned cmdBytes = fieldCount;
                ASSERT(cmdBytes && (cmdBytes <= maxFieldBytes));
                bytes += cmdBytes;
                break;
            }
            case MSG_FIELD_VAR_COUNT: {
                // In 64 bits so that a shifted count cannot wrap below the limit.
                const uint64_t maxBytes = (uint64_t)fieldCount << MSG_FIELD_INDEX_GET(cmds[i]);
                // Anything over the limit becomes limit + 1, which the next check refuses. Count
                // 0x20000 with index 15 is 2^32, which would read as 0 in 32 bits.
                currFieldMaxVarBytes = maxBytes <= maxFieldBytes ? (unsigned)maxBytes : maxFieldBytes + 1;
                ASSERT(currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes));
                bytes += sizeof(dword);
                break;
            }
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT:
                ASSERT(lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes));
                bytes += lastFieldMaxVarBytes;
                break;
            case MSG_FIELD_WSTRING: {
                const unsigned strChars = fieldCount;
                ASSERT(strChars && (strChars <= maxFieldBytes / sizeof(wchar)));
                // The character count must be even so that the string fills whole 32-bit words: 20
                // characters add 40 bytes, 21 are refused.
                ASSERT(!(strChars & (sizeof(dword) / sizeof(wchar) - 1)));
                ASSERT(1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar));
                bytes += strChars * (unsigned)sizeof(wchar);
                break;
            }
            case MSG_FIELD_STRUCT_COUNT:
                ASSERT(!structCmdStartBytes);
                structMaxCount = fieldCount;
                ASSERT(structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT));
                bytes += sizeof(dword);
                // Marks where the repeated item begins. It is at least 8 by now, so zero can mean
                // that no struct count was seen, and a second one is refused.
                structCmdStartBytes = bytes;
                break;
            default:
                ASSERT_SWITCH_UNREACHED(cmds[i]);
        }
        lastFieldMaxVarBytes = currFieldMaxVarBytes;
    }
    // A definition must not end on a variable count with no array after it.
    ASSERT(!lastFieldMaxVarBytes);
    if (structCmdStartBytes) {
        const unsigned structItemBytes = bytes - structCmdStartBytes;
        ASSERT(structItemBytes);
        // The sum already includes one item, and structMaxCount more are added, giving an upper
        // bound. With an id, a count of at most 10 and a 4-byte item: 12 + 10 * 4 = 52.
        bytes += structMaxCount * structItemBytes;
    }
    return bytes;
}
