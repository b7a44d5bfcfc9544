#include "tools/standin/servers/siroadrun.h"

#include "tools/standin/servers/sidistrict.h"
#include "tools/standin/siauth.h"

namespace standin {
namespace {

const unsigned POLL_MS = 20;

ServerOptions GameToo() {
    ServerOptions options;
    options.gameClientSends = &GameClientDefs();
    options.gameClientReceives = &GameServerDefs();
    return options;
}

}  // namespace

RoadServers::RoadServers(bool fileServer)
    : m_auth(AuthClientDefs(), AuthServerDefs(), GameToo()), m_road(m_auth.Port()) {
    if (fileServer) {
        m_files = std::make_unique<FileServer>("127.0.0.1", FileSrvStartOptions());
        FileSrvServeStart(m_files.get());
    }
    m_thread = std::thread([this] { Run(); });
}

RoadServers::~RoadServers() {
    m_stop = true;
    m_thread.join();
}

std::vector<std::string> RoadServers::Steps() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const std::string& step : m_road.TakeSteps())
        m_steps.push_back(step);
    return m_steps;
}

std::vector<RoadCharacter> RoadServers::Characters() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_road.Characters();
}

void RoadServers::Run() {
    std::vector<Conn*> conns;
    while (!m_stop) {
        if (Conn* conn = m_auth.WaitConn(POLL_MS))
            conns.push_back(conn);
        for (Conn* conn : conns) {
            Message msg;
            while (conn->Protocol() == 3 && conn->WaitMessage(&msg, 0)) {
                std::lock_guard<std::mutex> lock(m_lock);
                if (!m_road.Answer(conn, msg))
                    AnswerDistrictCounts(conn, msg);
            }
        }
    }
}

}  // namespace standin
