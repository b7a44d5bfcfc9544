// What the program hands the UI's modules, in this process: the stored
// settings reaching the map and the agent views, the views' lock, the options
// pages' settings, the loading screen's mission records, the network status
// light, the tabards' pictures and the model views' model system.
#include <gtest/gtest.h>

// Before the Windows headers, which name a function as the frame system names a type.
#include "qm/main/mainhooks.h"
#include "qm/main/mainui.h"
#include "qm/ui/controls/uictlcountdown.h"
#include "qm/ui/controls/uictlnetstatus.h"
#include "qm/ui/dialog/dlgoptint.h"
#include "qm/ui/loading/uiloadingi.h"
#include "qm/ui/uitabard.h"

#include "engine/controls/ctlmodel.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmanager.h"
#include "qm/const/tests/consttest.h"

namespace {

class MainHooks : public testing::Test {
protected:
    void SetUp() override { MainHooksInstall(); }
    void TearDown() override {
        MainHooksRemove();
        ConstTablesReset();
    }
};

TEST_F(MainHooks, TheStoredGraphicsSettingsReachTheMapAndTheAgentViews) {
    const UiHooks hooks = MainUiHooks();
    ASSERT_TRUE(hooks.startWorld);
    const unsigned reflections = MapPrefGet(MAP_PREF_REFLECTIONS), quality = MapPrefGet(MAP_PREF_TEX_QUALITY);
    const unsigned shadows = AvPrefGet(AV_PREF_SHADOW);
    UiStartInfo info = {};
    info.reflections = 3;
    info.terrainQuality = 1;
    info.noLod = 1;
    info.shadowQuality = 4;
    hooks.startWorld(&info);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTIONS), 3u);
    EXPECT_EQ(MapPrefGet(MAP_PREF_TEX_QUALITY), 1u);
    EXPECT_TRUE(ModelInReflectionPass()) << "no level of detail: the finest always";
    EXPECT_EQ(AvPrefGet(AV_PREF_SHADOW), 4u);
    info.noLod = 0;
    info.reflections = reflections;
    info.terrainQuality = quality;
    info.shadowQuality = shadows;
    hooks.startWorld(&info);
    EXPECT_FALSE(ModelInReflectionPass());
}

// "noui", the hide-interface key and the screenshot lock the views in pairs.
TEST_F(MainHooks, TheInterfacesLockSuspendsTheAgentViewsInPairs) {
    const UiHooks hooks = MainUiHooks();
    ASSERT_TRUE(hooks.agentViewLock);
    ASSERT_TRUE(ManagerIsActive());
    hooks.agentViewLock(false);
    EXPECT_FALSE(ManagerIsActive());
    hooks.agentViewLock(false);
    hooks.agentViewLock(true);
    EXPECT_FALSE(ManagerIsActive()) << "one pop still open";
    hooks.agentViewLock(true);
    EXPECT_TRUE(ManagerIsActive());
}

TEST_F(MainHooks, TheOptionsPagesSetTheMapAndTheAgentViews) {
    const unsigned reflections = MapPrefGet(MAP_PREF_REFLECTIONS), shadows = AvPrefGet(AV_PREF_SHADOW);
    DlgMapPrefSet(DLG_MAP_REFLECTIONS, 1);
    DlgAvPrefSet(DLG_AV_SHADOW_QUALITY, 2);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTIONS), 1u);
    EXPECT_EQ(AvPrefGet(AV_PREF_SHADOW), 2u);
    EXPECT_EQ(DlgMapPrefGet(DLG_MAP_REFLECTIONS), 1u) << "read back from the map, not the preference";
    EXPECT_EQ(DlgAvPrefGet(DLG_AV_SHADOW_QUALITY), 2u);
    DlgMapPrefSet(DLG_MAP_REFLECTIONS, reflections);
    DlgAvPrefSet(DLG_AV_SHADOW_QUALITY, shadows);
}

// The mission's region and name from its record; a record of no name (the
// tables' none) and a mission past the records draw no name line.
TEST_F(MainHooks, TheLoadingScreenReadsTheMissionsRecord) {
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS,
                                        MissionsChunk({{0, {{CONST_MISSION_WORD_LOADING_REGION, 4},
                                                            {CONST_MISSION_WORD_NAME, 1234}}},
                                                       {7, {{CONST_MISSION_WORD_NAME, CONST_TEXT_NONE}}}})}})));
    const UiLoadingHooks& hooks = UiLoadingGetHooks();
    ASSERT_TRUE(hooks.missionGetRegion && hooks.missionGetNameTextId);
    EXPECT_EQ(hooks.missionGetRegion(0), 4u);
    EXPECT_EQ(hooks.missionGetNameTextId(0), 1234u);
    EXPECT_EQ(hooks.missionGetNameTextId(7), 0u);
    EXPECT_EQ(hooks.missionGetNameTextId(MISSIONS), 0u);
    EXPECT_EQ(hooks.missionGetRegion(MISSIONS), 0u);
}

// The screens and dialogs the UI creates from the program's tables.
TEST_F(MainHooks, TheStatusLightAndTheReconnectDialogAreThere) {
    EXPECT_EQ(MAIN_PREGAME_SCREENS.dnStat, UiNetStatusProc);
    EXPECT_EQ(MainUiHooks().reconnectProc, UiReconnectDlgProc);
}

// A guild's cape and a team colour, each a picture of the composites.
TEST_F(MainHooks, TabardsArePicturesOfTheComposites) {
    for (uint32_t flags : {0u, UI_TABARD_NO_CAPE | UI_TABARD_SMALL}) {
        const UiTabardKey key = {3, flags, {0x0F, 0, 0, 0, 0x8F}};
        const unsigned id = UiTabardCacheAcquire(key);
        HGrTexture texture = UiTabardCacheGetTexture(id);
        EXPECT_TRUE(texture) << flags;
        HandleCloseSafe(HandleToRec(texture));
        UiTabardCacheRelease(id);
    }
}

TEST_F(MainHooks, TheModelViewsReachTheModelSystem) {
    const CtlModelSystem& models = CtlModelGetSystem();
    ASSERT_TRUE(models.create && models.animate && models.seqPlayDefault);
    const float zero[3] = {0, 0, 0};
    HModel model = models.create(L"absent.mdl", zero, 50, 0);
    ASSERT_TRUE(model);
    TArray<HGrModel> parts;
    models.animate(model, 0, &parts, 0);
    models.seqPlayDefault(model, 0, 0);
    EXPECT_GT(parts.Count(), 0u);
    for (HGrModel part : parts)
        HandleClose(HandleToRec(part));
    HandleClose(HandleToRec(model));
    MainHooksRemove();
    EXPECT_FALSE(CtlModelGetSystem().create);
    MainHooksInstall();
}

}  // namespace
