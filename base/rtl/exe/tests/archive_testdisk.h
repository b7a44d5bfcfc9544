// An in-memory disk for the archive engine's tests: queued writes, flushes and
// barriers run in order when pumped; the disk can stop (crash) after the k-th
// write or flush, or fail the k-th write. Writes since the last flush may or
// may not survive a crash, as on a real disk. Completions are reported as each
// operation ends or, as several workers may report them, each batch in reverse.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "base/rtl/exe/exearchivepriv.h"
#include "base/rtl/hash.h"

using Bytes = std::vector<uint8_t>;

enum ESurvive {
    SURVIVE_NONE,  // no write since the last flush reached the platter
    SURVIVE_ALL,
    SURVIVE_EVEN,  // every other one, as a reordering disk might
    SURVIVE_ODD,
    SURVIVE_COUNT,
};

class CTestDisk {
public:
    static const unsigned NEVER = 0xFFFFFFFFu;

    Bytes m_image;    // every write carried out so far
    Bytes m_durable;  // as of the last completed flush
    struct Write {
        uint64_t offset;
        Bytes bytes;
    };
    std::vector<Write> m_unflushed;
    std::vector<Write> m_log;  // every write carried out, in order

    unsigned m_ops = 0;             // writes and flushes carried out
    unsigned m_crashAfter = NEVER;  // ops allowed before the crash
    unsigned m_failWrite = NEVER;   // this write or flush (0-based op number) fails
    unsigned m_refuseWrite = NEVER; // this asynchronous write cannot be queued
    unsigned m_asyncWrites = 0;
    bool m_failedOnce = false;
    bool m_reverseReports = false;  // each pumped batch reports last operation first
    unsigned m_headerAfterFailure = 0;  // header writes issued once a failure was reported
    Archive* m_archive = nullptr;

    explicit CTestDisk(Bytes image = {}) : m_image(image), m_durable(image) {}

    bool Crashed() const { return m_ops >= m_crashAfter; }

    ArchiveCallbacks Callbacks(bool writable) {
        ArchiveCallbacks cb = {};
        cb.user = (uintptr_t)this;
        cb.readSync = ReadSync;
        cb.readAsync = ReadAsync;
        if (writable) {
            cb.writeSync = WriteSync;
            cb.writeAsync = WriteAsync;
            cb.flush = Flush;
            cb.barrier = Barrier;
        }
        cb.progress = Progress;
        return cb;
    }

    ArchiveOpenResult Open(bool writable, Archive** archive) {
        ArchiveOpenResult result = ArchiveOpen(m_image.size(), writable, Callbacks(writable), archive);
        m_archive = *archive;
        Pump();
        return result;
    }

    // Carries out queued operations, handing completions to the archive.
    void Pump() {
        while (!m_queue.empty()) {
            std::deque<Op> batch;
            batch.swap(m_queue);
            std::vector<Done> done;
            for (Op& op : batch) {
                if (Crashed()) {
                    done.clear();
                    break;
                }
                done.push_back({op.kind, Execute(op), op.token});
                if (!m_reverseReports)
                    Report(done.back());
            }
            if (Crashed()) {
                m_queue.clear();
                return;
            }
            if (m_reverseReports) {
                for (size_t i = done.size(); i--;)
                    Report(done[i]);
            }
        }
    }

    // What the platter holds after a crash now.
    Bytes CrashImage(ESurvive survive) const {
        Bytes image = m_durable;
        for (size_t i = 0; i < m_unflushed.size(); ++i) {
            bool keep = survive == SURVIVE_ALL || (survive == SURVIVE_EVEN && !(i & 1)) ||
                        (survive == SURVIVE_ODD && (i & 1));
            if (keep)
                Apply(&image, m_unflushed[i].offset, m_unflushed[i].bytes);
        }
        return image;
    }

    bool Read(uint64_t offset, void* buffer, unsigned bytes) const {
        if (offset > m_image.size() || bytes > m_image.size() - offset) {
            m_readsPastEnd++;
            return false;
        }
        memcpy(buffer, m_image.data() + offset, bytes);
        m_bytesRead += bytes;
        return true;
    }

    std::vector<std::pair<unsigned, unsigned>> m_progress;
    mutable unsigned m_readsPastEnd = 0;
    mutable uint64_t m_bytesRead = 0;

private:
    enum EOp { OP_WRITE, OP_FLUSH, OP_BARRIER };
    struct Op {
        EOp kind;
        uint64_t offset;
        Bytes bytes;
        unsigned token;
    };
    struct Done {
        EOp kind;
        unsigned result;
        unsigned token;
    };
    std::deque<Op> m_queue;

    unsigned Execute(const Op& op) {
        switch (op.kind) {
        case OP_WRITE:
            return DoWrite(op.offset, op.bytes);
        case OP_FLUSH:
            if (m_ops++ == m_failWrite) {
                m_failedOnce = true;
                return 3;
            }
            m_durable = m_image;
            m_unflushed.clear();
            return 0;
        case OP_BARRIER:
            return 0;
        }
        return 0;
    }

    void Report(const Done& done) {
        static const unsigned CODES[] = {ARCHIVE_IO_WRITE, ARCHIVE_IO_FLUSH, ARCHIVE_IO_BARRIER};
        if (m_archive)
            ArchiveOnIoComplete(m_archive, CODES[done.kind], done.result, done.token);
    }

    static void Apply(Bytes* image, uint64_t offset, const Bytes& bytes) {
        if (image->size() < offset + bytes.size())
            image->resize(offset + bytes.size());
        memcpy(image->data() + offset, bytes.data(), bytes.size());
    }

    unsigned DoWrite(uint64_t offset, const Bytes& bytes) {
        unsigned op = m_ops++;
        if (op == m_failWrite) {
            m_failedOnce = true;
            return 3;
        }
        Apply(&m_image, offset, bytes);
        m_unflushed.push_back({offset, bytes});
        m_log.push_back({offset, bytes});
        return 0;
    }

    static CTestDisk* Self(uintptr_t user) { return (CTestDisk*)user; }
    static bool ReadSync(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes) {
        return Self(user)->Read(offset, buffer, bytes);
    }
    static void ReadAsync(uintptr_t user, uint64_t offset, void* buffer, unsigned bytes) {
        Self(user)->Read(offset, buffer, bytes);
    }
    static bool WriteSync(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes) {
        CTestDisk* disk = Self(user);
        if (disk->Crashed())
            return true;  // the process is gone; nothing reaches the disk
        const uint8_t* p = (const uint8_t*)buffer;
        return disk->DoWrite(offset, Bytes(p, p + bytes)) == 0;
    }
    static bool WriteAsync(uintptr_t user, uint64_t offset, const void* buffer, unsigned bytes, unsigned token) {
        CTestDisk* disk = Self(user);
        if (disk->m_failedOnce && offset < ARCHIVE_HEADER_BYTES)
            disk->m_headerAfterFailure++;
        if (disk->m_asyncWrites++ == disk->m_refuseWrite) {
            disk->m_failedOnce = true;
            return false;
        }
        const uint8_t* p = (const uint8_t*)buffer;
        disk->m_queue.push_back({OP_WRITE, offset, Bytes(p, p + bytes), token});
        return true;
    }
    static void Flush(uintptr_t user, unsigned token) { Self(user)->m_queue.push_back({OP_FLUSH, 0, {}, token}); }
    static void Barrier(uintptr_t user, unsigned token) {
        Self(user)->m_queue.push_back({OP_BARRIER, 0, {}, token});
    }
    static void Progress(uintptr_t user, unsigned done, unsigned total) {
        Self(user)->m_progress.push_back({done, total});
    }
};

// Stream contents that tell streams apart.
inline Bytes TestData(unsigned seed, unsigned bytes) {
    Bytes data(bytes);
    unsigned x = seed * 2654435761u + 1;
    for (unsigned i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = (uint8_t)(x >> 16);
    }
    return data;
}

// The stream's stored bytes as the disk holds them, or an empty vector when absent.
inline bool TestReadStream(const Archive* archive, const CTestDisk& disk, unsigned fileId, unsigned stream,
                           Bytes* out) {
    unsigned index, size, extra;
    if (!ArchiveGetStreamInfo(archive, fileId, stream, &index, &size, &extra))
        return false;
    const MftEntry& entry = archive->m_entryArray[index];
    out->assign(size, 0);
    if (size && !disk.Read(entry.offset, out->data(), size))
        return false;
    return true;
}
