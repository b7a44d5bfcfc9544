// Shared by the agent views' tests: the generated test models and map, the
// notifications the UI hears, a view kind of the tests' own and a fixture
// with the map loaded, the frame system started and the views' world begun.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/file.h"
#include "engine/frame/frame.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/tests/maptest.h"
#include "engine/model/tests/mdltest.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avview.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace avtest {

// The generator's named values (tools/contentgen/avmodels.py).
const float RADIUS = 30, HEIGHT = 80;
const uint32_t HEAD_KEY = 0xA1, HAND_KEY = 0xA2;
const uint32_t TWIN = 0x51, TWIN_EVENT = 7, IDLE_VARIANTS = 0x9f04883f;

struct Generated {
    HostFolder folder{"qm-agentview-tests"};
    bool ok = false;
    std::wstring Path(const char name[]) const {
        const std::string win = folder.Win(name);
        return std::wstring(win.begin(), win.end());
    }
};

inline Generated& Models() {
    static Generated* s_generated = [] {
        Generated* g = new Generated;
        g->ok = g->folder.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/avgen' --out-dir '" +
                              g->folder.Unix("") + "' > '" + g->folder.Unix("gen.log") + "' 2>&1") &&
                !g->folder.Read("agent.mdl").empty();
        return g;
    }();
    return *s_generated;
}

// What the UI heard, in order.
struct Heard {
    unsigned msg;
    uintptr_t value;  // the parameter of a notification without a record
    AvLabelMsg label;
    AvFloatingValue floating;
    AvSelectionMsg selection;
    uint32_t words[3];  // of the character notifications with a record
};
inline std::vector<Heard> g_heard;

inline const unsigned HEARD_MSGS[] = {
    AV_MSG_CHAR_REMOVED,     AV_MSG_FLOATING_TEXT,     AV_MSG_FLOATING_VALUE, AV_MSG_FLOATING_MESSAGE,
    AV_MSG_LABEL_SHOWN,      AV_MSG_LABEL_HIDDEN,      AV_MSG_LABEL_UPDATED,  AV_MSG_FOCUS_AGENT,
    AV_MSG_FOCUS_MARKER,     AV_MSG_SELECTION_CHANGED, AV_MSG_CHAR_CREATED,   AV_MSG_CHAR_STATUS,
    AV_MSG_SKILL_RELEASED,   AV_MSG_SKILL_INTERRUPTED,
};

inline int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    for (unsigned msg : HEARD_MSGS) {
        if (hdr->msgId != msg)
            continue;
        Heard heard = {msg, (uintptr_t)p1, {}, {}, {}, {}};
        if (msg == AV_MSG_LABEL_SHOWN || msg == AV_MSG_LABEL_UPDATED)
            heard.label = *(const AvLabelMsg*)p1;
        if (msg == AV_MSG_FLOATING_VALUE || msg == AV_MSG_FLOATING_MESSAGE)
            heard.floating = *(const AvFloatingValue*)p1;
        if (msg == AV_MSG_SELECTION_CHANGED)
            heard.selection = *(const AvSelectionMsg*)p1;
        if (msg == AV_MSG_CHAR_STATUS)
            std::memcpy(heard.words, p1, sizeof(heard.words));
        if (msg == AV_MSG_SKILL_RELEASED || msg == AV_MSG_SKILL_INTERRUPTED)
            std::memcpy(heard.words, p1, 2 * sizeof(uint32_t));
        g_heard.push_back(heard);
    }
    return FrameDefProc(hdr, p1, p2);
}

inline std::vector<unsigned> HeardIds() {
    std::vector<unsigned> ids;
    for (const Heard& h : g_heard)
        ids.push_back(h.msg);
    return ids;
}

inline constexpr wchar_t LABEL_TEXT[] = L"\x0101\x0000";  // any coded text: the UI is not asked to decode it
inline constexpr wchar_t SECOND_TEXT[] = L"\x0102\x0000";
const uint32_t LABEL_COLOR = 0xFF112233, AMBIENT_COLOR = 0xFF445566, SECOND_COLOR = 0xFF778899;

// A view kind of the tests': a label, and a model animated into the frame.
class CTestView : public AgentView {
public:
    CTestView(AgentId agent, uint32_t type = AV_TYPE_CHAR) : AgentView(agent, type) {}
    void GetLabels(AvLabel* primary, AvLabel* secondary) override {
        if (primary)
            *primary = {LABEL_TEXT, m_labelFull, LABEL_COLOR, AMBIENT_COLOR, 11};
        if (secondary)
            *secondary = {SECOND_TEXT, 0, SECOND_COLOR, 0, 22};
    }
    bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models) override {
        m_outOfView = outOfView;
        ++m_animated;
        if (!m_model)
            return false;
        m_flags |= AV_FLAG_ANIMATED;
        ApplyDistanceFade();
        const unsigned before = models->Count();
        ModelAnimate(m_model, seconds, models, 0);
        return models->Count() > before;
    }
    bool TestFilter(uint32_t filter, float* weight) override {
        const bool pass = AgentView::TestFilter(filter, weight);
        if (weight)
            *weight = m_weight;
        return pass;
    }
    void Detach() override { ++m_detached; }
    // The protected steps, for the tests.
    using AgentView::ComputeOrientation;
    using AgentView::TurnStep;

    uint32_t m_labelFull = 0;
    float m_weight = 0;
    bool m_outOfView = false;
    unsigned m_animated = 0;
    unsigned m_detached = 0;
};

// An agent of the world at a point facing a direction.
inline void MakeAgent(AgentId id, float x, float y, float dx = 1, float dy = 0, uint32_t plane = 0) {
    AgentState s = {};
    s.id = id;
    s.point = {x, y, plane, 0};
    s.direction[0] = dx;
    s.direction[1] = dy;
    s.def = QM_AGENTDEF_CHAR;
    ASSERT_TRUE(AgentSync(s));
}

// A view of a new agent, registered.
inline CTestView* AddView(AgentId id, float x, float y, uint32_t type = AV_TYPE_CHAR) {
    MakeAgent(id, x, y);
    CTestView* view = new CTestView(id, type);
    EXPECT_TRUE(ManagerAdd(view));
    return view;
}

// One of the map's frames, its camera above the map's middle: the water's
// surface is the frame's.
inline void MapFrame() {
    const float eye[3] = {0, -1500, -4000}, target[3] = {0, 0, -500}, up[3] = {0, 0, -1};
    float dir[3];
    MapUpdate(0.05f, eye, target, up, dir);
}

// The terrain's chunks become resident once the map has followed a camera
// long enough; the ground's profiles need them.
inline void MakeTerrainResident() {
    const float from[2] = {-2000, 1152}, to[2] = {2000, 1152};
    TArray<TrnLinePoint> points;
    for (int i = 0; i < 400 && points.Count() <= 2; ++i) {
        points.Trunc(0);
        MapFrame();
        MapQueryTerrainLine(from, to, &points);
    }
    ASSERT_GT(points.Count(), 2u);
}

// The generated map, loaded once for the whole run, and the agent views' own
// art in the default archive.
class MapEnvironment : public testing::Environment {
public:
    void SetUp() override {
        W9xInstall();
        maptest::LoadGeneratedIntoSlot();
        unsigned error = 0;
        HArchive archive = Models().ok ? FileArchiveOpen(Models().Path("av.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error)
                                       : nullptr;
        ASSERT_TRUE(archive);
        FileArchiveSetDefault(archive);
        PrefInit();  // the defaults: character views read a flag
    }
};
inline testing::Environment* const g_mapEnvironment = testing::AddGlobalTestEnvironment(new MapEnvironment);

class AvTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MapIsCreated());
        m_dev = CreateQuietDevice();
        FrameCoreStart(1024, 768);
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
        for (unsigned msg : HEARD_MSGS)
            FrameRegisterBroadcast(m_listener, msg);
        g_heard.clear();
        mdltest::CLogLines::Get().Take();
        float rect[4];
        MapGetRect(rect);
        AgentSetWorldBounds(rect);
        // The map's update, which the tests do not run, sees every cell at first.
        MapVisSetAllVisible();
        AvInit();
        AvSetCamera({0, -1000, -1000}, {0, 0, 0});
    }
    void TearDown() override {
        CloseModels();
        AvDestroy();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        MissionCliSetObserver(false);
        FrameCoreStop();
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    // A frame as the game view runs it: the clock and the views move on, then
    // their models are drawn (and let go).
    void Frame(float seconds) {
        AvUpdate(seconds);
        TArray<HGrModel> models;
        AvUpdateVisuals(seconds, &models, nullptr, nullptr);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
    }
    HModel Model(const char name[] = "agent.mdl", Coord3f at = {0, 0, 0}) {
        EXPECT_TRUE(Models().ok);
        HModel model = ModelCreate(Models().Path(name).c_str(), at, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
        m_models.push_back(model);
        return model;
    }
    void CloseModels() {
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        m_models.clear();
    }

    HGrDevice m_dev = nullptr;
    FrameId m_listener = 0;
    std::vector<HModel> m_models;
};

}  // namespace avtest
