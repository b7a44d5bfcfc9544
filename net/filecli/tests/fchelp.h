// What the file client's tests and benchmark share: host names answered by
// the caller (each "FileN" name to the stand-in servers of its group), a
// clock the caller may move, and content with a dependency table.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/endian.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/tests/logcapture.h"
#include "net/filecli/fcapitest.h"
#include "net/filecli/fcint.h"
#include "net/filecli/fcsrvtest.h"
#include "tools/standin/filesrv/filesrv.h"

using Bytes = std::vector<uint8_t>;

const unsigned FC_WAIT_MS = 20000;

inline bool FcWaitUntil(const std::function<bool()>& done, unsigned ms = FC_WAIT_MS) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(2);
    }
    return true;
}

// Host names answered on a thread of the test's: each name to its addresses,
// unknown names to none. Every lookup is answered, a cancelled one with none.
class CFcResolver {
public:
    CFcResolver() : m_thread([this] { Run(); }) {}
    ~CFcResolver() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    void Set(const std::wstring& name, const std::vector<NetAddress>& addrs) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_names[name] = addrs;
    }
    // Lookups wait while held (a name that is slow to answer).
    void Hold(bool hold) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hold = hold;
        m_changed.notify_all();
    }
    unsigned Lookups() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lookups;
    }

    static void Resolve(unsigned* cancelId, FAddrLookup proc, const wchar_t name[], unsigned, uintptr_t user) {
        CFcResolver* self = s_current;
        std::lock_guard<std::mutex> lock(self->m_lock);
        *cancelId = ++self->m_lastId;
        ++self->m_lookups;
        self->m_queue.push_back({proc, name, user, false});
        self->m_changed.notify_all();
    }
    static void Cancel(FAddrLookup proc, unsigned) {
        CFcResolver* self = s_current;
        std::lock_guard<std::mutex> lock(self->m_lock);
        for (Pending& pending : self->m_queue)
            pending.cancelled = pending.cancelled || pending.proc == proc;
        self->m_changed.notify_all();
    }

    static inline CFcResolver* s_current = nullptr;

private:
    struct Pending {
        FAddrLookup proc;
        std::wstring name;
        uintptr_t user;
        bool cancelled;
    };
    void Run() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] {
                return m_stop || (!m_queue.empty() && (!m_hold || m_queue.front().cancelled));
            });
            if (m_queue.empty())
                return;
            Pending pending = m_queue.front();
            m_queue.pop_front();
            std::vector<NetAddress> addrs;
            if (!pending.cancelled && !m_stop) {
                auto it = m_names.find(pending.name);
                if (it != m_names.end())
                    addrs = it->second;
            }
            lock.unlock();
            pending.proc(pending.user, pending.name.c_str(), (unsigned)addrs.size(), addrs.data());
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    std::map<std::wstring, std::vector<NetAddress>> m_names;
    bool m_stop = false;
    bool m_hold = false;
    unsigned m_lastId = 0;
    unsigned m_lookups = 0;
    std::thread m_thread;
};

// The clock of the file client: the system's plus what the test added.
inline std::atomic<unsigned> g_fcClockSkew{0};
inline unsigned FcTestClock() {
    return GetTickCount() + g_fcClockSkew;
}

inline NetAddress FcAddress(const standin::FileServer& server) {
    NetAddress addr = {};
    addr.family = NET_ADDRESS_FAMILY_INET;
    addr.addr = server.Address();
    AddrSetPort(&addr, server.Port());
    return addr;
}

// "File1" .. "File12" as the client builds them.
inline std::wstring FcHostName(unsigned number) {
    return L"File" + std::to_wstring(number) + L".net.quillmoor.com";
}

inline std::wstring FcTempPath(const wchar_t name[]) {
    static unsigned s_serial;
    wchar_t temp[MAX_PATH];
    OsGetTempPath(MAX_PATH, temp);
    return std::wstring(temp) + L"qm-filecli-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(s_serial++) + L"-" + name;
}

inline bool FcWaitArchiveClosed() {
    return FcWaitUntil([] { return ArchiveMgrTestOpenCount() == 0; }, 10000);
}

// Text that compresses, with variety by seed.
inline Bytes FcContent(unsigned bytes, unsigned seed) {
    static const char* words[] = {"quill ", "moor ", "file ", "server ", "of ", "the ", "archive\n", "dep "};
    Bytes out;
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < bytes) {
        x = x * 1103515245 + 12345;
        const char* w = words[(x >> 16) & 7];
        out.insert(out.end(), w, w + strlen(w));
        if ((x >> 24) < 8)
            out.push_back((uint8_t)(x >> 8));
    }
    out.resize(bytes);
    return out;
}

// One file of the test content.
struct FcItem {
    uint32_t fileId;
    uint32_t baseId;
    std::vector<uint32_t> deps;
    Bytes data;
};

inline Bytes FcTableBytes(const std::vector<FcItem>& items) {
    Bytes bytes(4, 0);
    auto put = [&](uint32_t v) {
        uint8_t word[4];
        LePut32(word, v);
        bytes.insert(bytes.end(), word, word + 4);
    };
    for (const FcItem& item : items) {
        put(item.fileId);
        put(item.baseId);
        for (uint32_t dep : item.deps)
            put(dep);
        put(0);
    }
    return bytes;
}

// A server's catalogue: the items and their dependency table under its file id.
inline void FcServe(standin::FileServer* server, uint32_t tableFileId, const std::vector<FcItem>& items) {
    server->Serve(tableFileId, FcTableBytes(items));
    for (const FcItem& item : items)
        server->Serve(item.fileId, item.data);
}

// The compressed form a server sends, with its check.
struct FcWire {
    Bytes bytes;
    unsigned outputBytes;
    unsigned crc;
};
inline FcWire FcCompress(uint32_t fileId, const Bytes& data, const Bytes& old = {}) {
    FcWire wire = {Bytes(data.size()), (unsigned)data.size(), standin::FileSrvFileCrc(fileId, data)};
    unsigned bytes = (unsigned)data.size();
    CmpCompress(wire.bytes.data(), &bytes, data.data(), (unsigned)data.size(), old.empty() ? nullptr : old.data(),
                (unsigned)old.size());
    wire.bytes.resize(bytes);
    return wire;
}

inline void* FcHeapCopy(const Bytes& bytes) {
    void* copy = ALLOC(bytes.size());
    memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

// Reads a stream of the archive whole; empty when missing.
inline Bytes FcReadStream(HArchive archive, unsigned fileId, unsigned stream = 0) {
    unsigned error;
    HFile file = FileOpen(archive, fileId, stream, FILE_OPEN_READ, &error);
    if (!file)
        return {};
    unsigned bytes;
    const uint8_t* data = (const uint8_t*)FileRead(file, &bytes);
    Bytes out(data, data + bytes);
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    return out;
}

