// What the UI's tests share: the preference store's event context and frame
// system, a table of hooks that records what the UI asked of the modules not
// in the tree, and the UI context.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qm/pref/tests/preftest.h"
// After preftest.h, which brings the Windows headers in without their FrameRect.
#include "base/os/win32/install/instring.h"
#include "base/os/win32/install/instringtest.h"
#include "qm/ui/uihooks.h"
#include "qm/ui/uiint.h"
#include "qm/ui/uilang.h"

// The installation's settings under a product name of the tests' own.
class UiInstallEnvironment : public testing::Environment {
public:
    void SetUp() override {
        InstallTestReset(L"QmUiTest");
        static const char* const strings[INSTALL_STRINGS] = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
        static const uint8_t guid[16] = {};
        InstallInit(strings, guid);
    }
};
inline testing::Environment* const g_uiInstall = testing::AddGlobalTestEnvironment(new UiInstallEnvironment);

// What the fake modules were asked, one line each.
inline std::vector<std::string> g_asked;
inline unsigned g_missionType;  // of every mission
inline bool g_gameKeyMatches;
inline bool g_sendsToParty;
inline UiGameRequest g_redirected;

inline UiHooks UiTestHooks() {
    UiHooks h = {};
    h.downloadSetMode = [](unsigned mode) { g_asked.push_back("download mode " + std::to_string(mode)); };
    h.downloadQueueManifests = [] { g_asked.push_back("manifests"); };
    h.missionGetType = [](unsigned) { return g_missionType; };
    h.missionIsGameKey = [](const uint8_t*) { return g_gameKeyMatches; };
    h.missionSendsToParty = [] { return g_sendsToParty; };
    h.missionRedirect = [](const UiGameRequest* r) {
        g_redirected = *r;
        g_asked.push_back("redirect " + std::to_string(r->kind) + " " + std::to_string(r->mission));
    };
    h.partySendRequest = [](const UiGameRequest* r, unsigned party) {
        g_asked.push_back("party " + std::to_string(r->kind) + " " + std::to_string(party));
    };
    h.chatLogAdd = [](unsigned channel, const wchar_t*) { g_asked.push_back("chat " + std::to_string(channel)); };
    h.commPostText = [](unsigned channel, const wchar_t*) { g_asked.push_back("post " + std::to_string(channel)); };
    return h;
}

class UiTest : public PrefTest {
protected:
    void SetUp() override {
        PrefTest::SetUp();
        // The UI runs on the interactive context: fonts and textures may be made.
        m_context->property->notInteractive = 0;
        g_asked.clear();
        g_missionType = 0;
        g_gameKeyMatches = false;
        g_sendsToParty = false;
        g_redirected = {};
        const UiHooks hooks = UiTestHooks();
        UiSetHooks(&hooks);
        UiLanguageReset();
        UiContextCreate();
    }
    void TearDown() override {
        UiContextDestroy();
        UiSetHooks(nullptr);
        PrefTest::TearDown();
    }
};
