/*
 * Runs a TCP server on threads: one accepts, and each connection gets a reader and a sender. The
 * reader checks the client's preamble and records and turns them into shared state: a queue of
 * requested files, the send window, the bytes not yet acknowledged and counters. The sender waits
 * on that state, greets the client, then takes queue entries one by one and sends each file as a
 * header record and data records. m_lock guards the shared state and m_changed announces changes
 * to it, while a lock per connection keeps sent records whole. The two locks are not held
 * together, because a send can block while the reader needs m_lock to take in acknowledgements.
 */
#include "tools/standin/filesrv/filesrv.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

#include "base/compress/cmpapi.h"
#include "tools/standin/standinsock.h"

namespace standin {

namespace {

const unsigned PREAMBLE_BYTES = 21;
const uint32_t PREAMBLE_WORD = 0x001000F1;
const uint8_t SEQUENCE_START = 0xF1;
const unsigned WINDOW_START = 0x4000;
const unsigned HEADER_BYTES = 4;
// The largest record accepted from a client is a request of 16 entries of 8 bytes: 4 + 128 = 132
// bytes. ReadLoop's buffer has this size, so a larger size field must be refused before the body
// is read.
const unsigned CLIENT_RECORD_MAX = HEADER_BYTES + 8 * 16;
// A held id may carry this top bit. SendFile masks it off before the catalogue lookup, so
// 0x80007001 finds file 0x7001.
const uint32_t SAVED_BIT = 0x80000000u;
const size_t BATCH_BYTES = 0x10000;  // data records sent in one call at most

// The client sends types 3, 7, 8, 15 and 16, and the server sends 1, 2, 5, 6 and 15. Cancel is the
// one type that goes both ways, as its own reply.
enum : uint8_t {
    REC_HELLO = 1,
    REC_INFO = 2,
    REC_REQUEST = 3,
    REC_FILE_HEADER = 5,
    REC_FILE_DATA = 6,
    REC_ACK = 7,
    REC_KEEPALIVE = 8,
    REC_CANCEL = 15,
    REC_OPTION = 16,
};

struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

uint32_t Get32(const uint8_t* p) {
    // Low byte first. The top byte is cast before its shift, since a byte promotes to int and a
    // value of 0x80 or more would reach the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

void Put32(Bytes* out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((uint8_t)(v >> 8 * i));
}

// One record appended: sequence, type, size, then the body.
void AppendRecord(Bytes* out, uint8_t sequence, uint8_t type, const uint8_t* body, size_t bytes) {
    // The size field counts the header too and has 16 bits, so a body may hold at most 65531
    // bytes. A body of 1456 bytes gives 1460, or 0x05B4, written as B4 05.
    const size_t size = bytes + HEADER_BYTES;
    const uint8_t header[HEADER_BYTES] = {sequence, type, (uint8_t)size, (uint8_t)(size >> 8)};
    out->insert(out->end(), header, header + HEADER_BYTES);
    out->insert(out->end(), body, body + bytes);
}

Bytes Record(uint8_t sequence, uint8_t type, const Bytes& body) {
    Bytes record;
    AppendRecord(&record, sequence, type, body.data(), body.size());
    return record;
}

// A single send may take only part of the bytes, so it repeats from where the last one stopped.
// The caller must hold the connection's sendLock, or another thread's record could land between
// two parts.
bool SendAll(uintptr_t s, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        int n = send((SOCKET)s, (const char*)bytes.data() + done, (int)(bytes.size() - done), 0);
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// The program's compressor, against an older version when one is given.
Bytes Compress(const Bytes& data, const Bytes& old) {
    if (data.empty())
        return {};
    Bytes out(data.size());
    // Goes in as the room in the output buffer, which equals the input's size, and is read back as
    // the compressed length that trims the buffer.
    unsigned bytes = (unsigned)data.size();
    CmpCompress(out.data(), &bytes, data.data(), (unsigned)data.size(), old.empty() ? nullptr : old.data(),
                (unsigned)old.size());
    out.resize(bytes);
    return out;
}

bool ReadExact(uintptr_t s, uint8_t* data, size_t bytes) {
    while (bytes) {
        int n = recv((SOCKET)s, (char*)data, (int)bytes, 0);
        // 0 means the peer closed the connection and a negative value an error. Both end the read,
        // even when part of the data has arrived.
        if (n <= 0)
            return false;
        data += n;
        bytes -= (size_t)n;
    }
    return true;
}

}  // namespace

uint32_t FileSrvCrc32(uint32_t crc, const void* data, size_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    // Inverting on entry and again on exit lets calls be chained: passing the result for one block
    // as crc for the next gives the CRC of both blocks joined.
    crc = ~crc;
    for (size_t i = 0; i < bytes; ++i) {
        crc ^= p[i];
        for (unsigned bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

uint32_t FileSrvFileCrc(uint32_t fileId, const Bytes& data) {
    // The id is fed in low byte first, 0x7001 as 01 70 00 00, so the same bytes under two ids get
    // different checks.
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return FileSrvCrc32(FileSrvCrc32(0, data.data(), data.size()), id, 4);
}

// State of one connection. Its two threads hold a raw pointer to it, which stays good because
// m_conns owns it through a unique_ptr and gives it up only when the server is destroyed, after
// both threads are joined.
struct FileServer::Conn {
    uintptr_t socket = ~(uintptr_t)0;
    std::thread reader;
    std::thread sender;
    std::mutex sendLock;  // records leave whole
    // Under the server's lock.
    std::deque<std::pair<uint32_t, uint32_t>> queue;
    bool ready = false;  // the preamble arrived
    bool closed = false;
    unsigned window = WINDOW_START;
    // Data bytes counted against the window. SendFile adds to it when it puts a record into the
    // batch, and ReadLoop takes off what the client acknowledges.
    uint64_t unacked = 0;
    uint8_t sequence = SEQUENCE_START;  // the client's latest, echoed
    uint32_t current = 0;               // the file being sent
    uint32_t lastSent = 0;

    bool Send(uint8_t type, const Bytes& body, uint8_t sequence) { return SendBytes(Record(sequence, type, body)); }
    bool SendBytes(const Bytes& records) {
        std::lock_guard<std::mutex> lock(sendLock);
        return SendAll(socket, records);
    }
};

FileServer::FileServer(const char ip[], FileSrvOptions options) : m_options(std::move(options)) {
    // Created once per process by the first server and kept until exit, so Winsock stays up
    // between servers.
    static WinsockUser s_winsock;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = inet_addr(ip);
    sin.sin_port = htons(m_options.port);
    int len = sizeof(sin);
    // getsockname reads back the port the system picked when port 0 was asked for. If a step of
    // this chain fails, m_port becomes 0.
    bool bound = !bind(s, (sockaddr*)&sin, sizeof(sin)) && !getsockname(s, (sockaddr*)&sin, &len) && !listen(s, 16);
    m_listen = (uintptr_t)s;
    m_port = bound ? ntohs(sin.sin_port) : 0;
    m_address = sin.sin_addr.s_addr;
    // The fault counts are copied because SendFile uses them up, while m_options stays as given.
    m_corruptLeft = m_options.corruptSends;
    m_stallLeft = m_options.stallSends;
    m_pauseLeft = m_options.pauseSends;
    m_dropLeft = m_options.dropSends;
    // Started last, since the thread uses the listening socket set above.
    m_accept = std::thread([this] { AcceptLoop(); });
}

FileServer::~FileServer() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock, so a sender cannot test its condition, miss the change and then go
        // to sleep.
        m_stop = true;
        m_changed.notify_all();
    }
    // Closing the listening socket makes the blocked accept return. Once that thread is joined,
    // m_conns no longer grows and can be walked without the lock.
    closesocket((SOCKET)m_listen);
    m_accept.join();
    for (auto& conn : m_conns) {
        // Shutdown ends the reader's blocked recv, and the closed flag wakes the sender. The lock
        // is released before the joins because both threads may need it to finish, and the handle
        // is closed only after neither can use it.
        shutdown((SOCKET)conn->socket, SD_BOTH);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            conn->closed = true;
            m_changed.notify_all();
        }
        conn->reader.join();
        conn->sender.join();
        closesocket((SOCKET)conn->socket);
    }
}

void FileServer::AcceptLoop() {
    for (;;) {
        SOCKET s = accept((SOCKET)m_listen, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!StandinTakeConnection(s, m_stop))
            return;
        auto conn = std::make_unique<Conn>();
        conn->socket = (uintptr_t)s;
        Conn* raw = conn.get();
        m_conns.push_back(std::move(conn));
        // The socket is stored before the threads start, since the reader uses it at once without
        // taking the lock.
        raw->reader = std::thread([this, raw] { ReadLoop(raw); });
        raw->sender = std::thread([this, raw] { SendLoop(raw); });
        m_changed.notify_all();
    }
}

void FileServer::ReadLoop(Conn* conn) {
    // Ends the reader. Marking the connection closed also releases the sender from its waits.
    // m_bad is sticky: one malformed preamble or record sets it for the whole server, while a
    // plain disconnect leaves it as it was. It takes m_lock itself, so callers that hold the lock
    // must let go first.
    auto finish = [&](bool bad) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bad = m_bad || bad;
        conn->closed = true;
        m_changed.notify_all();
    };
    uint8_t preamble[PREAMBLE_BYTES];
    if (!ReadExact(conn->socket, preamble, PREAMBLE_BYTES))
        return finish(false);
    // Byte 0 and the three words at offsets 1, 5 and 9 are checked. The last 8 of the 21 bytes are
    // read but not looked at.
    if (preamble[0] != 1 || Get32(preamble + 1) || Get32(preamble + 5) != PREAMBLE_WORD || Get32(preamble + 9) != 1)
        return finish(true);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        conn->ready = true;
        m_changed.notify_all();
    }
    uint8_t record[CLIENT_RECORD_MAX];
    for (;;) {
        if (!ReadExact(conn->socket, record, HEADER_BYTES))
            return finish(false);
        unsigned size = record[2] | record[3] << 8;
        if (size < HEADER_BYTES || size > CLIENT_RECORD_MAX)
            return finish(true);
        if (!ReadExact(conn->socket, record + HEADER_BYTES, size - HEADER_BYTES))
            return finish(false);
        const uint8_t* body = record + HEADER_BYTES;
        unsigned bodyBytes = size - HEADER_BYTES;
        std::unique_lock<std::mutex> lock(m_lock);
        // Stored before the type is judged, so each record that arrives whole moves the sequence
        // byte that later replies echo.
        conn->sequence = record[0];
        switch (record[1]) {
            case REC_REQUEST: {
                // A request is a list of pairs, file id then held id, so the body must be a
                // multiple of 8 and not empty. A size of 12 means one entry.
                if (!bodyBytes || bodyBytes % 8 || bodyBytes > 8 * 16)
                    return lock.unlock(), finish(true);
                FileSrvRequest request = {record[0], {}};
                for (unsigned i = 0; i < bodyBytes; i += 8) {
                    request.entries.push_back({Get32(body + i), Get32(body + i + 4)});
                    conn->queue.push_back(request.entries.back());
                }
                m_requests.push_back(request);
                break;
            }
            case REC_ACK: {
                if (bodyBytes != 4)
                    return lock.unlock(), finish(true);
                uint32_t bytes = Get32(body);
                m_acked += bytes;
                // Capped so the unsigned count cannot wrap: acknowledging 1456 with 1000
                // outstanding leaves 0, while m_acked still grows by the full 1456.
                conn->unacked -= std::min<uint64_t>(bytes, conn->unacked);
                break;
            }
            case REC_KEEPALIVE:
                if (bodyBytes)
                    return lock.unlock(), finish(true);
                ++m_keepalives;
                break;
            case REC_CANCEL: {
                if (bodyBytes)
                    return lock.unlock(), finish(true);
                ++m_cancelAlls;
                // Only files still waiting are dropped. One already being sent runs to its end,
                // and the reply gives its id, else that of the last file completed, or 0 if there
                // was none.
                conn->queue.clear();
                // The reply names the file that still comes whole.
                Bytes reply;
                Put32(&reply, conn->current ? conn->current : conn->lastSent);
                uint8_t sequence = conn->sequence;
                // The lock is released for the send, which can block and which takes sendLock. The
                // sequence was copied first for that reason.
                lock.unlock();
                conn->Send(REC_CANCEL, reply, sequence);
                lock.lock();
                break;
            }
            case REC_OPTION:
                if (bodyBytes != 8 || Get32(body) != 4)
                    return lock.unlock(), finish(true);
                // Applies from the sender's next window check, even in the middle of a file. A
                // window of 0 holds back all data until a larger one is set.
                conn->window = Get32(body + 4);
                m_windows.push_back(conn->window);
                break;
            default:
                return lock.unlock(), finish(true);
        }
        m_changed.notify_all();
    }
}

void FileServer::SendLoop(Conn* conn) {
    // The delay runs from this thread's start, so time spent waiting for the preamble counts
    // towards it: with a delay of 50 ms and a preamble after 20 ms, 30 ms remain.
    auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [&] { return conn->ready || conn->closed || m_stop; });
        auto due = start + std::chrono::milliseconds(m_options.infoDelayMs);
        m_changed.wait_until(lock, due, [&] { return conn->closed || m_stop; });
        m_changed.wait(lock, [&] { return !m_options.holdInfo || m_infoReleased || conn->closed || m_stop; });
        if (conn->closed || m_stop)
            return;
    }
    Bytes hello(4, 0);
    Bytes info;
    Put32(&info, m_options.extra);
    Put32(&info, m_options.depFileId);
    Put32(&info, m_options.programFileId);
    Bytes tail(12, 0);
    // The info body is 28 bytes: three words, 12 zero bytes and a final zero word.
    info.insert(info.end(), tail.begin(), tail.end());
    Put32(&info, 0);
    uint8_t sequence;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        sequence = conn->sequence;
    }
    if (!conn->Send(REC_HELLO, hello, sequence) || !conn->Send(REC_INFO, info, sequence))
        return;
    for (;;) {
        std::pair<uint32_t, uint32_t> entry;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] {
                return (!conn->queue.empty() && (!m_options.holdFiles || m_filesReleased)) || conn->closed || m_stop;
            });
            if (conn->closed || m_stop)
                return;
            entry = conn->queue.front();
            conn->queue.pop_front();
        }
        // False means the connection is over for sending, so entries still queued are not served.
        // An unknown file id returns true and the loop goes on.
        if (!SendFile(conn, entry.first, entry.second))
            return;
    }
}

bool FileServer::SendFile(Conn* conn, uint32_t fileId, uint32_t heldId) {
    Bytes wire, old;  // with an older version: the plain bytes until compressed against it
    uint32_t plainBytes, crc;
    bool corrupt = false, stall = false, drop = false, pause = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_catalogue.find(fileId);
        if (it == m_catalogue.end())
            return true;  // not ours: nothing is sent
        const Served& served = it->second;
        // All that the send needs is copied under the lock, so a later Serve of the same id does
        // not disturb a transfer under way.
        plainBytes = (uint32_t)served.data.size();
        crc = served.crc;
        if (heldId && m_options.compress) {
            auto held = m_catalogue.find(heldId & ~SAVED_BIT);
            if (held != m_catalogue.end())
                old = held->second.data;
        }
        // Three cases: the stored compressed form when there is no older version to build on, the
        // plain bytes when compression is off, and the plain bytes as input for the delta made
        // below. A held id that is not in the catalogue falls back to the first.
        wire = m_options.compress && old.empty() ? served.packed : served.data;
        // Uses up one of the file's planned faults. With a count of 2, the first two sends are
        // affected and the third is normal.
        auto take = [fileId](std::map<uint32_t, unsigned>& counts) {
            auto count = counts.find(fileId);
            if (count == counts.end() || !count->second)
                return false;
            --count->second;
            return true;
        };
        corrupt = take(m_corruptLeft);
        stall = take(m_stallLeft);
        drop = take(m_dropLeft);
        pause = take(m_pauseLeft);
        conn->current = fileId;
        m_sent.push_back(fileId);
    }
    // Done outside the lock, so the reader can keep working while the delta is compressed.
    if (!old.empty())
        wire = Compress(wire, old);
    const unsigned wireBytes = (unsigned)wire.size();
    // The data stays intact and only the announced check is off by one bit, so it cannot match.
    if (corrupt)
        crc ^= 1;
    Bytes header;
    Put32(&header, fileId);
    Put32(&header, plainBytes);
    Put32(&header, wireBytes);
    Put32(&header, crc);
    auto sequence = [&] {
        std::lock_guard<std::mutex> lock(m_lock);
        return conn->sequence;
    };
    // Records go out together while the window allows, as a server's stack
    // would coalesce them, so the client's side is what a run measures.
    Bytes batch = Record(sequence(), REC_FILE_HEADER, header);
    auto flush = [&] {
        bool sent = batch.empty() || conn->SendBytes(batch);
        batch.clear();
        return sent;
    };
    // An empty file sends its header alone, as this loop does not run.
    for (unsigned offset = 0; offset < wireBytes;) {
        // True from the first record boundary at or past the middle: with 4000 bytes in records of
        // 1456, at offset 2912. A file of 2 or more bytes that fits one record has only offset 0,
        // so it goes out whole without the fault.
        bool halfway = offset >= wireBytes / 2;
        // What has been batched must leave first, so the client really holds the first part when
        // the fault begins.
        if (halfway && (stall || drop || pause) && !flush())
            return false;
        if (halfway && pause) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return m_pausedReleased || conn->closed || m_stop; });
            if (conn->closed || m_stop)
                return false;
            pause = false;
        }
        if (halfway && stall) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] { return conn->closed || m_stop; });
            return false;
        }
        if (halfway && drop) {
            shutdown((SOCKET)conn->socket, SD_BOTH);
            return false;
        }
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // The batch must go out before the wait: the client cannot acknowledge records it has
            // not received, and both sides would wait for each other. The lock is dropped
            // meanwhile so the reader can go on.
            if (conn->unacked >= conn->window) {
                lock.unlock();
                if (!flush())
                    return false;
                lock.lock();
            }
            // A record may start while anything of the window is left, so the count can pass it by
            // less than one payload. With 16384 and records of 1456, eleven make 16016, a twelfth
            // still goes, and then the sender waits.
            m_changed.wait(lock, [&] { return conn->unacked < conn->window || conn->closed || m_stop; });
            if (conn->closed || m_stop)
                return false;
            conn->unacked += std::min(m_options.dataPayload, wireBytes - offset);
        }
        unsigned chunk = std::min(m_options.dataPayload, wireBytes - offset);
        AppendRecord(&batch, sequence(), REC_FILE_DATA, wire.data() + offset, chunk);
        // Tested after the append, so a batch ends with the record that reaches the limit.
        if (batch.size() >= BATCH_BYTES && !flush())
            return false;
        offset += chunk;
    }
    if (!flush())
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // Cleared only once the last batch is out, so a cancel that arrives before then still names
    // this file.
    conn->current = 0;
    conn->lastSent = fileId;
    return true;
}

void FileServer::Serve(uint32_t fileId, const Bytes& data) {
    // Compressed and checked once, as a server keeps its files; a delta is
    // compressed when it is asked for.
    Served served = {data, m_options.compress ? Compress(data, {}) : Bytes(), FileSrvFileCrc(fileId, data)};
    std::lock_guard<std::mutex> lock(m_lock);
    m_catalogue[fileId] = std::move(served);
}

void FileServer::ReleaseInfo() {
    std::lock_guard<std::mutex> lock(m_lock);
    // The release flags are not reset, so a release made before the sender gets there lets it pass
    // at once, and later waits of that kind pass too.
    m_infoReleased = true;
    m_changed.notify_all();
}

void FileServer::ReleaseFiles() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_filesReleased = true;
    m_changed.notify_all();
}

void FileServer::ReleasePaused() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pausedReleased = true;
    m_changed.notify_all();
}

void FileServer::DropConnections() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Only shuts the sockets down. The readers then see the end and mark their connections closed,
    // while the handles stay open until the destructor.
    for (auto& conn : m_conns)
        shutdown((SOCKET)conn->socket, SD_BOTH);
}

void FileServer::SendRaw(const Bytes& bytes) {
    Conn* conn;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_conns.empty())
            return;
        conn = m_conns.back().get();
    }
    // Holding sendLock puts these bytes between whole batches, not inside one. m_lock is already
    // free, as this send may block.
    std::lock_guard<std::mutex> lock(conn->sendLock);
    SendAll(conn->socket, bytes);
}

uint8_t FileServer::Sequence() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_conns.empty() ? SEQUENCE_START : m_conns.back()->sequence;
}

unsigned FileServer::Connections() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Counts each connection taken since the start, ended ones included, because entries stay in
    // m_conns.
    return (unsigned)m_conns.size();
}

std::vector<FileSrvRequest> FileServer::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

unsigned FileServer::RequestedEntries() {
    std::lock_guard<std::mutex> lock(m_lock);
    unsigned count = 0;
    for (const FileSrvRequest& request : m_requests)
        count += (unsigned)request.entries.size();
    return count;
}

std::vector<uint32_t> FileServer::FilesSent() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
}

std::vector<uint32_t> FileServer::Windows() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_windows;
}

unsigned FileServer::CancelAlls() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cancelAlls;
}

unsigned FileServer::Keepalives() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_keepalives;
}

uint64_t FileServer::AckedBytes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_acked;
}

bool FileServer::SawBadRecord() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bad;
}

// Polls every 2 ms without holding m_lock, so the condition may call the methods above, which take
// it. The condition is tested before the clock, so it runs at least once even with 0 ms.
bool FileServer::WaitFor(unsigned ms, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace standin
