// Archive reads against plain reads of the same content (the codec's own
// figures are in base/compress/bench). One line per figure: what, ours, peer,
// ratio. The last lines take an archive read apart: the I/O layer's read on
// the caller's thread and queued to a worker, and the CRC-32 check.
//
// "read" as the argument repeats the archive reads first: long enough to be
// profiled.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/hash.h"

namespace {

using Bytes = std::vector<uint8_t>;

const unsigned CONTENT_BYTES = 8 << 20;
const unsigned STREAM_BYTES = 256 << 10;  // archive streams and codec units
const unsigned ROUNDS = 5;

uint32_t s_seed = 12345;
volatile unsigned s_sink;  // keeps results that are only timed
uint32_t Next() {
    s_seed ^= s_seed << 13;
    s_seed ^= s_seed >> 17;
    s_seed ^= s_seed << 5;
    return s_seed;
}

void AppendText(Bytes* out, unsigned bytes) {
    static const char* words[] = {"the",     "quill",  "moor",   "sword",  "of",      "and",   "guild",
                                  "mission", "party",  "skill",  "damage", "armor",   "north", "gate",
                                  "merchant", "potion", "health", "energy", "outpost", "to",    "a"};
    const unsigned count = sizeof(words) / sizeof(words[0]);
    size_t end = out->size() + bytes;
    while (out->size() < end) {
        unsigned n = 4 + Next() % 12;
        for (unsigned i = 0; i < n; ++i) {
            // Zipf-like: low indices are frequent.
            unsigned r = Next() % (count * count);
            const char* w = words[count - 1 - (unsigned)__builtin_sqrt((double)r)];
            out->insert(out->end(), w, w + strlen(w));
            out->push_back(' ');
        }
        char line[32];
        int len = snprintf(line, sizeof(line), "%u.\r\n", Next() % 1000);
        out->insert(out->end(), line, line + len);
    }
    out->resize(end);
}

void AppendTable(Bytes* out, unsigned bytes) {
    size_t end = out->size() + bytes;
    uint32_t id = 1000;
    while (out->size() < end) {
        uint32_t row[6] = {id++, Next() % 16, 0x3F800000u + (Next() & 0xFFFF), Next() % 100, 0, 0xFFFFFFFFu};
        const uint8_t* p = (const uint8_t*)row;
        out->insert(out->end(), p, p + sizeof(row));
    }
    out->resize(end);
}

void AppendNoise(Bytes* out, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)Next());
}

// Mixed game-like content: text, binary tables and some incompressible data.
Bytes BuildContent() {
    Bytes out;
    out.reserve(CONTENT_BYTES);
    while (out.size() < CONTENT_BYTES) {
        AppendText(&out, 96 << 10);
        AppendTable(&out, 64 << 10);
        if (Next() % 4 == 0)
            AppendNoise(&out, 48 << 10);
        AppendTable(&out, 16 << 10);
    }
    out.resize(CONTENT_BYTES);
    return out;
}

struct Clock {
    LARGE_INTEGER start;
};

void ClockStart(Clock* clock) {
    QueryPerformanceCounter(&clock->start);
}

double Seconds(const Clock& clock) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (double)(now.QuadPart - clock.start.QuadPart) / (double)frequency.QuadPart;
}

double MbPerS(uint64_t bytes, double seconds) {
    return bytes / 1048576.0 / (seconds > 0 ? seconds : 1e-9);
}

void Line(const char what[], double ours, double peer, const char unit[]) {
    printf("%-44s %10.1f %10.1f %7.2f  %s\n", what, ours, peer, peer ? ours / peer : 0.0, unit);
}

// Every stream read by id through the manager, against ReadFile of the same
// bytes: one at a time, or all opened first (their reads start at the open
// and run on the I/O workers) and then read, as a loader does.
double ArchiveReads(ArchiveMgr* mgr, unsigned firstId, unsigned units, bool ahead = false) {
    double best = 1e9;
    std::vector<bool> opened(units);
    for (unsigned round = 0; round < ROUNDS; ++round) {
        Clock clock;
        ClockStart(&clock);
        for (unsigned u = 0; u < units && ahead; ++u) {
            bool open = false;
            ArchiveMgrOpenFile(mgr, firstId + u, 0, FILE_OPEN_READ, &open);
            opened[u] = open;
        }
        for (unsigned u = 0; u < units; ++u) {
            bool open = opened[u];
            if (!ahead)
                ArchiveMgrOpenFile(mgr, firstId + u, 0, FILE_OPEN_READ, &open);
            unsigned bytes = 0;
            const void* data = ArchiveMgrRead(mgr, firstId + u, 0, &bytes);
            if (bytes != STREAM_BYTES)
                printf("short archive read\n");
            ArchiveMgrFreeData(data);
            ArchiveMgrCloseFile(mgr, firstId + u, 0, &open);
        }
        best = std::min(best, Seconds(clock));
    }
    return best;
}

// The buffer treatment the manager gives its reads: a block from the same
// heap whose pages are already mapped (the manager reuses freed buffers). The
// file is open before the clock starts, as the archive is.
double PlainReads(const std::wstring& path, unsigned units) {
    double best = 1e9;
    HANDLE file = OsCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    void* buffer = ALLOC(STREAM_BYTES);
    memset(buffer, 0, STREAM_BYTES);
    for (unsigned round = 0; round < ROUNDS; ++round) {
        Clock clock;
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            DWORD done = 0;
            SetFilePointer(file, u * STREAM_BYTES, nullptr, FILE_BEGIN);
            ReadFile(file, buffer, STREAM_BYTES, &done, nullptr);
            if (done != STREAM_BYTES)
                printf("short plain read\n");
        }
        best = std::min(best, Seconds(clock));
    }
    FREE(buffer);
    CloseHandle(file);
    return best;
}

void NoNotify(IoFile*, unsigned, IoFileOpInfo*, uintptr_t*) {}

// The I/O layer alone: the same reads on the caller's thread, and queued and
// waited for (a waiter without time limit may carry out a pending read itself).
void IoLayer(const std::wstring& path, unsigned units, double* nowSeconds, double* queuedSeconds) {
    unsigned error;
    IoFile* file = IoFileOpen(path.c_str(), NoNotify, &error, 0, 0);
    Bytes buffer(STREAM_BYTES);
    *nowSeconds = *queuedSeconds = 1e9;
    for (unsigned round = 0; round < ROUNDS; ++round) {
        Clock clock;
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u)
            IoFileRead(file, (uint64_t)u * STREAM_BYTES, buffer.data(), STREAM_BYTES, IO_FILE_NOW, 0, &error);
        *nowSeconds = std::min(*nowSeconds, Seconds(clock));
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            unsigned key = IoFileRead(file, (uint64_t)u * STREAM_BYTES, buffer.data(), STREAM_BYTES, 0, 0);
            IoFileWaitOp(file, key, 0xFFFFFFFF);
        }
        *queuedSeconds = std::min(*queuedSeconds, Seconds(clock));
    }
    IoFileClose(file, IO_FILE_DONT_TRUNCATE);
}

void Reads(const Bytes& content, bool profile) {
    wchar_t temp[MAX_PATH];
    OsGetTempPath(MAX_PATH, temp);
    std::wstring archivePath = std::wstring(temp) + L"qm-filebench.dat";
    std::wstring plainPath = std::wstring(temp) + L"qm-filebench.bin";
    OsDeleteFile(archivePath.c_str());
    HANDLE plain = OsCreateFile(plainPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done;
    WriteFile(plain, content.data(), CONTENT_BYTES, &done, nullptr);
    CloseHandle(plain);

    unsigned error = 0;
    ArchiveMgr* mgr = ArchiveMgrOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!mgr) {
        printf("archive open failed: %u\n", error);
        return;
    }
    const unsigned units = CONTENT_BYTES / STREAM_BYTES;
    const unsigned RAW_IDS = 1000;
    const unsigned PACKED_IDS = 2000;
    for (unsigned u = 0; u < units; ++u) {
        for (unsigned base : {RAW_IDS, PACKED_IDS}) {
            bool opened = false;
            ArchiveMgrWrite(mgr, base + u, 0, content.data() + u * STREAM_BYTES, STREAM_BYTES,
                            base == RAW_IDS ? ARCHIVEMGR_WRITE_RAW : 0, &opened);
            ArchiveMgrCloseFile(mgr, base + u, 0, &opened);
        }
    }
    ArchiveMgrRelease(mgr);
    while (ArchiveMgrTestOpenCount())
        Sleep(1);
    mgr = ArchiveMgrOpen(archivePath.c_str(), FILE_OPEN_READ, &error, nullptr);

    if (profile) {
        for (unsigned i = 0; i < 20; ++i)
            ArchiveReads(mgr, RAW_IDS, units);
    }
    double plainSeconds = PlainReads(plainPath, units);
    double nowSeconds, queuedSeconds;
    IoLayer(plainPath, units, &nowSeconds, &queuedSeconds);
    double crcSeconds = 1e9, tableSeconds = 1e9;
    for (unsigned round = 0; round < ROUNDS; ++round) {
        for (bool tables : {false, true}) {
            Clock clock;
            ClockStart(&clock);
            for (unsigned u = 0; u < units; ++u) {
                const uint8_t* unit = content.data() + u * STREAM_BYTES;
                s_sink = s_sink + (tables ? Crc32Portable(0, unit, STREAM_BYTES) : Crc32(0, unit, STREAM_BYTES));
            }
            double* seconds = tables ? &tableSeconds : &crcSeconds;
            *seconds = std::min(*seconds, Seconds(clock));
        }
    }
    double rawSeconds = ArchiveReads(mgr, RAW_IDS, units);
    double aheadSeconds = ArchiveReads(mgr, RAW_IDS, units, true);
    double packedSeconds = ArchiveReads(mgr, PACKED_IDS, units);
    double packedAheadSeconds = ArchiveReads(mgr, PACKED_IDS, units, true);
    // Each against plain reads of the same bytes.
    const struct {
        const char* what;
        double seconds;
    } readLines[] = {
        {"archive read by id, stored raw MB/s (ReadFile)", rawSeconds},
        {"  the same, all opened ahead (ReadFile)", aheadSeconds},
        {"archive read by id, compressed MB/s (ReadFile)", packedSeconds},
        {"  the same, all opened ahead (ReadFile)", packedAheadSeconds},
        {"I/O layer read on the caller's thread (ReadFile)", nowSeconds},
        {"I/O layer read queued, waited for (ReadFile)", queuedSeconds},
        {"CRC-32 of the same bytes MB/s (ReadFile)", crcSeconds},
        {"  the same by tables alone (ReadFile)", tableSeconds},
    };
    for (const auto& line : readLines)
        Line(line.what, MbPerS(CONTENT_BYTES, line.seconds), MbPerS(CONTENT_BYTES, plainSeconds), "MB/s");
    ArchiveMgrRelease(mgr);
    while (ArchiveMgrTestOpenCount())
        Sleep(1);
    OsDeleteFile(archivePath.c_str());
    OsDeleteFile(plainPath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    W9xInstall();
    Bytes content = BuildContent();
    printf("%u bytes of mixed content in %u-byte units\n", CONTENT_BYTES, STREAM_BYTES);
    printf("%-44s %10s %10s %7s\n", "what (peer)", "ours", "peer", "ratio");
    Reads(content, argc > 1 && !strcmp(argv[1], "read"));
    return 0;
}
