// The whole file client against stand-in file servers on loopback sockets:
// requests by base id, dependencies first, batches, the check of each
// arrival, corrupt files asked for again, cancel, and servers that stall,
// drop or send what they should not.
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
                                   const char ip[] = "127.0.0.1") {
        options.depFileId = DEP_FILE;
        m_servers.push_back(std::make_unique<standin::FileServer>(ip, options));
        standin::FileServer& server = *m_servers.back();
        server.Serve(DEP_FILE, FcTableBytes(m_items));
        for (const FcItem& item : m_items)
            server.Serve(item.fileId, item.data);
        m_hosts[hostNumber].push_back(&server);
        Answer(hostNumber, m_hosts[hostNumber]);
        return server;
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
