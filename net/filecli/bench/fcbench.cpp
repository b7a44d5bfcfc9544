// The file client fetching 1,000 files of mixed sizes from a stand-in server
// over loopback, each checked and written into an archive, against a plain
// socket copy of the same bytes over loopback in the same run; then the
// archive writer alone on the same arrivals, for its share of the fetch.
// One line per figure: what, ours, peer, ratio.
//
// Twice: with the files sent as they are, so that the figure is the client's
// transfer, and compressed, as the file servers send them (the stand-in
// compresses ahead of time, so its compressor is not timed). The socket copy
// moves the same bytes that cross the wire.
#include <winsock2.h>

#include <cstdio>

#include "net/filecli/tests/fchelp.h"

namespace {

const unsigned FILE_COUNT = 1000;
const unsigned SIZES[] = {500, 2000, 8000, 30000, 1000, 4000, 120000, 700, 16000, 60000};
const uint32_t DEP_FILE = 0x20001;
const uint32_t FIRST_BASE = 0x10000;
const uint32_t FIRST_FILE = 0x100000;

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

std::vector<FcItem> Content() {
    std::vector<FcItem> items;
    for (unsigned i = 0; i < FILE_COUNT; ++i)
        items.push_back({FIRST_FILE + i, FIRST_BASE + i, {}, FcContent(SIZES[i % 10] + i, i)});
    return items;
}

HArchive OpenArchive(const std::wstring& path) {
    unsigned error;
    return FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
}

void WriteTable(HArchive archive, const std::vector<FcItem>& items) {
    ArchiveMgr* mgr = (ArchiveMgr*)FileGetImpl(HandleToRec(archive));
    Bytes table = FcTableBytes(items);
    bool opened = false;
    ArchiveMgrWrite(mgr, DEP_FILE, 0, table.data(), (unsigned)table.size(), 0, &opened);
    ArchiveMgrCloseFile(mgr, DEP_FILE, 0, &opened);
    ArchiveMgrLinkFile(mgr, FILECLI_BASE_DEPENDENCY_TABLE, DEP_FILE);
}

void CloseArchive(HArchive archive, const std::wstring& path) {
    HandleClose(HandleToRec(archive));
    FcWaitArchiveClosed();
    OsDeleteFile(path.c_str());
}

struct Times {
    double fetch = 0;     // from the request to the last file in the archive
    double transfer = 0;  // to the last byte received
};

// 0 on failure.
Times Fetch(const std::vector<FcItem>& items, bool compress, uint64_t wireBytes) {
    CFcResolver resolver;
    CFcResolver::s_current = &resolver;
    FcTestHooks hooks = {nullptr, CFcResolver::Resolve, CFcResolver::Cancel};
    FcTestSetHooks(&hooks);
    standin::FileSrvOptions options;
    options.depFileId = DEP_FILE;
    options.compress = compress;
    standin::FileServer server("127.0.0.1", options);
    for (const FcItem& item : items)
        server.Serve(item.fileId, item.data);
    resolver.Set(FcHostName(1), {FcAddress(server)});
    std::wstring path = FcTempPath(L"bench.dat");
    HArchive archive = OpenArchive(path);
    WriteTable(archive, items);
    FileCliStart(archive, 0);
    FcWaitUntil([] { return FcSrvGetState() == FILECLI_STATE_CONNECTED; });
    std::vector<unsigned> bases;
    for (const FcItem& item : items)
        bases.push_back(item.baseId);
    LARGE_INTEGER start = Now(), arrived = {};
    unsigned id = FileCliRequest(bases.data(), (unsigned)bases.size(), 0);
    bool done = FcWaitUntil(
        [&] {
            FileCliProgress progress;
            FileCliGetProgress(&progress);
            if (!arrived.QuadPart && progress.totalBytes >= wireBytes)
                arrived = Now();
            return FileCliGetState(id) == FILECLI_STATE_COMPLETE;
        },
        120000);
    LARGE_INTEGER end = Now();
    FileCliStop();
    CloseArchive(archive, path);
    FcTestSetHooks(nullptr);
    CFcResolver::s_current = nullptr;
    if (!done || !arrived.QuadPart)
        return {};
    return {Seconds(start, end), Seconds(start, arrived)};
}

// The writer alone: each file handed over as the server side would.
double WriteOnly(const std::vector<FcItem>& items, const std::vector<FcWire>& wires) {
    std::wstring path = FcTempPath(L"bench-writer.dat");
    HArchive archive = OpenArchive(path);
    FileCliStart(archive, 0);
    LARGE_INTEGER start = Now();
    for (size_t i = 0; i < items.size(); ++i) {
        const FcItem& item = items[i];
        const FcWire& wire = wires[i];
        unsigned held;
        bool local;
        FcArcQuery(0, item.fileId, item.baseId, &held, &local);
        FcArcFileArrived(item.fileId, 0, wire.crc, wire.outputBytes, (unsigned)wire.bytes.size(),
                         FcHeapCopy(wire.bytes));
    }
    bool done = FcWaitUntil(
        [&] {
            for (const FcItem& item : items) {
                if (!FcArcIsPresent(item.fileId, item.baseId))
                    return false;
            }
            return true;
        },
        120000);
    LARGE_INTEGER end = Now();
    FileCliStop();
    CloseArchive(archive, path);
    return done ? Seconds(start, end) : 0;
}

// The same bytes over a loopback TCP connection, received into each file's
// own buffer: what a transfer costs without records, checks or archive.
double SocketCopy(const std::vector<FcWire>& wires) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(sin);
    bind(listener, (sockaddr*)&sin, sizeof(sin));
    getsockname(listener, (sockaddr*)&sin, &len);
    listen(listener, 1);
    std::thread sender([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        for (const FcWire& wire : wires) {
            size_t done = 0;
            while (done < wire.bytes.size()) {
                int n = send(s, (const char*)wire.bytes.data() + done, (int)(wire.bytes.size() - done), 0);
                if (n <= 0)
                    break;
                done += (size_t)n;
            }
        }
        closesocket(s);
    });
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    LARGE_INTEGER start = Now();
    connect(s, (sockaddr*)&sin, sizeof(sin));
    std::vector<Bytes> received;
    for (const FcWire& wire : wires) {
        Bytes file(wire.bytes.size());
        size_t done = 0;
        while (done < file.size()) {
            int n = recv(s, (char*)file.data() + done, (int)(file.size() - done), 0);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        received.push_back(std::move(file));
    }
    LARGE_INTEGER end = Now();
    sender.join();
    closesocket(s);
    closesocket(listener);
    bool same = received.size() == wires.size();
    for (size_t i = 0; same && i < wires.size(); ++i)
        same = received[i] == wires[i].bytes;
    WSACleanup();
    return same ? Seconds(start, end) : 0;
}

// One kind of sends; false when a run failed.
bool Run(const std::vector<FcItem>& items, bool compress) {
    std::vector<FcWire> wires;
    uint64_t plainBytes = 0, wireBytes = 0;
    for (const FcItem& item : items) {
        FcWire wire = FcCompress(item.fileId, item.data);
        if (!compress)
            wire.bytes = item.data;
        plainBytes += item.data.size();
        wireBytes += wire.bytes.size();
        wires.push_back(std::move(wire));
    }
    const double wireMb = double(wireBytes) / 1e6, plainMb = double(plainBytes) / 1e6;
    const double peer = SocketCopy(wires);
    const Times ours = Fetch(items, compress, wireBytes);
    const double writer = WriteOnly(items, wires);
    const char* kind = compress ? "compressed" : "plain";
    if (!peer || !ours.fetch || !writer) {
        printf("%s sends: a run failed: socket copy %.3f s, fetch %.3f s, writer %.3f s\n", kind, peer, ours.fetch,
               writer);
        return false;
    }
    printf("%s sends, %.1f MB on the wire for %.1f MB of files\n", kind, wireMb, plainMb);
    printf("  %-38s ours %8.2f  socket copy %8.2f  ratio %5.3f  MB/s on the wire\n", "fetch, check and write",
           wireMb / ours.fetch, wireMb / peer, peer / ours.fetch);
    printf("  %-38s %8.3f s of the fetch's %.3f s, %.2f MB/s of files\n", "transfer (last byte in)", ours.transfer,
           ours.fetch, plainMb / ours.fetch);
    printf("  %-38s %8.3f s of the fetch's %.3f s (%.0f%%), %.2f MB/s of files\n", "archive writer alone", writer,
           ours.fetch, 100 * writer / ours.fetch, plainMb / writer);
    return true;
}

}  // namespace

int main() {
    W9xInstall();
    const std::vector<FcItem> items = Content();
    printf("%u files of %u to %u bytes\n", FILE_COUNT, SIZES[4], SIZES[6] + FILE_COUNT - 1);
    return Run(items, false) && Run(items, true) ? 0 : 1;
}
