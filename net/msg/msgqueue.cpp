// The send queue: connections with pending output, written together at most
// once per interval.
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/rtl/time.h"
#include "net/msg/msgconnint.h"

struct MsgQueue {
    // Holds only connections with output waiting: MsgQueueEnlist adds them, MsgQueueFlush empties
    // the list.
    TList<MsgConn> conns{&MsgConn::queueLink};
    unsigned lastFlushMs;
    unsigned intervalMs;
};

MsgQueue* MsgQueueCreate(unsigned intervalMs) {
    MsgQueue* queue = new MsgQueue;
    queue->intervalMs = intervalMs;
    // Due at once.
    queue->lastFlushMs = TimeGetMs() - intervalMs - 1;
    return queue;
}

void MsgQueueDestroy(MsgQueue* queue) {
    if (!queue)
        return;
    while (MsgConn* mc = queue->conns.Head()) {
        mc->queueLink.Unlink();
        // Connections outlive the queue, so each must drop its pointer before the queue is freed.
        mc->queue = nullptr;
    }
    delete queue;
}

void MsgQueueSetInterval(MsgQueue* queue, unsigned intervalMs) {
    ASSERT(queue);
    queue->intervalMs = intervalMs;
}

float MsgQueueGetTimeToFlush(const MsgQueue* queue) {
    ASSERT(queue);
    if (!queue->conns.Head())
        return std::numeric_limits<float>::infinity();
    // Unsigned arithmetic survives the clock wrapping, and the cast makes an overdue flush
    // negative. With interval 16 and last flush at 1000, time 1010 gives 0.006 and time 1020 gives
    // -0.004.
    const int ms = (int)(queue->intervalMs + queue->lastFlushMs - TimeGetMs());
    return (float)ms * 0.001f;
}

// Does not check the interval; callers ask MsgQueueGetTimeToFlush first. An empty queue keeps its
// old lastFlushMs.
void MsgQueueFlush(MsgQueue* msgQ) {
    ASSERT(msgQ);
    if (!msgQ->conns.Head())
        return;
    msgQ->lastFlushMs = TimeGetMs();
    while (MsgConn* mc = msgQ->conns.Head()) {
        MsgConnFlush(mc);
        mc->queueLink.Unlink();
    }
}

void MsgQueueEnlist(MsgQueue* queue, MsgConn* mc) {
    // Every send comes here; a connection already at the tail stays.
    if (queue->conns.Tail() != mc)
        queue->conns.Link(mc);
}

void MsgConnSetQueue(MsgConn* mc, MsgQueue* queue) {
    ASSERT(mc);
    // The link must leave the old queue's list before the pointer changes; setting the same queue
    // again keeps the connection's place.
    if (mc->queue != queue)
        mc->queueLink.Unlink();
    mc->queue = queue;
}
