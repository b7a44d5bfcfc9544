// Shared by the camera's tests: the generated map with a wall, agents with
// views on it, the player's own among them, and a controller of the tests'
// own that puts the view where a test wants it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/file.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/tests/maptest.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcamint.h"

namespace gmcamtest {

const float PI = 3.14159265f;
const float DEG = PI / 180;

// The wall and the mesa of the generated map (tools/contentgen/mapprops.py, mapgen).
const float WALL_X = -1500, WALL_Y = -1500, WALL_HALF_X = 20, WALL_HALF_Y = 300, WALL_HEIGHT = 300;
const float HILL_X = 768, HILL_Y = 1152, HILL_RADIUS = 8 * 96, HILL_RISE = 400;
const uint32_t PLAYER = 9;
const AgentId HERO = 40;  // the player's own agent in most tests
const uint32_t TEAM = 0x74656D61;

// The generator's map with the wall, made once for the run in a folder of
// the program's own (the module's test programs share their build folder).
inline const maptest::Generated& WallMap(const char folder[] = "map-gen-wall") {
    static maptest::Generated s_map;
    static HostFolder s_host(maptest::GeneratedFolder(folder));
    if (s_map.strip.empty())
        maptest::GenerateInto(s_host, "--wall", &s_map);
    return s_map;
}

// The ground's height at a point, from the generator's own heights.
inline float Ground(float x, float y) {
    return maptest::Height(WallMap(), x, y);
}

// A controller that shows what the test sets: the eye and the look-at point.
class CTestController final : public CCamController {
public:
    ~CTestController() override { ++s_deleted; }
    bool Update(GmCamState& s, float, AgentId) override {
        ++m_updates;
        if (m_onUpdate)
            m_onUpdate();
        s.eye.current = m_eye;
        s.reverseEye.current = m_eye;
        s.lookAt.current = m_target;
        return m_produce;
    }
    Coord3f m_eye = {0, -100, -200}, m_target = {0, 0, -200};
    bool m_produce = true;
    unsigned m_updates = 0;
    void (*m_onUpdate)() = nullptr;
    static inline unsigned s_deleted = 0;
};

// The agent views ask the default archive for their art: an empty one, made
// once for the program in the folder.
inline void UseEmptyArchive(const char folder[]) {
    static HostFolder s_folder(folder);
    static HArchive s_archive = nullptr;
    if (s_archive)
        return;
    const std::string path = s_folder.Win("Qm.dat");
    const std::wstring wide(path.begin(), path.end());
    unsigned error = 0;
    s_archive = FileArchiveOpen(wide.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(s_archive) << error;
    FileArchiveSetDefault(s_archive);
}

// An agent of the world with a view standing on the ground, facing the
// direction; the player's own (and the views' focus) when asked.
inline AgentView* AddAgent(AgentId id, float x, float y, float dx = 1, float dy = 0, float height = 80,
                           bool controlled = false, uint32_t team = TEAM) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.direction[0] = dx;
    s.direction[1] = dy;
    s.def = QM_AGENTDEF_CHAR;
    s.teamToken = team;
    EXPECT_TRUE(AgentSync(s));
    AgentView* view = new AgentView(id, AV_TYPE_CHAR);
    EXPECT_TRUE(ManagerAdd(view));
    view->m_position.z = view->QueryGround({x, y, 0, 0}, nullptr);
    view->m_height = height;
    if (controlled) {
        CharCliPlayerSetAgent(PLAYER, id);
        AvSetFocusAgent(id);
    }
    return view;
}

// The agent moves: its point and velocity in the world; the view follows at the next update.
inline void Move(AgentId id, float x, float y, float vx, float vy) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, 0, 0};
    s.velocity[0] = vx;
    s.velocity[1] = vy;
    const float speed = std::sqrt(vx * vx + vy * vy);
    s.direction[0] = speed > 0 ? vx / speed : 1;
    s.direction[1] = speed > 0 ? vy / speed : 0;
    s.def = QM_AGENTDEF_CHAR;
    s.teamToken = TEAM;
    EXPECT_TRUE(AgentSync(s));
}

// The camera with the map loaded, the frame system started and the agent
// views' world begun; every test starts from a reset camera.
class CamMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        UseEmptyArchive("gmcam-tests");
        s_device = CreateQuietDevice();
        GrDeviceSetDefault(s_device);
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no local file here
        PrefInit();
        maptest::LoadIntoSlot(WallMap());
    }
    static void TearDownTestSuite() {
        MapDestroy();
        GrDeviceClose(s_device);
        s_device = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(MapIsCreated());
        FrameCoreStart(1024, 768);
        float rect[4];
        MapGetRect(rect);
        AgentSetWorldBounds(rect);
        MapVisSetAllVisible();
        AvInit();
        MissionCliSetPlayerId(PLAYER);
        // The camera as built: its state keeps values across resets.
        GmCamReset();
        GmCamState& state = GmCamGet()->state;
        state.~GmCamState();
        new (&state) GmCamState;
        GmCamReset();
        GmCamSetFov(75);
        GmCamSetRotSpeed(1);
    }
    void TearDown() override {
        GmCamReset();
        GmCamGet()->firstPerson = false;
        GmCamGet()->unlockSteps = 0;
        AvDestroy();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        MissionCliSetMission(MISSION_NONE);
        FrameCoreStop();
    }
    static AgentView* AddAgent(AgentId id, float x, float y, float dx = 1, float dy = 0, float height = 80,
                               bool controlled = false, uint32_t team = TEAM) {
        return gmcamtest::AddAgent(id, x, y, dx, dy, height, controlled, team);
    }
    static void Move(AgentId id, float x, float y, float vx, float vy) { gmcamtest::Move(id, x, y, vx, vy); }
    struct View {
        Coord3f eye, target;
        float fov;
    };
    // Frames of the camera from the view given; the last view they gave.
    static View Frames(unsigned count, float seconds = 0.05f, View v = {{NAN, NAN, NAN}, {NAN, NAN, NAN}, NAN}) {
        for (unsigned i = 0; i < count; ++i)
            GmCamUpdate(seconds, &v.eye, &v.target, &v.fov);
        return v;
    }
    // The test's controller in place of the camera's own.
    static CTestController* InstallTestController() {
        GmCamera* cam = GmCamGet();
        if (cam->m_controller) {
            cam->m_controller->Detach(cam->state);
            delete cam->m_controller;
        }
        CTestController* c = new CTestController;
        cam->m_controller = c;
        return c;
    }
    static GmCamState& State() { return GmCamGet()->state; }
    static inline HGrDevice s_device = nullptr;
};

inline float Distance(Coord3f a, Coord3f b) {
    const Coord3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

inline float Yaw(Coord3f from, Coord3f to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

}  // namespace gmcamtest
