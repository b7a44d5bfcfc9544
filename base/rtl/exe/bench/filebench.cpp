// The codec against zlib and archive reads against the work every read must
// do (ReadFile, CRC-32 and, for compressed streams, decompression, in series),
// on the same content. One line per figure: what, ours, peer, ratio. The last
// lines take an archive read apart: the I/O layer's read on the caller's
// thread, queued to a worker and back, and the CRC-32 check.
//
// "decode" as the argument runs only our decompression, and "read" repeats the
// archive reads first, long enough to be profiled: of raw streams, or of
// compressed ones with "read packed".
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/hash.h"

namespace {

using Bytes = std::vector<uint8_t>;

const unsigned CONTENT_BYTES = 8 << 20;
const unsigned STREAM_BYTES = 256 << 10;  // archive streams and codec units
const unsigned ROUNDS = 5;
const unsigned ARCHIVE_TRAILER_BYTES = 8;  // the size record after a compressed stream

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

struct Packed {
    std::vector<Bytes> ours;
    std::vector<Bytes> zlib;
    uint64_t oursBytes = 0;
    uint64_t zlibBytes = 0;
};

void Codec(const Bytes& content, Packed* packed) {
    unsigned units = CONTENT_BYTES / STREAM_BYTES;
    Clock clock;

    ClockStart(&clock);
    for (unsigned u = 0; u < units; ++u) {
        Bytes out(STREAM_BYTES);
        unsigned bytes = 0;
        CmpCompress(out.data(), &bytes, content.data() + u * STREAM_BYTES, STREAM_BYTES, nullptr, 0);
        out.resize(bytes);
        packed->oursBytes += bytes;
        packed->ours.push_back(std::move(out));
    }
    double oursCompress = Seconds(clock);

    ClockStart(&clock);
    for (unsigned u = 0; u < units; ++u) {
        uLongf bytes = compressBound(STREAM_BYTES);
        Bytes out(bytes);
        compress2(out.data(), &bytes, content.data() + u * STREAM_BYTES, STREAM_BYTES, 6);
        out.resize(bytes);
        packed->zlibBytes += bytes;
        packed->zlib.push_back(std::move(out));
    }
    double zlibCompress = Seconds(clock);

    Bytes out(STREAM_BYTES);
    double oursBest = 1e9, zlibBest = 1e9;
    for (unsigned round = 0; round < ROUNDS; ++round) {
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            const Bytes& in = packed->ours[u];
            if (!CmpDecompress(out.data(), STREAM_BYTES, in.data(), (unsigned)in.size()))
                printf("our decompression failed\n");
        }
        oursBest = std::min(oursBest, Seconds(clock));
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            uLongf bytes = STREAM_BYTES;
            const Bytes& in = packed->zlib[u];
            if (uncompress(out.data(), &bytes, in.data(), (uLong)in.size()) != Z_OK)
                printf("inflate failed\n");
        }
        zlibBest = std::min(zlibBest, Seconds(clock));
    }
    Line("compress MB/s (zlib level 6)", MbPerS(CONTENT_BYTES, oursCompress), MbPerS(CONTENT_BYTES, zlibCompress),
         "MB/s");
    Line("compressed size % of original (zlib level 6)", 100.0 * packed->oursBytes / CONTENT_BYTES,
         100.0 * packed->zlibBytes / CONTENT_BYTES, "%");
    Line("decompress MB/s of output (inflate)", MbPerS(CONTENT_BYTES, oursBest), MbPerS(CONTENT_BYTES, zlibBest),
         "MB/s");
}

// Every stream read by id through the manager: one at a time, or all opened
// first (their reads start at the open and run on the I/O workers) and then
// read, as a loader does. One round.
double ArchiveReads(ArchiveMgr* mgr, unsigned firstId, unsigned units, bool ahead = false) {
    std::vector<bool> opened(units);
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
    return Seconds(clock);
}

// The limit of an archive read: what every read must do, in series on one
// thread and without any I/O layer. ReadFile of the stored bytes into a block
// whose pages are mapped (the manager reuses freed buffers), their CRC-32,
// and for compressed streams the decompression. The file is open before the
// clock starts, as the archive is. One round.
struct Plain {
    HANDLE file;
    std::vector<uint64_t> offsets;  // of each unit, and the end
    bool packed;
};

double PlainReads(const Plain& plain, void* buffer, void* out) {
    Clock clock;
    ClockStart(&clock);
    for (size_t u = 0; u + 1 < plain.offsets.size(); ++u) {
        unsigned stored = (unsigned)(plain.offsets[u + 1] - plain.offsets[u]);
        LONG high = (LONG)(plain.offsets[u] >> 32);
        DWORD done = 0;
        SetFilePointer(plain.file, (LONG)plain.offsets[u], &high, FILE_BEGIN);
        ReadFile(plain.file, buffer, stored, &done, nullptr);
        s_sink = s_sink + Crc32(0, buffer, done);
        if (done != stored)
            printf("short plain read\n");
        // A stream that did not compress is stored as it is.
        if (plain.packed && stored != STREAM_BYTES &&
            !CmpDecompress(out, STREAM_BYTES, buffer, stored - ARCHIVE_TRAILER_BYTES))
            printf("our decompression failed\n");
    }
    return Seconds(clock);
}

Plain PlainWrite(const std::wstring& path, const std::vector<Bytes>& units, bool packed) {
    HANDLE file = OsCreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    Plain plain = {nullptr, {0}, packed};
    for (const Bytes& unit : units) {
        Bytes stored = unit;
        if (packed && unit.size() != STREAM_BYTES)
            stored.resize(stored.size() + ARCHIVE_TRAILER_BYTES);  // the size trailer's bytes
        DWORD done;
        WriteFile(file, stored.data(), (DWORD)stored.size(), &done, nullptr);
        plain.offsets.push_back(plain.offsets.back() + stored.size());
    }
    CloseHandle(file);
    plain.file = OsCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return plain;
}

void NoNotify(IoFile*, unsigned, IoFileOpInfo*, uintptr_t*) {}

// The I/O layer alone, one round each: the same reads on the caller's thread;
// queued and waited for (a waiter without time limit carries out a pending
// read that does not notify itself); queued with a notification, which a
// worker carries out and reports.
struct IoLayerSeconds {
    double now = 1e9, queued = 1e9, notified = 1e9;
};

void IoLayer(IoFile* file, unsigned units, void* buffer, IoLayerSeconds* best) {
    unsigned error;
    Clock clock;
    ClockStart(&clock);
    for (unsigned u = 0; u < units; ++u)
        IoFileRead(file, (uint64_t)u * STREAM_BYTES, buffer, STREAM_BYTES, IO_FILE_NOW, 0, &error);
    best->now = std::min(best->now, Seconds(clock));
    for (unsigned flags : {0u, IO_FILE_NOTIFY}) {
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            unsigned key = IoFileRead(file, (uint64_t)u * STREAM_BYTES, buffer, STREAM_BYTES, flags, 0);
            IoFileWaitOp(file, key, 0xFFFFFFFF);
        }
        double* seconds = flags ? &best->notified : &best->queued;
        *seconds = std::min(*seconds, Seconds(clock));
    }
}

enum EProfile { PROFILE_NONE, PROFILE_RAW, PROFILE_PACKED };

void Reads(const Bytes& content, const Packed& packed, EProfile profile) {
    wchar_t temp[MAX_PATH];
    OsGetTempPath(MAX_PATH, temp);
    std::wstring archivePath = std::wstring(temp) + L"qm-filebench.dat";
    std::wstring plainPath = std::wstring(temp) + L"qm-filebench.bin";
    std::wstring packedPath = std::wstring(temp) + L"qm-filebench.packed";
    OsDeleteFile(archivePath.c_str());
    const unsigned units = CONTENT_BYTES / STREAM_BYTES;
    std::vector<Bytes> rawUnits;
    for (unsigned u = 0; u < units; ++u)
        rawUnits.emplace_back(content.begin() + u * STREAM_BYTES, content.begin() + (u + 1) * STREAM_BYTES);
    Plain plainRaw = PlainWrite(plainPath, rawUnits, false);
    Plain plainPacked = PlainWrite(packedPath, packed.ours, true);

    unsigned error = 0;
    ArchiveMgr* mgr = ArchiveMgrOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    if (!mgr) {
        printf("archive open failed: %u\n", error);
        return;
    }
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

    if (profile == PROFILE_RAW) {
        for (unsigned i = 0; i < 20; ++i)
            ArchiveReads(mgr, RAW_IDS, units);
    } else if (profile == PROFILE_PACKED) {
        for (unsigned i = 0; i < 200; ++i)
            ArchiveReads(mgr, PACKED_IDS, units);
    }
    IoFile* ioFile = IoFileOpen(plainPath.c_str(), NoNotify, &error, IO_FILE_OPEN_READONLY, 0);
    void* buffer = ALLOC(STREAM_BYTES + ARCHIVE_TRAILER_BYTES);
    memset(buffer, 0, STREAM_BYTES + ARCHIVE_TRAILER_BYTES);
    Bytes out(STREAM_BYTES);

    // Rounds alternate between ours and the peers, so that the load of a
    // shared machine falls on both; each figure is the best of its rounds.
    enum { RAW, RAW_AHEAD, PACKED, PACKED_AHEAD, PLAIN_RAW, PLAIN_PACKED, CRC, CRC_TABLES, CRC_ZLIB, COUNT };
    double best[COUNT];
    std::fill(best, best + COUNT, 1e9);
    IoLayerSeconds io;
    auto keep = [&](int what, double seconds) { best[what] = std::min(best[what], seconds); };
    const unsigned READ_ROUNDS = 2 * ROUNDS;
    for (unsigned round = 0; round < READ_ROUNDS; ++round) {
        keep(PLAIN_RAW, PlainReads(plainRaw, buffer, out.data()));
        keep(RAW, ArchiveReads(mgr, RAW_IDS, units));
        keep(RAW_AHEAD, ArchiveReads(mgr, RAW_IDS, units, true));
        keep(PLAIN_PACKED, PlainReads(plainPacked, buffer, out.data()));
        keep(PACKED, ArchiveReads(mgr, PACKED_IDS, units));
        keep(PACKED_AHEAD, ArchiveReads(mgr, PACKED_IDS, units, true));
        IoLayer(ioFile, units, buffer, &io);
        for (int what : {CRC, CRC_TABLES, CRC_ZLIB}) {
            Clock clock;
            ClockStart(&clock);
            for (unsigned u = 0; u < units; ++u) {
                const uint8_t* unit = content.data() + u * STREAM_BYTES;
                s_sink = s_sink + (what == CRC          ? Crc32(0, unit, STREAM_BYTES)
                                   : what == CRC_TABLES ? Crc32Portable(0, unit, STREAM_BYTES)
                                                        : (unsigned)crc32(0, unit, STREAM_BYTES));
            }
            keep(what, Seconds(clock));
        }
    }
    double plainOnly = 1e9;
    for (unsigned round = 0; round < READ_ROUNDS; ++round) {
        Clock clock;
        ClockStart(&clock);
        for (unsigned u = 0; u < units; ++u) {
            DWORD done = 0;
            SetFilePointer(plainRaw.file, u * STREAM_BYTES, nullptr, FILE_BEGIN);
            ReadFile(plainRaw.file, buffer, STREAM_BYTES, &done, nullptr);
        }
        plainOnly = std::min(plainOnly, Seconds(clock));
    }
    const struct {
        const char* what;
        double seconds;
        double peer;
    } readLines[] = {
        {"archive read by id, raw (ReadFile+CRC-32)", best[RAW], best[PLAIN_RAW]},
        {"  the same, all opened ahead", best[RAW_AHEAD], best[PLAIN_RAW]},
        {"archive read by id, compressed (ReadFile+CRC+decode)", best[PACKED], best[PLAIN_PACKED]},
        {"  the same, all opened ahead", best[PACKED_AHEAD], best[PLAIN_PACKED]},
        {"I/O layer read on the caller's thread (ReadFile)", io.now, plainOnly},
        {"I/O layer read queued, waited for (ReadFile)", io.queued, plainOnly},
        {"  queued with notification, on a worker (ReadFile)", io.notified, plainOnly},
        {"CRC-32 (zlib crc32)", best[CRC], best[CRC_ZLIB]},
        {"  the same by tables alone (zlib crc32)", best[CRC_TABLES], best[CRC_ZLIB]},
    };
    for (const auto& line : readLines)
        Line(line.what, MbPerS(CONTENT_BYTES, line.seconds), MbPerS(CONTENT_BYTES, line.peer), "MB/s");
    FREE(buffer);
    IoFileClose(ioFile, IO_FILE_DONT_TRUNCATE);
    CloseHandle(plainRaw.file);
    CloseHandle(plainPacked.file);
    ArchiveMgrRelease(mgr);
    while (ArchiveMgrTestOpenCount())
        Sleep(1);
    OsDeleteFile(archivePath.c_str());
    OsDeleteFile(plainPath.c_str());
    OsDeleteFile(packedPath.c_str());
}

void DecodeOnly(const Bytes& content) {
    Packed packed;
    unsigned units = CONTENT_BYTES / STREAM_BYTES;
    for (unsigned u = 0; u < units; ++u) {
        Bytes out(STREAM_BYTES);
        unsigned bytes = 0;
        CmpCompress(out.data(), &bytes, content.data() + u * STREAM_BYTES, STREAM_BYTES, nullptr, 0);
        out.resize(bytes);
        packed.ours.push_back(std::move(out));
    }
    Bytes out(STREAM_BYTES);
    // The best round, as the load of a shared machine comes and goes.
    double best = 1e9;
    for (unsigned round = 0; round < 40; ++round) {
        Clock clock;
        ClockStart(&clock);
        for (const Bytes& in : packed.ours)
            CmpDecompress(out.data(), STREAM_BYTES, in.data(), (unsigned)in.size());
        best = std::min(best, Seconds(clock));
    }
    printf("decode only %.1f MB/s (best of 40 rounds)\n", MbPerS(CONTENT_BYTES, best));
}

}  // namespace

int main(int argc, char** argv) {
    W9xInstall();
    Bytes content = BuildContent();
    if (argc > 1 && !strcmp(argv[1], "decode")) {
        DecodeOnly(content);
        return 0;
    }
    printf("%u bytes of mixed content in %u-byte units\n", CONTENT_BYTES, STREAM_BYTES);
    printf("%-44s %10s %10s %7s\n", "what (peer)", "ours", "peer", "ratio");
    Packed packed;
    Codec(content, &packed);
    EProfile profile = PROFILE_NONE;
    if (argc > 1 && !strcmp(argv[1], "read"))
        profile = argc > 2 && !strcmp(argv[2], "packed") ? PROFILE_PACKED : PROFILE_RAW;
    Reads(content, packed, profile);
    return 0;
}
