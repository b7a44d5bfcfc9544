// What the compass's tests share: the log lines the compass writes, kept
// while a test runs, and the character client's state emptied around each.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"

// A fixture for tests that read or change the client state kept outside the compass; test files
// alias it under their own suite names. Reset runs both before and after a test, so neither a
// leftover from another suite nor one from here shows up later.
class CompassTest : public testing::Test {
protected:
    void SetUp() override {
        // The static's initializer runs once per process, so Keep is added a single time; adding
        // it for each test would record each line several times over.
        static const bool s_logging = (LogAddHandler(Keep), true);
        (void)s_logging;
        Lines().clear();
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no local file here
        PrefInit();
        Reset();
        MissionCliSetMap(MISSION_MAP_GAME);
    }
    void TearDown() override {
        Reset();
        MissionCliSetMap(MISSION_MAP_NONE);
    }
    static void Reset() {
        CharCliHeroSetAll(0, nullptr);
        CharCliSetMarkedPoint({INFINITY, INFINITY, 0, 0});
        const unsigned none[2] = {0, 0};
        CharCliMapSetExplored(none, 0, nullptr);
    }
    static std::vector<std::wstring>& Lines() {
        static std::vector<std::wstring> s_lines;
        return s_lines;
    }
    static bool Logged(const wchar_t part[]) {
        for (const std::wstring& line : Lines())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    static void SetHeroes(std::vector<AgentId> agents) {
        std::vector<CharCliHero> heroes;
        // Hero ids count from 1 in the order given: agents {7, 9} become heroes 1 and 2.
        for (unsigned i = 0; i < agents.size(); ++i)
            heroes.push_back({i + 1, agents[i], {}, INFINITY, INFINITY, 0});
        // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
        ASSERT_TRUE(CharCliHeroSetAll((unsigned)heroes.size(), heroes.data()));
    }

private:
    static void Keep(int, const wchar_t text[]) { Lines().push_back(text); }
};
