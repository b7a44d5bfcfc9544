// The connection record, shared by the files of the connection.
#pragma once

#include <cstdint>

#include "base/crypt/cptkey.h"
#include "base/rtl/list.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"

// Draws the Diffie-Hellman private value of a key exchange. The product's
// comes from the system generator and is alone in msgkeyrandom.cpp: a test
// program that needs known answers links a definition of its own, which
// takes that file's place. Nothing can change the source at run time.
void MsgConnDrawPrivate(unsigned bytes, void* buffer);

// The longest handshake record: its size is one byte.
const unsigned MSG_RECORD_MAX_BYTES = 255;

struct MsgConn {
    IoSocket* socket;
    unsigned protocol;
    MsgChannel* channel;
    TLink queueLink;
    MsgQueue* queue;

    // Unpacking: the message being rebuilt and the progress inside its field.
    const MsgRecvDef* recvDef;
    const uint32_t* recvField;
    const uint32_t* recvStructFirst;
    unsigned recvStructCount;
    unsigned recvFieldOffset;
    unsigned recvFieldBytes;
    unsigned recvFieldMaxBytes;
    uint8_t* recvPos;
    // The stream reader over the deciphered bytes of the current packet.
    const uint8_t* readNext;
    const uint8_t* readEnd;
    uint32_t bitBuffer;
    unsigned bitCount;
    const char* failure;  // why unpacking stopped, for the log
    unsigned failureId;

    unsigned alive;
    unsigned mode;
    FMsgConnHandshake callback;
    uint8_t secret[MSG_KEY_BYTES];
    HCryptKey recvKey;
    HCryptKey sendKey;

    // A handshake record that arrived in parts.
    uint8_t record[MSG_RECORD_MAX_BYTES];
    unsigned recordBytes;

    uint8_t sendBuffer[MSG_SEND_BUFFER_BYTES];
    unsigned sendBytes;

    unsigned msgBufferBytes;
    alignas(8) uint8_t msgBuffer[1];  // msgBufferBytes long
};

// Enciphers and writes the send buffer (the cipher must be set).
void MsgConnWriteBuffer(MsgConn* mc);
// 1: every complete message handled; 0: drop the connection.
int MsgConnUnpack(MsgConn* mc, uintptr_t user);
void MsgPropClearConn(MsgConn* mc, unsigned playerId);
// Moves the connection to the tail of the queue's list.
void MsgQueueEnlist(MsgQueue* queue, MsgConn* mc);
