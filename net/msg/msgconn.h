// Message connections: one connected TCP socket as a two-way stream of typed
// messages, opened by a Diffie-Hellman key exchange and enciphered with RC4
// from then on; and the send queue that batches their writes.
#pragma once

#include <cstdint>

class IoSocket;
struct MsgConn;
struct MsgQueue;

const unsigned MSGCONN_MODE_HANDSHAKE = 1;
const unsigned MSGCONN_MODE_ENCRYPTED = 2;

// The key-exchange group: format (1), generator, 512-bit prime and the
// server's public value, little-endian.
const unsigned MSG_GROUP_BYTES = 136;
const unsigned MSG_GROUP_FORMAT = 1;
const unsigned MSG_DH_BYTES = 64;
const unsigned MSG_KEY_BYTES = 20;
const unsigned MSG_SEND_BUFFER_BYTES = 1460;

// Handshake records, clear text: type, size (header included), body.
const unsigned MSG_RECORD_PUBLIC = 0;  // client to server: the client's public value
const unsigned MSG_RECORD_KEY = 1;     // server to client: 20 bytes completing the cipher key
const unsigned MSG_RECORD_ERROR = 2;   // server to client: a 32-bit error code

// Called with code 0 when the cipher key is set (returning 0 drops the
// connection), or with the server's error code (the connection is dropped).
using FMsgConnHandshake = int (*)(uintptr_t user, unsigned code);

// Null when no channel is registered for the protocol or the group block is
// unusable (the key exchange is never skipped). With a socket, the client's
// public value goes out at once. seedBytes 0 draws the seed from the entropy pool.
MsgConn* MsgConnOpen(IoSocket* socket, unsigned protocol, FMsgConnHandshake callback, unsigned groupBytes,
                     const void* groupBlock, unsigned seedBytes, const void* seed);
// Feeds received bytes, split anywhere. 0: drop the connection (logged once);
// every later call returns 0 too.
int MsgConnRecv(MsgConn* mc, const void* data, unsigned bytes, uintptr_t user);
void MsgConnClose(MsgConn* mc, bool deleteSocket, unsigned playerSlot);
void MsgConnSetOption(MsgConn* mc, bool delaySmallSends);
void MsgConnSetQueue(MsgConn* mc, MsgQueue* queue);
// Enciphers and writes what the send buffer holds.
void MsgConnFlush(MsgConn* mc);
unsigned MsgConnGetMode(const MsgConn* mc);

// Packs a message structure laid out by the id's send definition (the id is
// its first 32-bit word). Before the cipher is set the message is dropped.
void MsgConnSend(MsgConn* mc, unsigned bytes, const void* data);
// The same from values: the id, then one value per field (two or three for
// the multi-word kinds; pointers for byte arrays and strings; an item count
// followed by each item's values).
void MsgConnSendValues(MsgConn* mc, const uintptr_t values[], unsigned count);

// Where bytes go when a connection has no socket (tools and tests); null: nowhere.
using FMsgConnWrite = void (*)(MsgConn* mc, const void* data, unsigned bytes);
void MsgConnSetWriteProc(FMsgConnWrite proc);

// The queue writes its connections' output at most once per interval.
MsgQueue* MsgQueueCreate(unsigned intervalMs);
void MsgQueueDestroy(MsgQueue* queue);  // null allowed
void MsgQueueSetInterval(MsgQueue* queue, unsigned intervalMs);
// Seconds until the next flush is due (<= 0: due); +infinity when nothing waits.
float MsgQueueGetTimeToFlush(const MsgQueue* queue);
void MsgQueueFlush(MsgQueue* queue);
