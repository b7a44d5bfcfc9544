// The stand-ins a test runs beside a client: the authentication and game
// server walking the main road on a thread of its own (district counts
// answered too, and the way into the map on a game connection), and, when asked, a file server serving the start set.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/servers/siscreen.h"

namespace standin {

class RoadServers {
public:
    // holdWorld: a game connection waits for ReleaseWorld before the map is
    // entered (a test looks at the loading screen first).
    explicit RoadServers(bool fileServer = false, bool holdWorld = false);
    ~RoadServers();
    RoadServers(const RoadServers&) = delete;
    RoadServers& operator=(const RoadServers&) = delete;

    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t FilePort() const { return m_files ? m_files->Port() : 0; }
    // Every step the road saw so far, in order.
    std::vector<std::string> Steps();
    void ReleaseWorld() { m_hold = false; }
    // The players in the world are told their announcement and bulleted texts.
    void TellWorld() { m_tell = true; }
    // The players in the world hit the standing figure once.
    void HitWorld() { m_hit = true; }
    // The players in the world are sent to the outpost, whose map they enter anew.
    void RedirectWorld() { m_redirect = true; }
    // The players in the world are sent this screen effect once.
    void EffectWorld(uint32_t kind, float strength);
    // The ids of the messages the game connections carried so far, in order.
    std::vector<uint32_t> GameMessages();
    // The account's characters as the road's requests left them.
    std::vector<RoadCharacter> Characters();

private:
    void Run();

    Server m_auth;
    Road m_road;
    std::unique_ptr<FileServer> m_files;
    std::unique_ptr<Server> m_game;  // beside the file server
    std::mutex m_lock;  // m_road, m_steps and m_effects
    std::vector<std::string> m_steps;
    std::vector<uint32_t> m_gameMessages;
    std::vector<ScreenEffectAsk> m_effects;  // asked for, not yet given to the worlds
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_tell{false};
    std::atomic<bool> m_hit{false};
    std::atomic<bool> m_redirect{false};
    std::thread m_thread;
};

}  // namespace standin
