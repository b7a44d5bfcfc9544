// The stand-ins a test runs beside a client: the authentication and game
// server walking the main road on a thread of its own (district counts
// answered too), and, when asked, a file server serving the start set.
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

namespace standin {

class RoadServers {
public:
    explicit RoadServers(bool fileServer = false);
    ~RoadServers();
    RoadServers(const RoadServers&) = delete;
    RoadServers& operator=(const RoadServers&) = delete;

    uint16_t AuthPort() const { return m_auth.Port(); }
    uint16_t FilePort() const { return m_files ? m_files->Port() : 0; }
    // Every step the road saw so far, in order.
    std::vector<std::string> Steps();
    // The account's characters as the road's requests left them.
    std::vector<RoadCharacter> Characters();

private:
    void Run();

    Server m_auth;
    Road m_road;
    std::unique_ptr<FileServer> m_files;
    std::mutex m_lock;  // m_road and m_steps
    std::vector<std::string> m_steps;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace standin
