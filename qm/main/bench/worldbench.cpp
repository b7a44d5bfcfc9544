// The client in the world: the program's UI and world (its own hooks, its
// map and agent views) on the Direct3D 9 device of the test display, the
// content generator's archive with its generated map, entered as the
// stand-in game server enters a player, through the character channel in
// this process. Crowds of 20, 100 and 500 agents walk to and fro among them,
// sent as the stand-in sends its walker (and removed as it removes agents);
// at each count a fixed number of frames is run and each frame's time split
// into the update, the agent views, the map's render, the UI and the
// device's present (the end of the frame, where the back-end runs the
// frame's commands on the device; vertical sync off). The machine is shared: the counts are
// measured in alternating rounds and each count's best round counts.
// Prints the table, the ratio of the agent views and UI at 500 to 100
// agents, and whether the client's own work at 100 is below the present.
#include "engine/controls/tests/screen/screenfixture.h"
#include "qm/main/mainhooks.h"
#include "qm/main/mainui.h"
#include "qm/main/mainworld.h"
#include "qm/ui/game/gmviewtest.h"
#include "qm/ui/tests/uiwindowscreen.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/map/map.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/composite/composite.h"
#include "qm/const/consttable.h"
#include "tools/hostrun/hostfolder.h"
#include "tools/standin/servers/siworld.h"
#include "testpaths.h"

namespace {

const unsigned COUNTS[] = {20, 100, 500};
const unsigned ROUNDS = 3;
const unsigned WARM_FRAMES = 40;
const unsigned FRAMES = 150;
const unsigned FRAME_MS = 16;  // the game's clock moves on this much a frame
// The crowd: a grid of 23 a row round the deck in front of the player, its
// rows walking along x in turn one way and the other, turning back every two
// seconds, all of it inside the map.
const float CROWD_X = standin::WORLD_PLAYER_X - 200, CROWD_Y = standin::WORLD_PLAYER_Y + 550;
const float SPACING = 50;
const unsigned ROW = 23;
const unsigned TURN_FRAMES = standin::WORLD_WALK_TURN_MS / FRAME_MS;
const uint32_t FIRST_WALKER = 100;
const uint32_t DEF_CHAR = 1;
const uint32_t TEAM_NONE = 0x6E6F6E63;

enum Cost : unsigned { UPDATE, AGENTS, MAP, UI, PRESENT, COSTS, SCENE = COSTS };
const char* const COST_NAMES[COSTS] = {"update", "agent view", "map render", "UI", "present"};

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart * 1000 / (double)frequency.QuadPart;
}

// The parts' times in milliseconds, summed over the frames measured.
struct Clock {
    double sums[GMVIEW_PARTS + 1] = {};
    double began[GMVIEW_PARTS + 1] = {};
};
Clock g_clock;
const unsigned PRESENT_PART = GMVIEW_PARTS;

void Mark(unsigned part, bool begin) {
    const double now = Now();
    if (begin)
        g_clock.began[part] = now;
    else
        g_clock.sums[part] += now - g_clock.began[part];
}

// The present: from the frame system's last broadcast before it ends the
// device's frame to the render event's handlers after the frame system's.
int PresentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_POST_RENDER)
        Mark(PRESENT_PART, true);
    return FrameDefProc(hdr, p1, p2);
}
void OnRendered(const EventHdr*, const void*) {
    Mark(PRESENT_PART, false);
}
const int AFTER_FRAME_SYSTEM = -1000;

// The program's hooks of the UI; the file servers are not here, so nothing
// is downloaded, and the loading screen, which follows the download, stands
// in as the UI's own.
UiHooks ProgramHooks() {
    UiHooks hooks = MainUiHooks();
    hooks.loadingProc = nullptr;
    hooks.downloadUpdate = nullptr;
    hooks.downloadSetMode = nullptr;
    hooks.downloadQueueManifests = nullptr;
    hooks.downloadCancelRequests = nullptr;
    hooks.downloadRequest = nullptr;
    return hooks;
}

void Build() {
    // The present's own cost, not the wait for the display's refresh.
    GrDeviceSetModeMetric(g_screenDevice, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    ConstTablesLoad();
    CompositeDataLoad();
    UiWindowScreenStart(ProgramHooks());
    MainHooksInstall();
    // The game channel anew, as the network client's start makes it: the
    // stand-in's connection, opened before, keeps the one it has.
    MsgChannelUnregister(NETCLI_PROTOCOL_GAME, 0);
    MainWorldStart();
    const FrameId present = FrameCreate(0, 0, 0, PresentProc, 0);
    FrameRegisterBroadcast(present, FRAME_MSG_POST_RENDER);
    EventRegisterHandler(EVENT_RENDER, OnRendered, AFTER_FRAME_SYSTEM);
}

void Close() {
    EventUnregisterHandler(EVENT_RENDER, OnRendered);
    MainWorldStop();
    AgentDestroyAll(1);
    MainHooksRemove();
    UiWindowScreenClose();
    CompositeShutdown();
}

// The content generator's archive, the default one, and its models found
// by their names in the working folder, as the program finds them beside itself.
bool OpenContent(HostFolder& host) {
    const std::string script = "python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/contentgen' --out '" +
                               host.Unix("Qm.dat") + "' --cache '" + HostFolder::KeptPath("contentgen") + "' >'" +
                               host.Unix("gen.log") + "' 2>&1";
    if (!host.Run(script, 300000))
        return false;
    const std::string path = host.Win("Qm.dat");
    const std::wstring wide(path.begin(), path.end());
    unsigned error = 0;
    HArchive archive = FileArchiveOpen(wide.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    if (!archive) {
        std::printf("the archive does not open (%u)\n", error);
        return false;
    }
    FileArchiveSetDefault(archive);
    return SetCurrentDirectoryA(host.Win("").c_str()) != 0;
}

// The log's warnings and errors, on the error output.
void EchoLog(int severity, const wchar_t text[]) {
    if (severity != LOG_INFO)
        std::fprintf(stderr, "%c %ls\n", "IWEF"[severity & 3], text);
}

struct Walker {
    float x, y, dir;
};

struct Row {
    unsigned agents;
    double fps;
    double costs[COSTS + 1];  // and the map render's scene draw
};

class WorldBench : public ScreenFixture {
protected:
    WorldBench() : ScreenFixture(Build, Close) { g_screenCapture = false; }
    // The content before the context starts: the UI's start reads its tables.
    void SetUp() override {
        static const bool s_echo = (LogAddHandler(EchoLog), true);
        (void)s_echo;
        static HostFolder s_content("qm-main-bench");
        static const bool s_opened = OpenContent(s_content);
        ASSERT_TRUE(s_opened) << "the content generator's archive";
        // The stand-in's end of the game connection, on the system's clock.
        m_channel.emplace();
        ASSERT_TRUE(m_channel->Ready());
        ScreenFixture::SetUp();
    }

    void Send(const standin::MsgBuilder& msg) {
        TestInContext in(m_live);
        ASSERT_TRUE(m_channel->Send(msg));
    }
    // The stand-in's way into the map: the entry, the classes, the player's
    // agent made the player's and reported ready.
    void Enter() {
        {
            TestInContext in(m_live);
            uint32_t words[3] = {standin::WORLD_MISSION, 0, 0};
            FrameBroadcast(UI_MSG_LOADING_BEGINS, words, sizeof(words));
        }
        using namespace standin;
        Send(WorldMapEnter(WORLD_MISSION, WORLD_MAP_KIND, WORLD_DISTRICT, WORLD_DISTRICT_LANGUAGE, WORLD_PLAYER));
        Send(WorldClass(WORLD_CLASS_PLAYER, 0, 0, 1, 20));
        Send(WorldClass(WORLD_CLASS_FIGURE, 0, 0, 1, 20));
        Send(WorldAgent(WORLD_AGENT_PLAYER, WORLD_PLAYER_X, WORLD_PLAYER_Y, 0, 0, 0, 0, 1, DEF_CHAR, WORLD_CLASS_PLAYER,
                        TEAM_NONE, WORLD_PLAYER));
        Send(WorldPlayerAgent(WORLD_PLAYER, WORLD_AGENT_PLAYER));
        Send(WorldAgentReady(WORLD_AGENT_PLAYER));
    }
    void SendWalker(unsigned i) {
        const Walker& w = m_walkers[i];
        Send(standin::WorldAgent(FIRST_WALKER + i, w.x, w.y, 0, w.dir * standin::WORLD_WALK_SPEED, 0, w.dir, 0,
                                 DEF_CHAR, standin::WORLD_CLASS_FIGURE, TEAM_NONE));
    }
    // The crowd grows or shrinks to the count, as the server makes and removes agents.
    void SetCrowd(unsigned count) {
        while (m_walkers.size() > count) {
            m_walkers.pop_back();
            Send(standin::WorldAgentRemove(FIRST_WALKER + (uint32_t)m_walkers.size()));
        }
        while (m_walkers.size() < count) {
            const unsigned i = (unsigned)m_walkers.size();
            const float x = CROWD_X + ((float)(i % ROW) - ROW / 2.0f) * SPACING;
            const float y = CROWD_Y + ((float)(i / ROW) - ROW / 2.0f) * SPACING;
            m_walkers.push_back({x, y, (i / ROW) % 2 ? -1.0f : 1.0f});
            SendWalker(i);
        }
    }
    // One frame: the server's turns when they are due (the messages arrive
    // in the update), then the context's tick and render.
    void Frame() {
        if (++m_frame % TURN_FRAMES == 0) {
            const double start = Now();
            const float walked = standin::WORLD_WALK_SPEED * (float)(TURN_FRAMES * FRAME_MS) / 1000;
            for (unsigned i = 0; i < m_walkers.size(); ++i) {
                m_walkers[i].x += m_walkers[i].dir * walked;
                m_walkers[i].dir = -m_walkers[i].dir;
                SendWalker(i);
            }
            g_clock.sums[GMVIEW_PART_UPDATE] += Now() - start;
        }
        ASSERT_TRUE(TestGameWindowStep(m_live, FRAME_MS));
    }
    Row Measure(unsigned count) {
        SetCrowd(count);
        for (unsigned i = 0; i < WARM_FRAMES; ++i)
            Frame();
        g_clock = {};
        const double start = Now();
        for (unsigned i = 0; i < FRAMES; ++i)
            Frame();
        const double total = Now() - start;
        Row row = {count, FRAMES * 1000 / total, {}};
        const double scene = g_clock.sums[GMVIEW_PART_SCENE] / FRAMES;
        row.costs[UPDATE] = g_clock.sums[GMVIEW_PART_UPDATE] / FRAMES;
        row.costs[AGENTS] = g_clock.sums[GMVIEW_PART_AGENTS] / FRAMES;
        row.costs[MAP] = g_clock.sums[GMVIEW_PART_MAP] / FRAMES + scene;
        row.costs[PRESENT] = g_clock.sums[PRESENT_PART] / FRAMES;
        // The rest of the frame: the frame system, the HUD, the texts over agents, the window's messages.
        row.costs[UI] = total / FRAMES - row.costs[UPDATE] - row.costs[AGENTS] - row.costs[MAP] - row.costs[PRESENT];
        row.costs[SCENE] = scene;
        return row;
    }

    std::optional<CCharChannel> m_channel;
    std::vector<Walker> m_walkers;
    unsigned m_frame = 0;
};

void Print(const std::vector<Row>& rows) {
    std::printf("%-8s %8s", "agents", "fps");
    for (const char* name : COST_NAMES)
        std::printf(" %12s", name);
    std::printf("   (ms per frame)\n");
    for (const Row& row : rows) {
        std::printf("%-8u %8.1f", row.agents, row.fps);
        for (unsigned cost = 0; cost < COSTS; ++cost)
            std::printf(" %12.3f", row.costs[cost]);
        std::printf("\n");
    }
    for (const Row& row : rows)
        std::printf("map render at %u agents: %.3f ms of it the scene's draw (the map's and the agents' models)\n",
                    row.agents, row.costs[SCENE]);
    const Row &at100 = rows[1], &at500 = rows[2];
    const double ratio = (at500.costs[AGENTS] + at500.costs[UI]) / (at100.costs[AGENTS] + at100.costs[UI]);
    std::printf("agent view + UI, 500 / 100 agents: %.2f (goal: within 5.5)\n", ratio);
    const double own = at100.costs[UPDATE] + at100.costs[AGENTS] + at100.costs[MAP] + at100.costs[UI];
    std::printf("the client's own work at 100 agents: %.3f ms, the present %.3f ms: %s\n", own,
                at100.costs[PRESENT], own < at100.costs[PRESENT] ? "below" : "NOT below");
    for (const Row& row : rows) {
        unsigned order[COSTS] = {0, 1, 2, 3, 4};
        std::sort(order, order + COSTS, [&](unsigned a, unsigned b) { return row.costs[a] > row.costs[b]; });
        std::printf("largest at %u: %s, %s, %s\n", row.agents, COST_NAMES[order[0]], COST_NAMES[order[1]],
                    COST_NAMES[order[2]]);
    }
}

}  // namespace

TEST_F(WorldBench, CrowdsWalkingInTheGeneratedMap) {
    Steps(3);  // the context's start: the UI and the world begin
    GmViewTestSetPartMark(Mark);
    Enter();
    Steps(10);
    {
        TestInContext in(m_live);
        ASSERT_TRUE(MapIsCreated()) << "the map of the stand-in's mission";
        ASSERT_TRUE(FrameGetChild(UiWindowScreenGame(), UI_GAME_CHILD_GAME_VIEW)) << "the game view";
    }
    std::vector<Row> rows;
    for (unsigned count : COUNTS)
        rows.push_back({count, 0, {}});
    for (unsigned round = 0; round < ROUNDS; ++round) {
        for (Row& best : rows) {
            const Row row = Measure(best.agents);
            std::printf("round %u, %u agents: %.1f fps, present %.3f ms\n", round + 1, row.agents, row.fps,
                        row.costs[PRESENT]);
            if (row.fps > best.fps)
                best = row;
        }
    }
    GmViewTestSetPartMark(nullptr);
    Print(rows);
}
