// A stand-in file server for tests: listens on one loopback address, reads
// the client's preamble, announces itself after a chosen latency and sends
// the files of its catalogue as they are requested, paced by the window the
// client sets. Its record codec and CRC-32 are its own, so that it judges the
// client's wire bytes; files are compressed with the program's compressor, as
// the real servers' are. Faults are chosen per server.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

using Bytes = std::vector<uint8_t>;

struct FileSrvOptions {
    uint16_t port = 0;  // 0: any free port
    uint32_t programFileId = 0x7001;
    uint32_t depFileId = 0;
    uint32_t extra = 0;
    unsigned infoDelayMs = 0;   // from the preamble to the server-info record
    bool holdInfo = false;      // the info waits for ReleaseInfo()
    unsigned dataPayload = 1456;  // file bytes per data record: records of 1460 bytes
    bool compress = true;
    bool holdFiles = false;     // files wait for ReleaseFiles()
    // File id -> how many of its sends carry a wrong CRC-32, fall silent
    // halfway (the connection stays), or close the connection halfway.
    std::map<uint32_t, unsigned> corruptSends;
    std::map<uint32_t, unsigned> stallSends;
    std::map<uint32_t, unsigned> dropSends;
    // File id -> how many of its sends pause halfway until ReleasePaused().
    std::map<uint32_t, unsigned> pauseSends;
};

struct FileSrvRequest {
    uint8_t sequence;
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // file id, held id
};

class FileServer {
public:
    // ip: a loopback address, "127.0.0.1" .. "127.255.255.254".
    explicit FileServer(const char ip[] = "127.0.0.1", FileSrvOptions options = {});
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    uint16_t Port() const { return m_port; }  // 0 when the port could not be had
    uint32_t Address() const { return m_address; }  // network byte order

    // The catalogue: the plain bytes of a file id (an older version too, as
    // the source of deltas against it).
    void Serve(uint32_t fileId, const Bytes& data);
    void ReleaseInfo();
    void ReleaseFiles();
    void ReleasePaused();
    // Ends every connection, as a server that goes away.
    void DropConnections();
    // Bytes to the newest connection as they are: hostile input.
    void SendRaw(const Bytes& bytes);
    // The sequence byte the server's next record carries.
    uint8_t Sequence();

    unsigned Connections();
    std::vector<FileSrvRequest> Requests();
    unsigned RequestedEntries();
    std::vector<uint32_t> FilesSent();  // headers sent, in order
    std::vector<uint32_t> Windows();    // set-option values, in order
    unsigned CancelAlls();
    unsigned Keepalives();
    uint64_t AckedBytes();
    bool SawBadRecord();
    // Waits for a condition over the server's observations.
    bool WaitFor(unsigned ms, const std::function<bool()>& done);

private:
    struct Conn;
    void AcceptLoop();
    void ReadLoop(Conn* conn);
    void SendLoop(Conn* conn);
    bool SendFile(Conn* conn, uint32_t fileId, uint32_t heldId);

    FileSrvOptions m_options;
    uintptr_t m_listen = ~(uintptr_t)0;
    uint16_t m_port = 0;
    uint32_t m_address = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_infoReleased = false;
    bool m_filesReleased = false;
    bool m_pausedReleased = false;
    struct Served {
        Bytes data;
        Bytes packed;  // compressed without a delta
        uint32_t crc;
    };
    std::map<uint32_t, Served> m_catalogue;
    std::map<uint32_t, unsigned> m_corruptLeft;
    std::map<uint32_t, unsigned> m_stallLeft;
    std::map<uint32_t, unsigned> m_dropLeft;
    std::map<uint32_t, unsigned> m_pauseLeft;
    std::vector<std::unique_ptr<Conn>> m_conns;
    std::vector<FileSrvRequest> m_requests;
    std::vector<uint32_t> m_sent;
    std::vector<uint32_t> m_windows;
    unsigned m_cancelAlls = 0;
    unsigned m_keepalives = 0;
    uint64_t m_acked = 0;
    bool m_bad = false;
    std::thread m_accept;
};

// A dependency table: each file, its base id and the files it needs.
struct FileSrvTableEntry {
    uint32_t fileId;
    uint32_t baseId;
    std::vector<uint32_t> deps;
};
Bytes FileSrvDependencyTable(const std::vector<FileSrvTableEntry>& entries);

// A server as a client meets it at start: it names the client's own program
// file and serves a dependency table of FILESRV_START_FILES small files.
const uint32_t FILESRV_CLIENT_PROGRAM_FILE_ID = 381119;
const uint32_t FILESRV_START_TABLE_FILE_ID = 0x20001;
const uint32_t FILESRV_START_FIRST_FILE_ID = 0x10001;
const uint32_t FILESRV_START_FIRST_BASE_ID = 0x9001;
const uint32_t FILESRV_START_FILES = 4;
FileSrvOptions FileSrvStartOptions();
void FileSrvServeStart(FileServer* server);

// The CRC-32 of zip (reflected 0xEDB88320), written here bit by bit.
uint32_t FileSrvCrc32(uint32_t crc, const void* data, size_t bytes);
// What a file server sends as a file's check: the CRC-32 of its bytes, then of its id.
uint32_t FileSrvFileCrc(uint32_t fileId, const Bytes& data);

}  // namespace standin
