// A test of the character client's books that the services fill and the
// player's requests change (the attributes, the titles): the channel, the
// frame system for the notes, and the connection the requests go on.
#pragma once

#include <gtest/gtest.h>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/char/cli/charclititle.h"
#include "qm/char/cli/tests/charclichannel.h"

class CCharBookTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        FrameCoreStart(640, 480);
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        CharCliAttribReset();
        CharCliTitleReset();
        FrameCoreStop();
    }
    CCharChannel m_channel;
};
