// The file-server records: parsing what a server sends, the byte window that
// paces it, and the records the client sends.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "net/filecli/fcsrvint.h"

namespace {

// Also the length of RULES. DispatchRecord compares the type byte with it before indexing, so a
// type of 16 or more never reaches the table.
const unsigned SERVER_TYPES = 16;
const unsigned TURN_LONG_MS = 10000;  // window index 0
const unsigned TURN_SHORT_MS = 500;   // window index 1
// This many samples in a row on the same side are needed before FcSrvAdaptWindow changes a window.
const unsigned STREAK_LENGTH = 4;
const unsigned ACK_WINDOW_SHARE = 2;  // acknowledged at half the window
// What a file's receive buffer starts with; it doubles as the data arrives.
const unsigned RECV_FIRST_BYTES = 0x10000;
// The longest client send: an acknowledgement and a full request.
const unsigned SEND_BYTES_MAX = 2 * FCSRV_HEADER_BYTES + 4 + 8 * FCSRV_MAX_REQUEST_ENTRIES;

enum EDispatch {
    DISPATCH_OK,
    DISPATCH_ERROR,
    DISPATCH_INFO,       // a server-info record: choose
    DISPATCH_DATA,       // file data, the file not complete yet
    DISPATCH_FILE_DONE,  // the file in progress is complete
    DISPATCH_CANCEL_REPLY,
};

// What a record handler tells the parse loop. The handlers run under the lock and leave to
// FcSrvParse whatever needs the lock released or may drop the server.
struct Dispatch {
    EDispatch kind;
    unsigned value;       // the cancel reply's file id
    const char* refusal;  // why a record was refused
};

Dispatch Refuse(const char why[]) {
    return {DISPATCH_ERROR, 0, why};
}

Dispatch Ignored(FcServer*, const uint8_t*, unsigned) {
    return {DISPATCH_OK, 0, nullptr};
}

// Reads up to byte 31, which the 32-byte minimum in RULES covers. The server's fields are written
// after both refusals, so a refused record leaves them as they were.
Dispatch ServerInfo(FcServer* srv, const uint8_t* rec, unsigned) {
    unsigned programFileId = LeGet32(rec + 12);
    // A nonzero word at offset 28 takes the place of the program file id at offset 12; zero keeps
    // the one at 12.
    if (unsigned replacement = LeGet32(rec + 28))
        programFileId = replacement;
    // The request layer takes a program file id of 0 for a lost server.
    if (!programFileId)
        return Refuse("server info without a program file");
    // The high bit marks the archive's saved forms, never a file to fetch.
    const unsigned depFileId = LeGet32(rec + 8);
    // One test for both ids: the OR has the bit set when either of them has it.
    if ((programFileId | depFileId) & FC_SAVED_BIT)
        return Refuse("server info naming a saved form");
    srv->extra = LeGet32(rec + 4);
    srv->depFileId = depFileId;
    srv->programFileId = programFileId;
    srv->flags |= FCSRV_FLAG_MEASURED;
    // Time from the last attempt to this record, stored before DISPATCH_INFO makes the parse loop
    // call FcSrvChoose.
    srv->latency = FcNowMs() - srv->lastAttempt;
    return {DISPATCH_INFO, 0, nullptr};
}

// Starts a file. A nonzero recv.fileId is the mark of a file in progress, which is why an id of 0
// is refused below.
Dispatch FileHeader(FcServer*, const uint8_t* rec, unsigned) {
    FcReceive& recv = FcSrv().recv;
    // The half-received file is dropped along with the refusal, which frees its buffer and clears
    // the mark.
    if (recv.fileId) {
        FcSrvDropFile();
        return Refuse("file header during a file");
    }
    unsigned fileId = LeGet32(rec + 4);
    unsigned outputBytes = LeGet32(rec + 8);
    unsigned compressedBytes = LeGet32(rec + 12);
    // Nothing is allocated for these sizes until the bytes arrive.
    unsigned limit = std::min(FILECLI_MAX_FILE_BYTES, FcMaxFileBytes());
    if (!fileId)
        return Refuse("file header without a file id");
    // Zero sizes are refused as well: with zero compressed bytes no data record could ever
    // complete the file, since FileData needs at least one byte of payload.
    if (!outputBytes || outputBytes > limit || !compressedBytes || compressedBytes > limit)
        return Refuse("file size out of range");
    if (compressedBytes > outputBytes)
        return Refuse("compressed size above the file size");
    // The buffer starts null with nothing received and nothing allocated; the first FileData
    // record allocates it.
    recv = {fileId, outputBytes, compressedBytes, LeGet32(rec + 16), nullptr, 0, 0};
    return {DISPATCH_OK, 0, nullptr};
}

// Appends one piece to the file in progress. The 5-byte minimum in RULES makes the payload at
// least one byte, so the subtraction of the header cannot wrap.
Dispatch FileData(FcServer* srv, const uint8_t* rec, unsigned size) {
    FcSrvState& st = FcSrv();
    FcReceive& recv = st.recv;
    unsigned payload = size - FCSRV_HEADER_BYTES;
    if (!recv.fileId)
        return Refuse("file data without a file");
    // Written as a subtraction so that it cannot overflow. This check also keeps received at or
    // below compressedBytes, so the difference never wraps on the next record.
    if (payload > recv.compressedBytes - recv.received)
        return Refuse("file data past the file's size");
    unsigned need = recv.received + payload;
    if (need > recv.alloc) {
        // Doubles the buffer from 64 KB, capped at the file's compressed size but never below what
        // this piece needs. For 200000 compressed bytes arriving in small pieces the sizes are
        // 65536, 131072 and then 200000. As need is at most compressedBytes, the buffer never
        // outgrows the file.
        unsigned alloc = std::max(need, std::min(recv.compressedBytes, std::max(2 * recv.alloc, RECV_FIRST_BYTES)));
        recv.buffer = (uint8_t*)REALLOC(recv.buffer, alloc);
        recv.alloc = alloc;
    }
    memcpy(recv.buffer + recv.received, rec + FCSRV_HEADER_BYTES, payload);
    recv.received = need;
    // Payload alone counts against the window; record headers do not.
    srv->unacked += payload;
    st.totalBytes += payload;
    return {recv.received == recv.compressedBytes ? DISPATCH_FILE_DONE : DISPATCH_DATA, 0, nullptr};
}

Dispatch CancelReply(FcServer*, const uint8_t* rec, unsigned) {
    return {DISPATCH_CANCEL_REPLY, LeGet32(rec + 4), nullptr};
}

using FRecordHandler = Dispatch (*)(FcServer* srv, const uint8_t* rec, unsigned size);
// How one record type is admitted. minSize includes the header and must cover the highest byte the
// handler reads, because handlers do not check sizes themselves. A null handler means the type is
// refused.
struct RecordRule {
    unsigned minSize;  // FileData wants more than its header: 5
    bool needsCurrent;
    FRecordHandler handler;
};

// Indexed by the type byte, so the position of an entry is its meaning: 1 and 9 are accepted and
// ignored, 2 is ServerInfo, 5 FileHeader, 6 FileData and 15 CancelReply.
const RecordRule RULES[SERVER_TYPES] = {
    {0, false, nullptr},        {8, false, Ignored},      {32, false, ServerInfo}, {0, false, nullptr},
    {0, false, nullptr},        {20, true, FileHeader},   {5, true, FileData},     {0, false, nullptr},
    {0, false, nullptr},        {4, true, Ignored},       {0, false, nullptr},     {0, false, nullptr},
    {0, false, nullptr},        {0, false, nullptr},      {0, false, nullptr},     {8, true, CancelReply},
};

// Checks run in the order they depend on each other: type before indexing the table, size before
// the handler reads, and for file records that they come from the current server, since the
// receive state is shared by all servers.
Dispatch DispatchRecord(FcServer* srv, const uint8_t* rec, unsigned size) {
    unsigned type = rec[1];
    if (type >= SERVER_TYPES || !RULES[type].handler)
        return Refuse("record type without a handler");
    const RecordRule& rule = RULES[type];
    if (size < rule.minSize)
        return Refuse("record too short for its type");
    if (rule.needsCurrent && FcSrv().current != srv)
        return Refuse("file record from a server that is not current");
    return rule.handler(srv, rec, size);
}

// Appends records to one send.
class CRecordWriter {
public:
    // Appends one record: sequence byte, type byte, 16-bit total size including the header, then
    // the words in little-endian order. The buffer has room for one acknowledgement plus one full
    // request; any longer combination needs a larger SEND_BYTES_MAX.
    void Add(uint8_t sequence, unsigned type, const uint32_t words[], unsigned wordCount) {
        unsigned size = FCSRV_HEADER_BYTES + 4 * wordCount;
        ASSERT(m_bytes + size <= SEND_BYTES_MAX);
        uint8_t* p = m_buffer + m_bytes;
        p[0] = sequence;
        p[1] = (uint8_t)type;
        LePut16(p + 2, size);
        for (unsigned i = 0; i < wordCount; ++i)
            LePut32(p + FCSRV_HEADER_BYTES + 4 * i, words[i]);
        m_bytes += size;
    }
    // Without a socket the records are discarded, not kept for later: the count goes back to zero
    // either way.
    void Send(FcServer* srv) {
        if (srv->socket && m_bytes)
            SocketSend(srv->socket, m_buffer, m_bytes);
        m_bytes = 0;
    }

private:
    uint8_t m_buffer[SEND_BYTES_MAX];
    unsigned m_bytes = 0;
};

// Add copies the count into the buffer before it is cleared, so the two lines must stay in this
// order.
void AddAck(CRecordWriter* writer, FcServer* srv) {
    writer->Add(srv->outSeq, FCSRV_REC_ACK, &srv->unacked, 1);
    srv->unacked = 0;
}

void Acknowledge(FcServer* srv) {
    CRecordWriter writer;
    AddAck(&writer, srv);
    writer.Send(srv);
}

// After each piece of file data (see FcSrvAckDue).
void AfterData(FcServer* srv, bool completed) {
    FcSrvState& st = FcSrv();
    // The last pending file is acknowledged at once however little is outstanding, and without
    // opening a new turn.
    const bool last = !st.filesPending && completed;
    if (!FcSrvAckDue(srv->unacked, srv->windows[st.windowIndex], last))
        return;
    // Must come before Acknowledge, which stamps the record with outSeq. The server's first record
    // under the new number then ends the turn and gives FcSrvAdaptWindow its sample.
    if (!last)
        FcSrvOpenTurn(srv);
    Acknowledge(srv);
}

// True once this socket is no longer the server's or the server is being closed. FcSrvParse asks
// again after each record, since handling one may release the lock or lose the server.
bool Closing(const FcServer* srv, IoSocket* socket) {
    return srv->socket != socket || (srv->flags & FCSRV_FLAG_CLOSING);
}

// Returns false so that the parse loop can log, lose the server and leave in one statement.
bool ProtocolError(FcServer* srv, const char why[]) {
    wchar_t address[32];
    AddrToString(srv->key.addr, address, 32, ADDR_FORMAT_HOST_PORT);
    LogPrintf(LOG_ERROR, L"FileCli: server %s dropped: %S", address, why);
    FcSrvLoseServer(srv);
    return false;
}

}  // namespace

// Half the window, so that the server's next half is already on its way
// while this one is taken in (waiting for the whole window stalls the server
// for a round trip per window), or at once after the last pending file.
bool FcSrvAckDue(unsigned unacked, unsigned window, bool lastFileCompleted) {
    // With a window of 0x10000, 0x7FFF outstanding bytes are not yet due and 0x8000 are.
    return lastFileCompleted || unacked >= window / ACK_WINDOW_SHARE;
}

// Clears the whole receive state, not just the buffer, so that FileHeader accepts a new file
// afterwards.
void FcSrvDropFile() {
    ASSERT(CritSectHeld(&FcSrv().lock));
    FcReceive& recv = FcSrv().recv;
    FREE(recv.buffer);
    recv = {};
}

// Also ends a long record that was being gathered: gatherEnd of 0 makes FcSrvParse expect a header
// next, and the null pointer makes it allocate again.
void FcSrvFreeGather(FcServer* srv) {
    FREE(srv->gather);
    srv->gather = nullptr;
    srv->gatherPos = srv->gatherEnd = 0;
}

void FcSrvOpenTurn(FcServer* srv) {
    // Equal numbers mean the server has answered the turn before. While an answer is outstanding,
    // later sends join the open turn and its start time stays, so the sample covers the whole
    // wait.
    if (srv->outSeq == srv->inSeq) {
        ++srv->outSeq;
        srv->turnStart = FcNowMs();
    }
}

void FcSrvSendRecord(FcServer* srv, unsigned type, const uint32_t words[], unsigned wordCount) {
    ASSERT(CritSectHeld(&FcSrv().lock));
    CRecordWriter writer;
    writer.Add(srv->outSeq, type, words, wordCount);
    writer.Send(srv);
}

void FcSrvSendWindowIfChanged(FcServer* srv) {
    unsigned window = srv->windows[FcSrv().windowIndex];
    if (window == srv->windowSent)
        return;
    const uint32_t words[] = {FCSRV_OPTION_WINDOW, window};
    FcSrvSendRecord(srv, FCSRV_REC_SET_OPTION, words, 2);
    srv->windowSent = window;
}

// Adjusts the window of the current index from the length of one turn. At index 1 a sample up to
// 500 ms is fast, 501 to 999 ms ends both streaks, and 1000 ms or more is slow. Four fast ones in
// a row double the window, four slow ones halve it, within the minimum and maximum.
void FcSrvAdaptWindow(FcServer* srv, unsigned sampleMs) {
    unsigned index = FcSrv().windowIndex;
    unsigned turn = index ? TURN_SHORT_MS : TURN_LONG_MS;
    unsigned& window = srv->windows[index];
    auto reset = [srv] { srv->fastStreak = srv->slowStreak = 0; };
    if (sampleMs <= turn) {
        // A sample that breaks the opposite streak is not counted itself: after one slow turn it
        // takes five fast ones to double the window.
        if (srv->slowStreak)
            reset();
        else if (++srv->fastStreak == STREAK_LENGTH) {
            window = std::min(2 * window, FCSRV_WINDOW_MAX);
            reset();
        }
    } else if (sampleMs < 2 * turn) {
        reset();
    } else if (srv->fastStreak) {
        reset();
    } else if (++srv->slowStreak == STREAK_LENGTH) {
        // Below twice the minimum, halving would fall under it, so the window is set to the
        // minimum instead.
        window = window >= 2 * FCSRV_WINDOW_MIN ? window / 2 : FCSRV_WINDOW_MIN;
        reset();
    }
    FcSrvSendWindowIfChanged(srv);
}

// Takes as many whole records as the bytes allow. True keeps the connection, with
// info->bytesProcessed telling how much was consumed; false means the server is closing or was
// lost. The lock is held on entry but released around the calls into the request layer.
bool FcSrvParse(FcServer* srv, IoSocket* socket, SocketReadInfo* info) {
    ASSERT(CritSectHeld(&FcSrv().lock));
    FcSrvState& st = FcSrv();
    if (Closing(srv, socket))
        return false;
    unsigned now = FcNowMs();
    srv->lastReceive = srv->lastKeepalive = now;
    const uint8_t* data = info->data;
    const unsigned bytes = info->bytes;
    unsigned pos = 0;
    for (;;) {
        const uint8_t* record;
        unsigned size;
        if (srv->gatherEnd) {
            // A long record is collected across reads. The copy stops at its end, so bytes of the
            // next record stay in the input for the next pass.
            unsigned n = std::min(srv->gatherEnd - srv->gatherPos, bytes - pos);
            memcpy(srv->gather + srv->gatherPos, data + pos, n);
            srv->gatherPos += n;
            pos += n;
            info->bytesProcessed = pos;
            if (srv->gatherPos < srv->gatherEnd)
                return true;
            record = srv->gather;
            size = srv->gatherEnd;
            // Cleared before dispatch so that the next pass reads a header. The buffer itself
            // keeps its bytes, and record stays valid until another long record is gathered.
            srv->gatherPos = srv->gatherEnd = 0;
        } else {
            if (bytes - pos < FCSRV_HEADER_BYTES)
                return true;
            const uint8_t* header = data + pos;
            // The sequence is one byte and wraps: after 255 the next turn is 0. A record may carry
            // the current number or the one after it, nothing else.
            bool newTurn = header[0] == (uint8_t)(srv->inSeq + 1);
            size = LeGet16(header + 2);
            if (!newTurn && header[0] != srv->inSeq)
                return ProtocolError(srv, "sequence out of order");
            if (size < FCSRV_HEADER_BYTES || size > FCSRV_RECORD_MAX)
                return ProtocolError(srv, "record size out of range");
            // A short record waits until it is whole; the socket keeps the bytes.
            if (size <= FCSRV_SMALL_RECORD_MAX && bytes - pos < size)
                return true;
            // Taken once per turn, at its first record; later records of the same turn carry the
            // number now stored in inSeq.
            if (newTurn) {
                srv->inSeq = header[0];
                FcSrvAdaptWindow(srv, now - srv->turnStart);
            }
            if (size > FCSRV_SMALL_RECORD_MAX) {
                // Allocated at the largest size the range check lets through, so one buffer fits
                // any long record and is reused for later ones.
                if (!srv->gather)
                    srv->gather = (uint8_t*)ALLOC(FCSRV_RECORD_MAX);
                srv->gatherPos = 0;
                srv->gatherEnd = size;
                // pos has not moved past the header, so the gathering branch copies it too and
                // handlers see the same layout for long and short records.
                continue;
            }
            record = header;
            pos += size;
            info->bytesProcessed = pos;
        }

        Dispatch result = DispatchRecord(srv, record, size);
        switch (result.kind) {
            case DISPATCH_OK:
                break;
            case DISPATCH_ERROR:
                return ProtocolError(srv, result.refusal);
            case DISPATCH_INFO:
                FcSrvChoose();
                break;
            case DISPATCH_DATA:
                AfterData(srv, false);
                break;
            case DISPATCH_FILE_DONE: {
                // The file is moved out of the shared state before the lock is released.
                // FcSrvDropFile on another thread then cannot free the buffer in use, and recv is
                // ready for the next header.
                FcReceive file = st.recv;
                st.recv = {};
                bool taken;
                {
                    CFcUnlock unlock(&st.lock);
                    taken = FcReqFileComplete(file.fileId, file.crc, file.outputBytes, file.compressedBytes,
                                              file.buffer);
                }
                // The lock was released during the call, so the server may have been closed or
                // given another socket meanwhile. This comes before the refusal, so a connection
                // already gone is not reported as a protocol error.
                if (Closing(srv, socket))
                    return false;
                if (!taken)
                    return ProtocolError(srv, "a file nobody waits for");
                AfterData(srv, true);
                break;
            }
            case DISPATCH_CANCEL_REPLY: {
                CFcUnlock unlock(&st.lock);
                FcReqCancelReply(result.value);
                break;
            }
        }
        if (Closing(srv, socket))
            return false;
    }
}

// Sends pairs of wanted file id and held version id. Without a current server the request is not
// sent and nothing is reported to the caller.
void FcSrvSendRequest(const FcRequestEntry entries[], unsigned count) {
    ASSERT(entries && count && count <= FCSRV_MAX_REQUEST_ENTRIES);
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    FcServer* srv = st.current;
    if (!srv)
        return;
    // Opened before either record is added, so the acknowledgement and the request carry the same
    // sequence number and leave in one send.
    FcSrvOpenTurn(srv);
    CRecordWriter writer;
    if (srv->unacked)
        AddAck(&writer, srv);
    uint32_t words[2 * FCSRV_MAX_REQUEST_ENTRIES];
    for (unsigned i = 0; i < count; ++i) {
        words[2 * i] = entries[i].fileId;
        words[2 * i + 1] = entries[i].heldId;
    }
    writer.Add(srv->outSeq, FCSRV_REC_REQUEST, words, 2 * count);
    writer.Send(srv);
}

void FcSrvSendCancelAll() {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    // A bare header with no words. It opens no turn and goes out under the current number.
    if (st.current)
        FcSrvSendRecord(st.current, FCSRV_REC_CANCEL_ALL, nullptr, 0);
}

// Takes the lock itself, unlike the helpers that assert it is held. The server hears of the switch
// when the newly selected window differs from the size last sent.
void FcSrvSetWindowIndex(unsigned index) {
    ASSERT(index < FCSRV_WINDOWS);
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    st.windowIndex = index;
    if (st.current)
        FcSrvSendWindowIfChanged(st.current);
}
