// What the store's tests share: an event context whose clock the test moves,
// a frame that keeps the store's broadcasts, fake senders of the blobs, a
// test archive for the local file, and a reader of the log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// windows.h declares a FrameRect of its own; the frame system's is meant here.
#define FrameRect WinFrameRect
#include <windows.h>

#include "base/os/win32/osfile.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#undef FrameRect

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/evtint.h"
#include "engine/event/evttest.h"
#include "qm/param/param.h"
#include "qm/pref/prefint.h"

using Bytes = std::vector<uint8_t>;

struct SeenPref {
    unsigned msgId;
    unsigned pref;
    uintptr_t datum;
    bool operator==(const SeenPref&) const = default;
};

inline std::vector<SeenPref> g_prefSeen;
inline std::vector<Bytes> g_accountSent;
inline std::vector<Bytes> g_characterSent;
inline unsigned g_territory = 7;

inline int PrefListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= PREF_MSG_ENUM_CHANGED && hdr->msgId <= PREF_MSG_WINDOW_CHANGED) {
        const PrefMsg* msg = (const PrefMsg*)p1;
        g_prefSeen.push_back({hdr->msgId, msg->pref, msg->datum});
    }
    return FrameDefProc(hdr, p1, p2);
}

inline const PrefNetHooks g_fakeHooks = {
    [](unsigned bytes, const void* data) { g_accountSent.emplace_back((const uint8_t*)data, (const uint8_t*)data + bytes); },
    [](unsigned bytes, const void* data) {
        g_characterSent.emplace_back((const uint8_t*)data, (const uint8_t*)data + bytes);
    },
    [] { return g_territory; },
};

// One archive for the whole program: the file layer's default archive cannot
// be unset, so it stays open until every test has run.
class PrefArchiveEnvironment : public testing::Environment {
public:
    void SetUp() override {
        W9xInstall();
        wchar_t temp[MAX_PATH];
        OsGetTempPath(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"qm-pref-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount()) + L".dat";
        unsigned error = 0;
        m_archive = FileArchiveOpen(m_path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(m_archive);
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        HandleClose(HandleToRec(m_archive));
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000 && !OsDeleteFile(m_path.c_str());)
            Sleep(1);
    }

private:
    std::wstring m_path;
    HArchive m_archive = nullptr;
};

inline testing::Environment* const g_prefArchive = testing::AddGlobalTestEnvironment(new PrefArchiveEnvironment);

const unsigned PREF_LOCAL_FILE_ID = 3;

inline Bytes PrefTestReadLocalFile() {
    unsigned error = 0;
    HFile file = FileOpenId(PREF_LOCAL_FILE_ID, FILE_OPEN_READ, &error);
    if (!file)
        return {};
    unsigned bytes = 0;
    const uint8_t* data = (const uint8_t*)FileRead(file, &bytes);
    Bytes copy(data, data + bytes);
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return copy;
}

inline void PrefTestWriteLocalFile(const Bytes& bytes) {
    unsigned error = 0;
    HFile file = FileOpenId(PREF_LOCAL_FILE_ID, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    static const uint8_t s_none = 0;
    EXPECT_TRUE(FileWrite(file, bytes.empty() ? &s_none : bytes.data(), (unsigned)bytes.size()));
    HandleClose(HandleToRec(file));
}

// UTF-16 file text behind its byte-order mark.
inline Bytes PrefTestFileText(const std::wstring& text) {
    Bytes bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back((uint8_t)c);
        bytes.push_back((uint8_t)(c >> 8));
    }
    return bytes;
}

class PrefLog {
public:
    PrefLog() : m_queue(LogQueueCreate(0)) {}
    ~PrefLog() { LogQueueDestroy(m_queue); }
    PrefLog(const PrefLog&) = delete;
    PrefLog& operator=(const PrefLog&) = delete;
    // Lines of at least the severity since the last call.
    std::vector<std::wstring> Lines(int severity = LOG_WARNING) {
        std::vector<std::wstring> out;
        int seen;
        while (const wchar_t* text = LogQueueGet(m_queue, &seen)) {
            if (seen >= severity)
                out.push_back(text);
        }
        return out;
    }

private:
    LogQueue* m_queue;
};

inline void PrefTestStart(const EventHdr*, const void*) {}

// The store started in an event context of its own; the test body runs with
// that context active and moves its clock with Advance.
class PrefTest : public testing::Test {
protected:
    void SetUp() override {
        W9xInstall();
        EventTestSetManualScheduler(true);
        EventTestReset();
        EventContextParams params = {};
        params.startHandler = PrefTestStart;
        m_context = EventContextInit(params);
        ASSERT_TRUE(m_context);
        EventContextRun(m_context, m_context->curTime);  // the start event
        PropContextSet(m_context->property);
        FrameCoreStart(1024, 768);
        m_listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, PrefListenerProc, 0);
        for (unsigned msg = PREF_MSG_ENUM_CHANGED; msg <= PREF_MSG_WINDOW_CHANGED; ++msg)
            FrameRegisterBroadcast(m_listener, msg);
        g_prefSeen.clear();
        g_accountSent.clear();
        g_characterSent.clear();
        g_territory = 7;
        PrefSetNetHooks(&g_fakeHooks);
        FileDelete(nullptr, PREF_LOCAL_FILE_ID);
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 0);
        if (m_startStore)
            Start();
    }
    void TearDown() override {
        PrefShutdown();
        PrefSetNetHooks(nullptr);
        FrameCoreStop();
        PropContextSet(nullptr);
        EventContextDestroy(m_context);
        EventTestReset();
        EventTestSetManualScheduler(false);
    }
    // PrefInit, with what it broadcast forgotten.
    void Start() {
        PrefInit();
        g_prefSeen.clear();
    }
    // The context's clock moves by ms; the flush timers due by then run.
    void Advance(unsigned ms) {
        EventContextRun(m_context, m_context->curTime + ms);
        PropContextSet(m_context->property);
    }
    void SetPlayback(bool playback) {
        m_context->flags = playback ? m_context->flags | EVENT_CONTEXT_PLAYBACK : m_context->flags & ~EVENT_CONTEXT_PLAYBACK;
    }
    std::vector<SeenPref> TakeSeen() {
        std::vector<SeenPref> seen;
        seen.swap(g_prefSeen);
        return seen;
    }

    bool m_startStore = true;
    EventContext* m_context = nullptr;
    FrameId m_listener = 0;
};
