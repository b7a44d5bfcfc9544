// What the account screens' tests share: the frame system with a recording
// device, and the network client started without a login library or server,
// whose posted results the test hands to the frames as the event system
// would. Results the services would send are posted the same way.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/frmint.h"
#include "qm/net/cli/netcli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uitest.h"

struct ActPosted {
    unsigned code;
    std::vector<uint8_t> data;
};
inline std::vector<ActPosted> g_actPosted;

// The results the UI hears; the network client's own events (its host lookup
// ending, from the lookup thread, at any time) stay between it and itself.
inline bool ActTestPost(uintptr_t, unsigned, unsigned code, const void* data, unsigned bytes) {
    if (code >= NETCLI_EVENT_FIRST_RESULT)
        g_actPosted.push_back({code, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)});
    return true;
}

class ActNetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_actPosted.clear();
        NetCliConfig config;
        config.post = ActTestPost;
        config.shutdownWaitMs = 1000;
        static const uint8_t s_group[MSG_GROUP_BYTES] = {};  // no connection is made
        config.group = s_group;
        ASSERT_TRUE(NetCliInit(config));
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        NetCliShutdown();
        delete m_device;
        UiTest::TearDown();
    }
    static void Click(FrameId button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // The event system's delivery of what the network client posted.
    static void Deliver() {
        std::vector<ActPosted> posted;
        posted.swap(g_actPosted);
        for (const ActPosted& p : posted)
            PostEvent(p.code, p.data.data(), (unsigned)p.data.size());
    }
    static void PostEvent(unsigned code, const void* data, unsigned bytes) {
        FrameMsgEvent msg = {code, 0, bytes, data};
        FrameBroadcastInternal(FRAME_MSG_EVENT, &msg, nullptr);
    }
    static void PostValue(unsigned code, uint32_t value) {
        const NetCliResultValue result = {0, value};
        PostEvent(code, &result, sizeof(result));
    }
    static void PostError(unsigned code, uint32_t error) { PostEvent(code, &error, sizeof(error)); }

    UiCtlTestDevice* m_device = nullptr;
};
