// The stand-in servers for a client run by hand: prints the ports it serves
// on 127.0.0.1, writes the matching client settings when asked, walks the
// main road with the client (login, characters, play, the way to the game
// server, a new character's creation session), logs the connections,
// messages and steps it sees and ends when the stop file appears (or on
// Ctrl-C).
//
//   standin_servers [--settings FILE] [--stop-file FILE]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "tools/standin/filesrv/filesrv.h"
#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"
#include "tools/standin/servers/sicreate.h"
#include "tools/standin/servers/sidistrict.h"
#include "tools/standin/servers/siroad.h"
#include "tools/standin/servers/sisettings.h"
#include "tools/standin/servers/siworld.h"

namespace {

const unsigned POLL_MS = 100;

// Written by the console handler, which Windows runs on a thread of its own, and polled by the
// main loop; hence the volatile and the interlocked write.
volatile LONG s_stop;

BOOL WINAPI OnConsoleCtrl(DWORD) {
    InterlockedExchange(&s_stop, 1);
    // TRUE marks the event as handled, so Ctrl-C does not end the process at once and the main
    // loop can finish its round and leave normally.
    return TRUE;
}

// An entry stays in the list after its connection closes; the flag stops the map's ticks and keeps
// the closing from being logged twice.
struct Watched {
    standin::Conn* conn;
    bool closed;
};

const char* ProtocolName(unsigned protocol) {
    return protocol == 3 ? "authentication" : protocol == 0 ? "game" : "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    const char* settings = nullptr;
    const char* stopFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails this test and ends in the usage text with
        // exit code 2.
        if (!strcmp(argv[i], "--settings") && i + 1 < argc) {
            settings = argv[++i];
        } else if (!strcmp(argv[i], "--stop-file") && i + 1 < argc) {
            stopFile = argv[++i];
        } else {
            fprintf(stderr, "usage: standin_servers [--settings FILE] [--stop-file FILE]\n");
            return 2;
        }
    }
    // Without buffering, a program reading this output through a pipe sees the ports and each step
    // as they are printed.
    setvbuf(stdout, nullptr, _IONBF, 0);
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
    if (settings && !standin::WriteNetSettings(settings)) {
        fprintf(stderr, "standin_servers: cannot write %s\n", settings);
        return 1;
    }
    standin::ServerOptions options;
    options.gameClientSends = &standin::WorldClientDefs();
    options.gameClientReceives = &standin::WorldServerDefs();
    standin::Server auth(standin::AuthClientDefs(), standin::AuthServerDefs(), options);
    standin::FileServer files("127.0.0.1", standin::FileSrvStartOptions());
    standin::FileSrvServeStart(&files);
    // The client reaches its game server at its own port, the file server's.
    options.address = standin::WORLD_GAME_HOST;
    options.port = files.Port();
    standin::Server game(standin::AuthClientDefs(), standin::AuthServerDefs(), options);
    // Port 0 counts as failure. The game server must also have got exactly the file server's port,
    // because that is where the client looks for it.
    if (!auth.Port() || !files.Port() || game.Port() != files.Port()) {
        fprintf(stderr, "standin_servers: no port\n");
        return 1;
    }
    printf("auth 127.0.0.1:%u\nfile 127.0.0.1:%u\ngame 127.0.0.2:%u\nready\n", auth.Port(), files.Port(),
           game.Port());

    standin::Road road(auth.Port(), standin::WORLD_GAME_HOST);
    std::vector<Watched> conns;
    std::map<standin::Conn*, standin::World> worlds;
    standin::CreationSessions creations;
    // The stop file is tested for existence before each round, so one left over from an earlier
    // run ends the program before it serves a connection.
    while (!s_stop && !(stopFile && GetFileAttributesA(stopFile) != INVALID_FILE_ATTRIBUTES)) {
        for (standin::Server* server : {&auth, &game}) {
            // Just the authentication server is given a wait, which paces the loop at up to 100 ms
            // a round; the game server is merely polled.
            standin::Conn* conn = server->WaitConn(server == &auth ? POLL_MS : 0);
            if (!conn)
                continue;
            printf("%s connection: key exchange done\n", ProtocolName(conn->Protocol()));
            conns.push_back({conn, false});
            // The creation sessions are offered each connection first. A game connection they do
            // not take gets a map of its own, which the first lookup in the map of worlds creates.
            if (!creations.Accept(conn) && conn->Protocol() == 0) {
                worlds[conn].Enter(conn);
                worlds[conn].Tell(conn);
                worlds[conn].Hud(conn);
                // This merely asks for the hit; its delay starts to count at the world's first
                // tick below.
                worlds[conn].Hit();
            }
        }
        for (Watched& w : conns) {
            standin::Message msg;
            // Empties the connection's queue before its world is ticked, so the tick sees the
            // effect of the messages received so far.
            while (w.conn->WaitMessage(&msg, 0)) {
                printf("%s message 0x%02x (%u bytes)\n", ProtocolName(w.conn->Protocol()), msg.id,
                       (unsigned)msg.memory.size());
                if (w.conn->Protocol() == 3 && !road.Answer(w.conn, msg))
                    standin::AnswerDistrictCounts(w.conn, msg);
                if (w.conn->Protocol() == 0 && !creations.Answer(w.conn, msg))
                    worlds[w.conn].Answer(w.conn, msg, GetTickCount());
            }
            std::vector<std::string> made;
            creations.Collect(&road, &made);
            for (const std::string& step : made)
                printf("%s\n", step.c_str());
            for (const std::string& step : road.TakeSteps())
                printf("road: %s\n", step.c_str());
            if (worlds.count(w.conn)) {
                standin::World& world = worlds[w.conn];
                if (!w.closed)
                    world.Tick(w.conn, GetTickCount());
                for (const std::string& step : world.TakeSteps())
                    printf("world: %s\n", step.c_str());
            }
            // Closing is looked at last, after the queue was read and the steps were printed.
            if (!w.closed && w.conn->WaitClosed(0)) {
                w.closed = true;
                printf("%s connection: closed by the client\n", ProtocolName(w.conn->Protocol()));
            }
        }
    }
    printf("stopping\n");
    return 0;
}
