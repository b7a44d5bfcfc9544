// The whole file client against stand-in file servers on loopback sockets:
// requests by base id, dependencies first, batches, the check of each
// arrival, corrupt files asked for again, cancel, and servers that stall,
// drop or send what they should not.
#include "base/rtl/prop.h"
#include "base/services/profile.h"
#include "net/filecli/tests/fctest.h"

namespace {

const uint32_t DEP_FILE = 0x20001;

// Content with a dependency table, served by every server of the test.
class FcNet : public FileCliTest {
public:
    void AddItem(uint32_t fileId, uint32_t baseId, std::vector<uint32_t> deps, unsigned bytes) {
        m_items.push_back({fileId, baseId, std::move(deps), FcContent(bytes, fileId)});
    }
    const FcItem& Item(uint32_t baseId) const {
        for (const FcItem& item : m_items) {
            if (item.baseId == baseId)
                return item;
        }
        ADD_FAILURE() << std::hex << baseId;
        return m_items.front();
    }
    standin::FileServer& AddServer(unsigned hostNumber, standin::FileSrvOptions options = {},
                                   const char ip[] = "127.0.0.1", bool answered = true) {
        options.depFileId = DEP_FILE;
        m_servers.push_back(std::make_unique<standin::FileServer>(ip, options));
        standin::FileServer& server = *m_servers.back();
        EXPECT_NE(server.Port(), 0) << ip << ":" << options.port;
        FcServe(&server, DEP_FILE, m_items);
        if (answered) {
            m_hosts[hostNumber].push_back(&server);
            Answer(hostNumber, m_hosts[hostNumber]);
        }
        return server;
    }
    // A server known by its name on port 6112 and reached on port 80 after a
    // failure there, as two stand-ins on one loopback address of the test's own.
    std::pair<standin::FileServer*, standin::FileServer*> AddServerPair(unsigned hostNumber,
                                                                        standin::FileSrvOptions on6112 = {},
                                                                        standin::FileSrvOptions on80 = {}) {
        static unsigned s_serial;
        std::string ip = "127.64." + std::to_string(GetCurrentProcessId() & 0xFF) + "." +
                         std::to_string(1 + s_serial++ % 250);
        on6112.port = 6112;
        on80.port = 80;
        standin::FileServer* first = &AddServer(hostNumber, on6112, ip.c_str());
        return {first, &AddServer(hostNumber, on80, ip.c_str(), false)};
    }
    // Every file of the request in the archive under its base id.
    void ExpectWritten(const std::vector<uint32_t>& baseIds) {
        for (uint32_t baseId : baseIds) {
            const FcItem& item = Item(baseId);
            EXPECT_EQ(FcReadStream(m_archive, baseId), item.data) << std::hex << baseId;
            EXPECT_EQ(Range(baseId), std::make_pair(baseId, item.fileId)) << std::hex << baseId;
        }
    }
    bool WaitComplete(unsigned requestId, unsigned ms = FC_WAIT_MS) {
        return FcWaitUntil([&] { return FileCliGetState(requestId) == FILECLI_STATE_COMPLETE; }, ms);
    }
    static std::vector<uint32_t> Without(std::vector<uint32_t> sent, uint32_t fileId) {
        sent.erase(std::remove(sent.begin(), sent.end(), fileId), sent.end());
        return sent;
    }

    std::vector<FcItem> m_items;
    std::vector<std::unique_ptr<standin::FileServer>> m_servers;
    std::map<unsigned, std::vector<const standin::FileServer*>> m_hosts;
};

TEST_F(FcNet, FilesArriveWithTheirDependenciesFirst) {
    AddItem(0x10001, 0x9001, {0x9002, 0x9003}, 3000);
    AddItem(0x10002, 0x9002, {0x9003}, 40000);
    AddItem(0x10003, 0x9003, {}, 1000);
    AddItem(0x10004, 0x9004, {}, 500);
    standin::FileServer& server = AddServer(1);
    Start();
    unsigned baseIds[] = {0x9001};
    unsigned id = FileCliRequest(baseIds, 1, 0);
    ASSERT_TRUE(WaitComplete(id));
    ExpectWritten({0x9001, 0x9002, 0x9003});
    EXPECT_FALSE(Exists(0x9004));
    std::vector<uint32_t> expected = {DEP_FILE, 0x10003, 0x10002, 0x10001};
    EXPECT_EQ(server.FilesSent(), expected);
    EXPECT_FALSE(server.SawBadRecord());
    FileCliProgress progress;
    FileCliGetProgress(&progress);
    EXPECT_EQ(progress.downloadIndex, 4u);
    EXPECT_EQ(progress.skippedCount, 0u);
}

}  // namespace

namespace {

// The dependency table already in the archive: nothing is fetched before the
// requested files, so requests show the batches alone.
class FcNetLoaded : public FcNet {
public:
    void WriteTable() {
        WriteStream(DEP_FILE, 0, FcTableBytes(m_items));
        Link(FILECLI_BASE_DEPENDENCY_TABLE, DEP_FILE);
    }
    std::vector<uint32_t> Bases(uint32_t first, unsigned count) {
        std::vector<uint32_t> bases;
        for (unsigned i = 0; i < count; ++i)
            bases.push_back(first + i);
        return bases;
    }
    // Stand-in clock steps past the client's waits; each tick runs at once.
    void Advance(unsigned ms) {
        g_fcClockSkew += ms;
        FcSrvTestTick();
    }
    // Moves the clock past the retry wait whenever no server is current.
    bool WaitCompleteReconnecting(unsigned requestId) {
        unsigned lastAdvance = 0;
        return FcWaitUntil([&] {
            if (NoServerCurrent() && GetTickCount() - lastAdvance > 300) {
                lastAdvance = GetTickCount();
                Advance(10001);
            }
            return FileCliGetState(requestId) == FILECLI_STATE_COMPLETE;
        });
    }
    bool ServerCurrent(const standin::FileServer& server) {
        TArray<FcTestServer> servers;
        FcSrvTestGetServers(&servers);
        for (const FcTestServer& srv : servers) {
            if (srv.current)
                return srv.address.addr == server.Address() && AddrGetPort(srv.address) == server.Port();
        }
        return false;
    }
    bool NoServerCurrent() {
        TArray<FcTestServer> servers;
        FcSrvTestGetServers(&servers);
        for (const FcTestServer& srv : servers) {
            if (srv.current)
                return false;
        }
        return true;
    }
};

TEST_F(FcNetLoaded, PrioritiesAndBatchesOfSixteen) {
    for (unsigned i = 0; i < 40; ++i)
        AddItem(0x10100 + i, 0x9100 + i, {}, 300 + 10 * i);
    WriteTable();
    standin::FileSrvOptions options;
    options.holdInfo = true;
    options.holdFiles = true;
    standin::FileServer& server = AddServer(1, options);
    Start();
    std::vector<uint32_t> low = Bases(0x9100, 20), high = Bases(0x9114, 20);
    unsigned lowId = FileCliRequest(low.data(), (unsigned)low.size(), 0);
    unsigned highId = FileCliRequest(high.data(), (unsigned)high.size(), 2 | FILECLI_REQUEST_NO_DEPENDENCIES);
    EXPECT_NE(lowId, highId);
    server.ReleaseInfo();
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.RequestedEntries() >= 32; }));
    Sleep(100);  // no more while 32 are pending
    std::vector<standin::FileSrvRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    std::vector<uint32_t> asked;
    for (const standin::FileSrvRequest& request : requests) {
        EXPECT_EQ(request.entries.size(), 16u);
        for (auto entry : request.entries) {
            asked.push_back(entry.first);
            EXPECT_EQ(entry.second, 0u);
        }
    }
    std::vector<uint32_t> expected;
    for (unsigned i = 0; i < 32; ++i)
        expected.push_back(i < 20 ? 0x10114 + i : 0x10100 + i - 20);
    EXPECT_EQ(asked, expected);
    server.ReleaseFiles();
    ASSERT_TRUE(WaitComplete(lowId));
    ASSERT_TRUE(WaitComplete(highId));
    ExpectWritten(Bases(0x9100, 40));
    std::vector<uint32_t> sent = server.FilesSent();
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(std::vector<uint32_t>(sent.begin(), sent.begin() + 20), std::vector<uint32_t>(expected.begin(), expected.begin() + 20));
    for (const standin::FileSrvRequest& request : server.Requests())
        EXPECT_LE(request.entries.size(), 16u);
}

TEST_F(FcNetLoaded, RequestsWithNothingToFetchCompleteAtOnce) {
    AddItem(0x10201, 0x9201, {}, 100);
    WriteTable();
    WriteStream(0x10201, 0, m_items[0].data);
    Link(0x9201, 0x10201);
    standin::FileServer& server = AddServer(1);
    Start();
    unsigned none = FileCliRequest(&m_items[0].baseId, 0, 0);
    EXPECT_EQ(FileCliGetState(none), FILECLI_STATE_COMPLETE);
    unsigned present = FileCliRequest(&m_items[0].baseId, 1, 0);
    EXPECT_EQ(present, none + 1);
    ASSERT_TRUE(WaitComplete(present));
    PropSet(PROP_SLOT_FILECLI, (void*)~uintptr_t(0));  // a counter at -1 restarts at 1
    EXPECT_EQ(FileCliRequest(&m_items[0].baseId, 0, 0), 1u);
    EXPECT_TRUE(server.FilesSent().empty());
    FileCliProgress progress;
    FileCliGetProgress(&progress);
    EXPECT_EQ(progress.totalFileCount, 0u);
}

TEST_F(FcNetLoaded, CorruptFilesAreAskedForAgainWithoutTheOlderVersion) {
    Bytes old = FcContent(8000, 5);
    AddItem(0x10302, 0x9301, {}, 0);
    m_items[0].data = old;
    for (unsigned i = 0; i < 500; ++i)
        m_items[0].data[100 + i] ^= 0x21;
    AddItem(0x10303, 0x9303, {}, 3000);
    WriteTable();
    WriteStream(0x10301, 0, old);
    Link(0x9301, 0x10301);
    standin::FileSrvOptions options;
    options.corruptSends = {{0x10302, 1}, {0x10303, 2}};
    auto [pair6112, pair80] = AddServerPair(1, options);
    standin::FileServer& server = *pair6112;
    server.Serve(0x10301, old);
    CLogCapture log;
    Start();
    unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(WaitComplete(id));
    ExpectWritten({0x9301});
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const standin::FileSrvRequest& request : server.Requests())
        entries.insert(entries.end(), request.entries.begin(), request.entries.end());
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x10302, 0x10301 | FC_SAVED_BIT}, {0x10302, 0}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(log.Count(L"file 0x10302 failed its check"), 1u);
    EXPECT_TRUE(ServerCurrent(server));

    // A second failure of one file also drops the server; the file comes
    // once the client is back.
    id = FileCliRequest(&m_items[1].baseId, 1, 0);
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file 0x10303 failed its check") == 2 && NoServerCurrent(); }));
    ASSERT_TRUE(WaitCompleteReconnecting(id));
    ExpectWritten({0x9303});
    // Dropped, the server counts as failed and is tried on the other port.
    EXPECT_EQ(server.Connections(), 1u);
    EXPECT_EQ(pair80->FilesSent(), std::vector<uint32_t>{0x10303});
    EXPECT_TRUE(ServerCurrent(*pair80));
}

TEST_F(FcNetLoaded, ProgramFileByTheIdTheServerNames) {
    AddItem(0x10E01, 0x9E01, {}, 100);
    WriteTable();
    standin::FileSrvOptions options;
    options.programFileId = 0x17001;
    standin::FileServer& server = AddServer(1, options);
    Bytes program = FcContent(30000, 0x17001);
    server.Serve(0x17001, program);
    Start();
    unsigned programId = 0;
    ASSERT_TRUE(FcWaitUntil([&] { return FileCliGetProgramId(&programId) == FILECLI_STATE_COMPLETE; }));
    EXPECT_EQ(programId, 0x17001u);
    unsigned id = FileCliRequestProgram();
    ASSERT_TRUE(WaitComplete(id));
    EXPECT_EQ(FcReadStream(m_archive, FILECLI_BASE_PROGRAM), program);
    EXPECT_EQ(Range(FILECLI_BASE_PROGRAM), std::make_pair(FILECLI_BASE_PROGRAM, 0x17001u));
    FileCliProgress progress;
    EXPECT_EQ(FileCliGetProgress(&progress), FILECLI_STATE_COMPLETE);
    EXPECT_EQ(progress.totalFileCount, 1u);
    EXPECT_EQ(progress.downloadIndex, 1u);
    EXPECT_EQ(progress.bloatIndex, 1u);
    EXPECT_EQ(progress.waiting, 0u);
}

TEST_F(FcNetLoaded, CancelSendsCancelAllAndReleasesWhatIsPending) {
    for (unsigned i = 0; i < 20; ++i)
        AddItem(0x10400 + i, 0x9400 + i, {}, 2000);
    WriteTable();
    standin::FileSrvOptions options;
    options.holdFiles = true;
    standin::FileServer& server = AddServer(1, options);
    Start();
    std::vector<uint32_t> bases = Bases(0x9400, 20);
    unsigned id = FileCliRequest(bases.data(), 20, 1);
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.RequestedEntries() == 20; }));
    FileCliCancel(id);
    EXPECT_EQ(FileCliGetState(id), FILECLI_STATE_COMPLETE);
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.CancelAlls() == 1; }));
    server.ReleaseFiles();
    Sleep(200);
    EXPECT_TRUE(server.FilesSent().empty());
    EXPECT_EQ(server.RequestedEntries(), 20u);
    // Released files are asked for anew by a later request.
    unsigned again = FileCliRequest(bases.data() + 18, 2, 1);
    ASSERT_TRUE(WaitComplete(again));
    ExpectWritten({0x9412, 0x9413});
    EXPECT_FALSE(Exists(0x9400));
    EXPECT_TRUE(ServerCurrent(server));
}

// The server answers a cancel by naming the file it is still sending whole:
// that file stays pending and arrives as an answer to a request, while the
// files asked for after it are released and asked for anew when wanted.
TEST_F(FcNetLoaded, ACancelReplyNamingTheFileInProgressKeepsIt) {
    AddItem(0x10500, 0x9500, {}, 200000);
    for (unsigned i = 1; i < 6; ++i)
        AddItem(0x10500 + i, 0x9500 + i, {}, 2000);
    WriteTable();
    standin::FileSrvOptions options;
    options.compress = false;  // halfway is then well into the file
    options.pauseSends[0x10500] = 1;
    standin::FileServer& server = AddServer(1, options);
    Start();
    std::vector<uint32_t> bases = Bases(0x9500, 6);
    unsigned id = FileCliRequest(bases.data(), 6, 1);
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.FilesSent() == std::vector<uint32_t>{0x10500}; }));
    FileCliCancel(id);
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.CancelAlls() == 1; }));
    Sleep(200);  // the reply on its way back
    server.ReleasePaused();
    ASSERT_TRUE(FcWaitUntil([&] { return Exists(0x9500); }));
    ExpectWritten({0x9500});
    // No protocol error: the file was still expected; nothing else was sent.
    EXPECT_TRUE(ServerCurrent(server));
    EXPECT_FALSE(server.SawBadRecord());
    EXPECT_EQ(server.FilesSent(), std::vector<uint32_t>{0x10500});
    // The released files are asked for again by the next request.
    const unsigned requestsBefore = server.RequestedEntries();
    unsigned again = FileCliRequest(bases.data(), 6, 1);
    ASSERT_TRUE(WaitComplete(again));
    EXPECT_EQ(server.RequestedEntries(), requestsBefore + 5);
    ExpectWritten(bases);
}

// Once the table is loaded (at the first request), versions it no longer
// names become saved forms, the sources of deltas for the files that
// replace them.
TEST_F(FcNetLoaded, StaleVersionsAreKeptAsDeltaSources) {
    Bytes old = FcContent(20000, 77);
    AddItem(0x10D02, 0x9D01, {}, 0);
    m_items[0].data = old;
    m_items[0].data[5000] ^= 1;
    AddItem(0x10D22, 0x9D21, {}, 100);  // not requested
    AddItem(0x10D11, 0x1D01, {}, 100);  // ids below 8192 are not touched
    WriteTable();
    for (auto [fileId, baseId] : {std::pair{0x10D01u, 0x9D01u}, {0x10D21u, 0x9D21u}, {0x10D10u, 0x1D01u}}) {
        WriteStream(fileId, 0, old);
        Link(baseId, fileId);
    }
    standin::FileServer& server = AddServer(1);
    server.Serve(0x10D01, old);
    Start();
    unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(WaitComplete(id));
    ExpectWritten({0x9D01});
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].entries,
              (std::vector<std::pair<uint32_t, uint32_t>>{{0x10D02, 0x10D01 | FC_SAVED_BIT}}));
    EXPECT_FALSE(Exists(0x9D21));
    EXPECT_EQ(Range(0x9D21 | FC_SAVED_BIT), std::make_pair(0x9D21u | FC_SAVED_BIT, 0x10D21u | FC_SAVED_BIT));
    EXPECT_EQ(Range(0x1D01), std::make_pair(0x1D01u, 0x10D10u));
}

TEST_F(FcNetLoaded, RecordSizesUpTo32772AndNoMore) {
    AddItem(0x10501, 0x9501, {}, 70000);
    WriteTable();
    struct Case {
        unsigned payload;
        bool accepted;
    };
    for (Case c : {Case{1456, true}, Case{1457, true}, Case{32768, true}, Case{32769, false}}) {
        SCOPED_TRACE(c.payload + 4);
        CLogCapture log;
        standin::FileSrvOptions options;
        options.dataPayload = c.payload;
        options.compress = false;
        standin::FileServer& server = AddServer(1, options);
        Start();
        unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
        if (c.accepted) {
            ASSERT_TRUE(WaitComplete(id));
            ExpectWritten({0x9501});
            EXPECT_TRUE(ServerCurrent(server));
        } else {
            ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"dropped") == 1; }));
            EXPECT_TRUE(NoServerCurrent());
            EXPECT_FALSE(Exists(0x9501));
        }
        Stop();
        m_hosts.clear();
        // The next case fetches the file anew.
        FileDelete(m_archive, 0x9501);
        FileDelete(m_archive, 0x10501);
    }
}

}  // namespace

namespace {

TEST_F(FcNetLoaded, StalledAndDroppedTransfersResumeOnReconnect) {
    AddItem(0x10601, 0x9601, {}, 60000);
    AddItem(0x10602, 0x9602, {}, 60000);
    WriteTable();
    standin::FileSrvOptions stalls, drops;
    stalls.compress = drops.compress = false;
    stalls.stallSends = {{0x10601, 1}};
    drops.dropSends = {{0x10602, 1}};
    auto [on6112, on80] = AddServerPair(1, stalls, drops);
    CLogCapture log;
    Start();
    unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(on6112->WaitFor(FC_WAIT_MS, [&] { return on6112->FilesSent().size() == 1; }));
    Sleep(200);
    EXPECT_TRUE(ServerCurrent(*on6112));
    Advance(29000);  // silent for less than 30 s with a file pending: kept
    EXPECT_TRUE(ServerCurrent(*on6112));
    Advance(1100);
    EXPECT_TRUE(NoServerCurrent());
    ASSERT_TRUE(WaitCompleteReconnecting(id));
    ExpectWritten({0x9601});
    EXPECT_TRUE(ServerCurrent(*on80));
    // The port that worked becomes the setting, saved 17 ticks later.
    EXPECT_EQ(FileCliGetPort(), 80u);
    for (unsigned tick = 0; tick < 17; ++tick)
        FcSrvTestTick();
    HProfile profile = ProfileCreate();
    unsigned error;
    HFile settings = FileOpen(m_archive, 1, 0, FILE_OPEN_READ, &error);
    ASSERT_TRUE(settings);
    ProfileLoadFile(profile, settings);  // takes the file over
    EXPECT_EQ(ProfileGetUnsigned(profile, L"File", L"ClientPort", 0), 80u);
    HandleClose(HandleToRec(profile));

    // The server on port 80 closes the connection halfway through the next;
    // a server that went away by itself is tried again on the same port.
    id = FileCliRequest(&m_items[1].baseId, 1, 0);
    ASSERT_TRUE(WaitCompleteReconnecting(id));
    ExpectWritten({0x9602});
    EXPECT_EQ(on80->FilesSent(), (std::vector<uint32_t>{0x10601, 0x10602, 0x10602}));
    EXPECT_EQ(on6112->FilesSent(), std::vector<uint32_t>{0x10601});
}

TEST_F(FcNetLoaded, FastestServerBecomesCurrentAndTheOthersAreClosed) {
    AddItem(0x10B01, 0x9B01, {}, 200000);
    WriteTable();
    standin::FileSrvOptions slow, fast;
    slow.infoDelayMs = 400;
    fast.compress = false;
    standin::FileServer& slowServer = AddServer(1, slow);  // group 0
    standin::FileServer& fastServer = AddServer(2, fast);  // group 1
    Start();
    ASSERT_TRUE(FcWaitUntil([&] { return ServerCurrent(fastServer); }));
    // The slow one answers too late to matter: it is closed once it has, and
    // the fast one stays current.
    TArray<FcTestServer> servers;
    EXPECT_TRUE(FcWaitUntil([&] {
        FcSrvTestGetServers(&servers);
        for (const FcTestServer& srv : servers)
            if (srv.connected != srv.current)
                return false;
        return true;
    }));
    EXPECT_TRUE(ServerCurrent(fastServer));
    ASSERT_EQ(servers.Count(), 2u);
    EXPECT_EQ(slowServer.Connections(), 1u);

    // Quick turns on a long file double the window once, to its most.
    unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(WaitComplete(id));
    ExpectWritten({0x9B01});
    EXPECT_EQ(fastServer.Windows(), std::vector<uint32_t>{0x8000});
    FileCliSetMode(FILECLI_MODE_WINDOW);
    FileCliSetMode(0);
    ASSERT_TRUE(fastServer.WaitFor(FC_WAIT_MS, [&] { return fastServer.Windows().size() == 3; }));
    EXPECT_EQ(fastServer.Windows(), (std::vector<uint32_t>{0x8000, 512, 0x8000}));
}

TEST_F(FcNetLoaded, IdleServerGetsKeepalivesAndGoesAfterSixMinutes) {
    AddItem(0x10701, 0x9701, {}, 100);
    WriteTable();
    standin::FileServer& server = AddServer(1);
    Start();
    ASSERT_TRUE(FcWaitUntil([&] { return ServerCurrent(server); }));
    Advance(299000);  // the real time that passes too stays below a second
    EXPECT_EQ(server.Keepalives(), 0u);
    Advance(1000);
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.Keepalives() == 1; }));
    EXPECT_TRUE(ServerCurrent(server));
    Advance(60000);  // 360000 ms since the last receive, no file pending
    EXPECT_TRUE(NoServerCurrent());
}

// Records no server may send: each drops the server and is logged; nothing
// it announced is written or allocated.
TEST_F(FcNetLoaded, HostileRecordsDropTheServer) {
    AddItem(0x10801, 0x9801, {}, 100);
    WriteTable();
    auto record = [](uint8_t sequence, uint8_t type, std::vector<uint32_t> words, unsigned size = 0) {
        Bytes bytes = {sequence, type, 0, 0};
        for (uint32_t word : words) {
            bytes.resize(bytes.size() + 4);
            LePut32(bytes.data() + bytes.size() - 4, word);
        }
        LePut16(bytes.data() + 2, (uint16_t)(size ? size : bytes.size()));
        return bytes;
    };
    struct Case {
        const char* what;
        std::function<Bytes(uint8_t seq)> bytes;
        const wchar_t* why;
    };
    const Case cases[] = {
        {"a sequence two ahead", [&](uint8_t s) { return record((uint8_t)(s + 2), 9, {}); }, L"sequence"},
        {"a type without handler", [&](uint8_t s) { return record(s, 4, {0}); }, L"handler"},
        {"a size below 4", [&](uint8_t s) { return record(s, 9, {}, 3); }, L"size"},
        {"a size of 32773", [&](uint8_t s) { return record(s, 6, {}, 32773); }, L"size"},
        {"a short server info", [&](uint8_t s) { return record(s, 2, {0, 0, 0}); }, L"short"},
        // Ids with the high bit are the archive's saved forms.
        {"a saved form as the program file",
         [&](uint8_t s) { return record(s, 2, {0, DEP_FILE, 0x80010801, 0, 0, 0, 0}); }, L"saved form"},
        {"a saved form replacing the program file",
         [&](uint8_t s) { return record(s, 2, {0, DEP_FILE, 0x10801, 0, 0, 0, 0xFFFFFFFF}); }, L"saved form"},
        {"a saved form as the dependency table",
         [&](uint8_t s) { return record(s, 2, {0, 0x80000001, 0x10801, 0, 0, 0, 0}); }, L"saved form"},
        {"data without a file", [&](uint8_t s) { return record(s, 6, {1}); }, L"without a file"},
        {"a file past the size limit", [&](uint8_t s) { return record(s, 5, {0x10801, 0x3F00001, 10, 0}); },
         L"out of range"},
        {"a compressed size above the file's", [&](uint8_t s) { return record(s, 5, {0x10801, 10, 11, 0}); },
         L"compressed size"},
        {"data past the file", [&](uint8_t s) {
             Bytes b = record(s, 5, {0x10801, 8, 4, 0});
             Bytes d = record(s, 6, {1, 2});
             b.insert(b.end(), d.begin(), d.end());
             return b;
         }, L"past"},
        {"a file header during a file", [&](uint8_t s) {
             Bytes b = record(s, 5, {0x10801, 8, 8, 0});
             Bytes d = record(s, 5, {0x10801, 8, 8, 0});
             b.insert(b.end(), d.begin(), d.end());
             return b;
         }, L"during"},
        {"a file nobody asked for", [&](uint8_t s) {
             Bytes b = record(s, 5, {0x10899, 4, 4, 0});
             Bytes d = record(s, 6, {7});
             b.insert(b.end(), d.begin(), d.end());
             return b;
         }, L"nobody waits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        standin::FileServer& server = AddServer(1);
        Start();
        ASSERT_TRUE(FcWaitUntil([&] { return ServerCurrent(server); }));
        server.SendRaw(c.bytes(server.Sequence()));
        ASSERT_TRUE(FcWaitUntil([&] { return NoServerCurrent(); }));
        EXPECT_EQ(log.Count(L"dropped"), 1u);
        EXPECT_EQ(log.Count(c.why), 1u);
        Stop();
        m_hosts.clear();
    }
}

TEST_F(FcNetLoaded, SizesPastTheConfiguredLimitAreRefused) {
    AddItem(0x10901, 0x9901, {}, 5000);
    WriteTable();
    standin::FileSrvOptions options;
    options.compress = false;
    standin::FileServer& server = AddServer(1, options);
    FileCliSetMaxFileBytes(4999);
    CLogCapture log;
    Start();
    FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"file size out of range") == 1; }));
    EXPECT_TRUE(NoServerCurrent());
    EXPECT_FALSE(Exists(0x9901));
    EXPECT_EQ(server.FilesSent().size(), 1u);
}

TEST_F(FcNet, BadDependencyTableIsAskedForAgain) {
    AddItem(0x10A01, 0x9A01, {}, 100);
    standin::FileServer& server = AddServer(1);
    Bytes table = FcTableBytes(m_items);
    table[0] = 1;  // error 2: the leading word is not 0
    server.Serve(DEP_FILE, table);
    CLogCapture log;
    Start();
    FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(FcWaitUntil([&] { return log.Count(L"corrupt (2)") >= 2; }));
    ASSERT_TRUE(server.WaitFor(FC_WAIT_MS, [&] { return server.FilesSent().size() >= 2; }));
    EXPECT_EQ(server.FilesSent()[1], DEP_FILE);
    // Each bad copy is written, then deleted when it fails to parse, while the
    // next is asked for: the table never stays.
    EXPECT_TRUE(FcWaitUntil([&] { return !Exists(FILECLI_BASE_DEPENDENCY_TABLE); }));
    EXPECT_FALSE(Exists(0x9A01));
}

}  // namespace

// A deployment that names its own servers in the settings: those names are
// looked up, and none of the built ones.
TEST_F(FcNetLoaded, ServersNamedInTheSettingsReplaceTheBuiltNames) {
    AddItem(0x10E01, 0x9E01, {}, 700);
    WriteTable();
    HProfile profile = ProfileCreate();
    ProfileSetString(profile, L"File", L"Host", L"files.test");
    unsigned error;
    HFile settings = FileOpen(m_archive, 1, 0, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(ProfileSaveFile(profile, settings));
    HandleClose(HandleToRec(settings));
    HandleClose(HandleToRec(profile));
    standin::FileServer& named = AddServer(1, {}, "127.0.0.1", false);
    m_resolver.Set(L"files.test", {FcAddress(named)});
    standin::FileServer& built = AddServer(1);  // would answer for "File1..."
    Start();
    const unsigned id = FileCliRequest(&m_items[0].baseId, 1, 0);
    ASSERT_TRUE(WaitComplete(id));
    ExpectWritten({0x9E01});
    EXPECT_TRUE(ServerCurrent(named));
    EXPECT_EQ(built.Connections(), 0u);
    EXPECT_EQ(m_resolver.Lookups(), 1u);
}
