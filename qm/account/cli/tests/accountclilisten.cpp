/*
 * Records broadcast frame messages for a test: ListenStart registers one frame for a range of ids,
 * and its procedure appends each arrival to the static list behind Heard.
 */
#include "qm/account/cli/tests/accountclilisten.h"

#include "engine/frame/frame.h"

namespace {

int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX)
        Heard().push_back({hdr->msgId, (unsigned)(uintptr_t)p1});
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

Heard_t& Heard() {
    static Heard_t s_heard;
    return s_heard;
}

bool ListenStart(unsigned firstId, unsigned lastId) {
    FrameCoreStart(800, 600);
    const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
    if (!f)
        return false;
    for (unsigned m = firstId; m <= lastId; ++m)
        FrameRegisterBroadcast(f, m);
    // Emptied last, so nothing heard during start-up or registration counts.
    Heard().clear();
    return true;
}

void ListenStop() {
    FrameCoreStop();
}
