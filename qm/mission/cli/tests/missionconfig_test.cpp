/*
 * Checks the mission client's configuration values and player id, both of which belong to the
 * current property context. Values are set and read back by name, with the caller's default
 * returned for a name that is not held. The tests share the default context, so each one clears
 * what it set, and a context made by a test is deselected before it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/prop.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/mission/cli/missioncli.h"

TEST(MissionCliConfig, DefaultsUntilTheServerSendsValues) {
    EXPECT_EQ(MissionCliGetConfigValue(L"MsgQueueFlushMs", 16), 16);
    MissionCliSetConfigValue(L"MsgQueueFlushMs", 33);
    MissionCliSetConfigValue(L"Other", 1);
    // A name set again is replaced, even with another set in between: 40 is read back, not 33.
    MissionCliSetConfigValue(L"MsgQueueFlushMs", 40);
    EXPECT_EQ(MissionCliGetConfigValue(L"MsgQueueFlushMs", 16), 40);
    EXPECT_EQ(MissionCliGetConfigValue(L"msgqueueflushms", 16), 16);  // names are exact

    // Each context keeps its own values.
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    // The fresh context gives the default 16 although 40 is still held in the one left behind.
    PropContextSet(context);
    EXPECT_EQ(MissionCliGetConfigValue(L"MsgQueueFlushMs", 16), 16);
    PropContextSet(nullptr);
    PropContextDestroy(context);

    MissionCliClearConfig();
    EXPECT_EQ(MissionCliGetConfigValue(L"Other", 7), 7);
}

TEST(MissionCliPlayer, NoneUntilTheMapsStateArrivesPerContext) {
    EXPECT_EQ(MissionCliGetPlayerId(), 0u);
    MissionCliSetPlayerId(7);
    EXPECT_EQ(MissionCliGetPlayerId(), 7u);
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    EXPECT_EQ(MissionCliGetPlayerId(), 0u);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    // Zero stands for no player, so this also leaves the context as the test found it.
    MissionCliSetPlayerId(0);
    EXPECT_EQ(MissionCliGetPlayerId(), 0u);
}

// Names at the room's bound: 63 characters are kept whole; 64 and more are
// refused with a log line, never cut to a name that answers for another.
TEST(MissionCliConfig, NamesPastTheirRoomAreRefused) {
    CLogCapture log;
    // The second name is the longest one plus a character. Were it cut to 63, its 5 would replace
    // the 3 held under the longest name; the 4000 characters cut the same way would answer to 63
    // times C, which is asked for below.
    const std::wstring longest(MISSION_CONFIG_NAME_CHARS - 1, L'A'), over = longest + L"B", far(4000, L'C');
    EXPECT_TRUE(MissionCliSetConfigValue(longest.c_str(), 3));
    EXPECT_FALSE(MissionCliSetConfigValue(over.c_str(), 5));
    EXPECT_FALSE(MissionCliSetConfigValue(far.c_str(), 6));
    EXPECT_EQ(MissionCliGetConfigValue(longest.c_str(), 16), 3);
    EXPECT_EQ(MissionCliGetConfigValue(over.c_str(), 16), 16);
    EXPECT_EQ(MissionCliGetConfigValue(far.substr(0, MISSION_CONFIG_NAME_CHARS - 1).c_str(), 16), 16);
    EXPECT_EQ(log.Count(L"refused a configuration value of a name of 64 characters"), 1u);
    EXPECT_EQ(log.Count(L"refused a configuration value of a name of 4000 characters"), 1u);
    MissionCliClearConfig();
}
