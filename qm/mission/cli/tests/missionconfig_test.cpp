#include <gtest/gtest.h>

#include "base/rtl/prop.h"
#include "qm/mission/cli/missioncli.h"

TEST(MissionCliConfig, DefaultsUntilTheServerSendsValues) {
    EXPECT_EQ(MissionCliGetConfigValue(L"MsgQueueFlushMs", 16), 16);
    MissionCliSetConfigValue(L"MsgQueueFlushMs", 33);
    MissionCliSetConfigValue(L"Other", 1);
    MissionCliSetConfigValue(L"MsgQueueFlushMs", 40);
    EXPECT_EQ(MissionCliGetConfigValue(L"MsgQueueFlushMs", 16), 40);
    EXPECT_EQ(MissionCliGetConfigValue(L"msgqueueflushms", 16), 16);  // names are exact

    // Each context keeps its own values.
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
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
    MissionCliSetPlayerId(0);
    EXPECT_EQ(MissionCliGetPlayerId(), 0u);
}
