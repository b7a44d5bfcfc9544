// What the tests of the characters' attachments, the gadgets and the dropped
// items share: the generator's named values (tools/contentgen/avmodels.py,
// avart.py), model files that arrive when the test says, the views' clock
// moved frame by frame as the game view moves it, and constant tables of
// their own.
#pragma once

#include <set>

#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/avutiltest.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/agentview/tests/avtables.h"
#include "qm/const/consttable.h"

namespace avtest {

// The body's points and material.
const uint32_t RIGHT_KEY = 0x5f19ea9b, LEFT_KEY = 0x932b878, DEFAULT_KEY = 0x8ebf;
const Coord3f OVERHEAD = {0, 0, -90}, RIGHT_FOOT = {10, 0, 0};
const wchar_t BODY_STEP_GROUND_1[] = L"step-g1-f2-r.wav", BODY_STEP_GROUND_8[] = L"step-g8-f2-r.wav";
// The archive's files.
const unsigned ITEM_MARKER_FILE = 0x00FFFC01, DROP_EFFECT_FILE = 0x00FFFC02;
const unsigned RELEASE_FILE = 0x00FFFB01, RANK_FILE_FIRST = 0x00FFFB20, TIER_FILE_FIRST = 0x00FFFB28,
               INTERRUPT_FILE = 0x00FFFB38;
const unsigned MISSION_LINK_FILE = 0x00FFFC20, STATUS_LINK_FILE = 0x00FFFC21;
const unsigned SURFACE_4_FILE = 0x00FFFC30, IMPACT_FILE_FIRST = 0x00FFFC38;
const unsigned EFFECT_LINKED = 0x00FFFC40, EFFECT_FREE = 0x00FFFC41, EFFECT_TWO_HANDED = 0x00FFFC42,
               EFFECT_BEAM = 0x00FFFC43, EFFECT_FACING = 0x00FFFC44;
const unsigned GADGET_FILE = 0x00FFFC50, GADGET_PLAIN_FILE = 0x00FFFC51, ITEM_FILE = 0x00FFFC52,
               MISSILE_FILE = 0x00FFFC53;
const float EFFECT_SECONDS = 0.5f, DROP_SECONDS = 0.6f;
const float GADGET_STATE_MOMENT = 0.3f, GADGET_LAUNCH_MOMENT = 0.25f;
const Coord3f GADGET_LAUNCH_POINT = {0, 0, -50};
const float ITEM_RADIUS = 10, ITEM_HEIGHT = 8;

inline std::wstring PathOf(unsigned fileId) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path, FILE_PSEUDO_PATH_CHARS);
    return path;
}

// Model files of the archive are in, but for those a test keeps downloading.
inline std::set<std::wstring> g_downloading;
inline bool TestPreload(const wchar_t fileName[]) {
    return !g_downloading.count(fileName);
}

class AvExtraTest : public AvCharTest {
protected:
    void SetUp() override {
        AvCharTest::SetUp();
        g_downloading.clear();
        AvSetModelPreloadProc(TestPreload);
    }
    void TearDown() override {
        AvCharTest::TearDown();
        AvSetModelPreloadProc(nullptr);
        ConstTablesReset();
    }
    void Frames(float seconds, float step = 0.05f) {
        for (float done = 0; done + step * 0.5f < seconds; done += step)
            Frame(step);
    }
};

}  // namespace avtest
