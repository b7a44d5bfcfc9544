// The file client started on a live interactive context, as the game starts
// it: completed requests post their markers and events there, and files that
// must be expanded on that context are expanded by its steps.
#include <set>

#include "net/filecli/tests/fclive.h"
#include "net/filecli/tests/fctest.h"

namespace {

const uint32_t DEP_FILE = 0x20001;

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

using FcLive = FileCliTest;

// Every request posts the marker of its id to its context when it completes
// (one with nothing to fetch within its call), and a completion event after
// the marker when it asks for one: a playback of the recording waits at each
// marker until the file client reaches it again.
TEST_F(FcLive, CompletionMarkersEventsAndExpansionOnTheClientContext) {
    FileCliSetBloatProcs(&s_clientBloat);
    Bytes plain = FcContent(3000, 1), client = FcContent(5000, 2);
    client[0] = 'C';
    std::vector<FcItem> items = {{0x10C01, 0x9C01, {}, plain}, {0x10C02, 0x9C02, {}, client}};
    standin::FileSrvOptions options;
    options.depFileId = DEP_FILE;
    standin::FileServer server("127.0.0.1", options);
    FcServe(&server, DEP_FILE, items);
    Answer(1, {&server});

    const std::wstring record = FcTempPath(L"live.rec");
    unsigned ids[3] = {};
    CFcLiveRun live;
    const bool ran = live.Run(
        [&] {
            FileCliStart(m_archive, 0);
            ids[0] = FileCliRequest(&items[0].baseId, 1, FILECLI_REQUEST_POST_EVENT);
            ids[1] = FileCliRequest(&items[1].baseId, 1, 2 | FILECLI_REQUEST_POST_EVENT);
            ids[2] = FileCliRequest(&items[0].baseId, 0, 0);  // nothing to fetch, no event
        },
        [&] { return live.m_completed.size() == 2; }, record.c_str());
    m_started = true;  // stopped by the fixture, now that the client context has closed
    ASSERT_TRUE(ran);

    EXPECT_EQ(std::set<uint32_t>(live.m_completed.begin(), live.m_completed.end()),
              (std::set<uint32_t>{ids[0], ids[1]}));
    EXPECT_EQ(server.FilesSent(), (std::vector<uint32_t>{DEP_FILE, 0x10C02, 0x10C01}));
    EXPECT_EQ(FcReadStream(m_archive, 0x9C01), plain);
    client.push_back('!');
    EXPECT_EQ(FcReadStream(m_archive, 0x9C02), client);
    for (unsigned id : ids)
        EXPECT_EQ(FileCliGetState(id), FILECLI_STATE_COMPLETE);

    // The markers in completion order, the empty request's first; each event
    // after its marker.
    std::vector<uint32_t> markers, posted;
    for (const auto& [id, payload] : FcRecordedEvents(record)) {
        if (id == EVENT_MARKER && payload.size() == 4) {
            markers.push_back(LeGet32(payload.data()));
        } else if (id == EVENT_POSTED && payload.size() == sizeof(EventPostedData) + 4) {
            const uint32_t sequence = LeGet32(payload.data() + sizeof(EventPostedData));
            EXPECT_NE(std::find(markers.begin(), markers.end(), sequence), markers.end()) << sequence;
            posted.push_back(sequence);
        }
    }
    OsDeleteFile(record.c_str());
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0], ids[2]);
    EXPECT_EQ(std::vector<uint32_t>(markers.begin() + 1, markers.end()), live.m_completed);
    EXPECT_EQ(posted, live.m_completed);
}

}  // namespace
