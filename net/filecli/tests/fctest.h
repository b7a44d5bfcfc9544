// The file client's tests: a started client over an archive on disk.
#pragma once

#include <gtest/gtest.h>

#include "net/filecli/tests/fchelp.h"

// A started file client over an archive of its own; host names go to the
// test's resolver and time to the test's clock.
// Public: table-driven cases set the archive up through it.
class FileCliTest : public testing::Test {
public:
    static void SetUpTestSuite() { W9xInstall(); }
    void SetUp() override {
        g_fcClockSkew = 0;
        CFcResolver::s_current = &m_resolver;
        m_hooks = {FcTestClock, CFcResolver::Resolve, CFcResolver::Cancel};
        FcTestSetHooks(&m_hooks);
        m_path = FcTempPath(L"archive.dat");
        OpenArchive();
    }
    void TearDown() override {
        if (m_started)
            Stop();
        CloseArchive();
        FcTestSetHooks(nullptr);
        CFcResolver::s_current = nullptr;
        FileCliSetBloatProcs(nullptr);
        FileCliSetMaxFileBytes(FILECLI_MAX_FILE_BYTES);
        OsDeleteFile(m_path.c_str());
    }

    void OpenArchive() {
        unsigned error;
        m_archive = FileArchiveOpen(m_path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(m_archive) << error;
    }
    void CloseArchive() {
        if (m_archive)
            HandleClose(HandleToRec(m_archive));
        m_archive = nullptr;
        EXPECT_TRUE(FcWaitArchiveClosed());
    }
    void Start() {
        FileCliStart(m_archive, 0);
        m_started = true;
    }
    void Stop() {
        FileCliStop();
        m_started = false;
    }

    // The servers answer for their host names, group by group as the client maps them.
    void Answer(unsigned number, const std::vector<const standin::FileServer*>& servers) {
        std::vector<NetAddress> addrs;
        for (const standin::FileServer* server : servers)
            addrs.push_back(FcAddress(*server));
        m_resolver.Set(FcHostName(number), addrs);
    }

    void WriteStream(unsigned fileId, unsigned stream, const Bytes& data) {
        ArchiveMgr* mgr = (ArchiveMgr*)FileGetImpl(HandleToRec(m_archive));
        bool opened = false;
        ASSERT_TRUE(ArchiveMgrWrite(mgr, fileId, stream, data.data(), (unsigned)data.size(), 0, &opened));
        ArchiveMgrCloseFile(mgr, fileId, stream, &opened);
    }
    void Link(unsigned newId, unsigned existingId) {
        ASSERT_TRUE(ArchiveMgrLinkFile((ArchiveMgr*)FileGetImpl(HandleToRec(m_archive)), newId, existingId));
    }
    bool Exists(unsigned fileId, unsigned stream = 0) { return FileExists(m_archive, fileId, stream); }
    // The bytes the archive stores for a stream of the file, its size
    // trailer counted twice; 0 when absent.
    unsigned StoredSize(unsigned fileId, unsigned stream = 0) {
        TArray<ArchiveFileRecord> records;
        ArchiveMgrEnumFiles((ArchiveMgr*)FileGetImpl(HandleToRec(m_archive)), &records);
        for (const ArchiveFileRecord& r : records) {
            if (r.lowestId <= fileId && fileId <= r.highestId && r.stream == stream)
                return r.size;
        }
        return 0;
    }
    std::pair<unsigned, unsigned> Range(unsigned fileId) {
        unsigned lowest = 0, highest = 0;
        FileGetLinkedIdRange(m_archive, fileId, &lowest, &highest);
        return {lowest, highest};
    }

    CFcResolver m_resolver;
    FcTestHooks m_hooks = {};
    std::wstring m_path;
    HArchive m_archive = nullptr;
    bool m_started = false;
};
