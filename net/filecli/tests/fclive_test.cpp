// The file client started on a live interactive context, as the game starts
// it: completed requests post their events there, and files that must be
// expanded on that context are expanded by its steps.
#include <set>

#include "engine/event/evtint.h"
#include "net/filecli/tests/fctest.h"

namespace {

const uint32_t DEP_FILE = 0x20001;
const unsigned LIVE_LIMIT_MS = 20000;

struct LiveState {
    HArchive archive;
    uint32_t bases[2];
    unsigned ids[3];
    std::vector<uint32_t> completed;  // sequences, in the order their events came
    unsigned started;
    bool timedOut;
};
LiveState s_live;

// 'C' files are expanded on the client context only, by appending a '!'.
unsigned ClientClassify(unsigned bytes, const void* data) {
    return bytes && *(const char*)data == 'C' ? FILECLI_BLOAT_CLIENT : 0;
}
void ClientExpand(unsigned, unsigned bytes, const void* data, bool*, TArray<uint8_t>* newData, void**) {
    if (!bytes || *(const char*)data != 'C')
        return;
    newData->Append((const uint8_t*)data, bytes);
    newData->Add('!');
}
const FileCliBloatProcs s_clientBloat = {ClientClassify, ClientExpand};

void OnPosted(const EventHdr*, const void* data) {
    const EventPostedData* posted = (const EventPostedData*)data;
    if (posted->code || posted->bytes != 4)
        return;
    s_live.completed.push_back(LeGet32((const uint8_t*)(posted + 1)));
    if (s_live.completed.size() == 3)
        EventQuit();
}

void OnTick(const EventHdr*, const void*) {
    FileCliArchiveStep();
    if (GetTickCount() - s_live.started > LIVE_LIMIT_MS && !s_live.timedOut) {
        s_live.timedOut = true;
        EventQuit();
    }
}

void OnStart(const EventHdr*, const void*) {
    EventSetRate(200);
    EventRegisterHandler(EVENT_POSTED, OnPosted, 0);
    EventRegisterHandler(EVENT_TICK, OnTick, 0);
    FileCliStart(s_live.archive, 0);
    s_live.ids[0] = FileCliRequest(&s_live.bases[0], 1, FILECLI_REQUEST_POST_EVENT);
    s_live.ids[1] = FileCliRequest(&s_live.bases[1], 1, 2 | FILECLI_REQUEST_POST_EVENT);
    // Nothing to fetch: complete before its id is returned.
    s_live.ids[2] = FileCliRequest(s_live.bases, 0, FILECLI_REQUEST_POST_EVENT);
}

DWORD WINAPI RunProc(void*) {
    ExeRun();
    return 0;
}

using FcLive = FileCliTest;

TEST_F(FcLive, CompletionEventsAndExpansionOnTheClientContext) {
    EventTestReset();
    FileCliSetBloatProcs(&s_clientBloat);
    Bytes plain = FcContent(3000, 1), client = FcContent(5000, 2);
    client[0] = 'C';
    std::vector<FcItem> items = {{0x10C01, 0x9C01, {}, plain}, {0x10C02, 0x9C02, {}, client}};
    standin::FileSrvOptions options;
    options.depFileId = DEP_FILE;
    standin::FileServer server("127.0.0.1", options);
    server.Serve(DEP_FILE, FcTableBytes(items));
    for (const FcItem& item : items)
        server.Serve(item.fileId, item.data);
    Answer(1, {&server});

    s_live = {m_archive, {0x9C01, 0x9C02}, {}, {}, GetTickCount(), false};
    ASSERT_NE(EventContextCreate(OnStart, 0, nullptr), nullptr);
    HANDLE run = CreateThread(nullptr, 0, RunProc, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(run, 60000), WAIT_OBJECT_0);
    CloseHandle(run);
    m_started = true;  // stopped by the fixture, now that the client context has closed
    EventTestReset();

    EXPECT_FALSE(s_live.timedOut);
    // The empty request first (within its call); the files by priority.
    ASSERT_EQ(s_live.completed.size(), 3u);
    EXPECT_EQ(s_live.completed[0], s_live.ids[2]);
    EXPECT_EQ(std::set<uint32_t>(s_live.completed.begin(), s_live.completed.end()),
              std::set<uint32_t>(s_live.ids, s_live.ids + 3));
    EXPECT_EQ(server.FilesSent(), (std::vector<uint32_t>{DEP_FILE, 0x10C02, 0x10C01}));
    EXPECT_EQ(FcReadStream(m_archive, 0x9C01), plain);
    client.push_back('!');
    EXPECT_EQ(FcReadStream(m_archive, 0x9C02), client);
    for (unsigned id : s_live.ids)
        EXPECT_EQ(FileCliGetState(id), FILECLI_STATE_COMPLETE);
}

}  // namespace
