/*
 * Bridges the game to an optional DLL that generates music. ArtistryLoad reads its folder from the
 * registry, checks the location, loads the module and fills a table of entry points that the later
 * calls go through. Starting a stream publishes a nonzero id, and the other stream calls answer
 * only for that id, so a newer start, a stop or an unload makes an older id inert. Formats,
 * volumes and byte counts from the DLL are checked or clamped before a caller sees them. Table,
 * module, id and status share the single s_instance.
 */
#include "engine/sound/artistry/artistry.h"

#include <windows.h>

#include <mmreg.h>

#include <atomic>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"

namespace {

const unsigned PATH_CHARS = 512;

// What the add-on's stream may be: the devices play 16-bit PCM, and the
// stream's ring is sized from the format.
const unsigned STREAM_BITS = 16;
const unsigned STREAM_MAX_CHANNELS = 2;
const unsigned STREAM_MIN_RATE = 1000;
// With at most two channels this bounds the byte rate at 192000 * 4 = 768000, so the product in
// IsPlayable cannot overflow.
const unsigned STREAM_MAX_RATE = 192000;
const int VOLUME_FULL = 0;
const int VOLUME_SILENT = -10000;

// The add-on's entry points, in lookup order.
struct AddonTable {
    int (*initialize)();
    void (*destroy)();
    void* setLogging;  // looked up, never called
    int (*start)(const uint32_t* params);
    void (*stop)();
    int (*getFormat)(tWAVEFORMATEX* format);
    unsigned (*getData)(void* dest, unsigned bytes);
    int (*getVolume)(uint32_t id);
};
// ArtistryLoad writes the addresses into AddonTable as a plain array, so the names must keep the
// order of its members. The assertion below catches a differing count, not a swapped pair.
const char* const ENTRY_NAMES[] = {
    "ArtistryInitialize", "ArtistryDestroy", "ArtistrySetLogging", "ArtistryStart",
    "ArtistryStop",       "ArtistryGetFormat", "ArtistryGetData",  "ArtistryGetVolume",
};
static_assert(sizeof(ENTRY_NAMES) / sizeof(ENTRY_NAMES[0]) * sizeof(void*) == sizeof(AddonTable));

struct Addon {
    AddonTable table;
    HMODULE module;
    // The decode thread reads the current id while the game thread starts and stops streams.
    std::atomic<uint32_t> streamId;
    int status;
} s_instance;

// A null start entry is how ArtistryStartStream knows there is no add-on to call.
void ClearTable() {
    s_instance.table = AddonTable{};
}

// Whether dir names path's folder or one above it.
bool IsInFolder(const wchar_t path[], const wchar_t dir[]) {
    const unsigned chars = StrLen(dir);
    if (!chars || StrCmpI(path, dir, chars) != 0)
        return false;
    // A matching prefix must end at a separator: with dir "C:\Game", "C:\Game\a.dll" passes but
    // "C:\Games\a.dll" does not. A dir that already ends in a backslash needs no further check.
    const wchar_t next = path[chars];
    return dir[chars - 1] == L'\\' || next == L'\\';
}

// The add-on runs inside the game, so it is taken only from a folder that
// only administrators can write: the program's own folder or the system's.
bool IsTrustedLocation(const wchar_t path[]) {
    wchar_t full[PATH_CHARS];
    const DWORD chars = GetFullPathNameW(path, PATH_CHARS, full, nullptr);
    // On a short buffer the call returns the size it needs, hence the upper test.
    // "C:\Game\..\Temp\a.dll" resolves to "C:\Temp\a.dll", differs from what was given and is
    // refused.
    if (!chars || chars >= PATH_CHARS || StrCmpI(full, path) != 0)
        return false;  // relative, or with parts that resolve elsewhere
    wchar_t dir[PATH_CHARS];
    if (OsPathGetExeFile(dir, PATH_CHARS)) {
        PathGetDirectory(dir, dir, PATH_CHARS);
        if (IsInFolder(full, dir))
            return true;
    }
    const UINT systemChars = GetSystemDirectoryW(dir, PATH_CHARS);
    return systemChars && systemChars < PATH_CHARS && IsInFolder(full, dir);
}

// destroy is code inside the module, so it runs before FreeLibrary, and the table is emptied
// before its addresses go stale. A second call finds nulls and does nothing more. ARTISTRY_FOUND
// survives, so a failed load can still be told from no installation.
void Unload() {
    if (s_instance.table.destroy)
        s_instance.table.destroy();
    ClearTable();
    s_instance.streamId = 0;
    if (s_instance.module)
        FreeLibrary(s_instance.module);
    s_instance.module = nullptr;
    if (s_instance.status != ARTISTRY_FOUND)
        s_instance.status = ARTISTRY_NOT_INSTALLED;
}

int Fail() {
    Unload();
    return 0;
}

// Consistent 16-bit PCM of one or two channels at a rate a card plays.
bool IsPlayable(const tWAVEFORMATEX& f) {
    // Mono at 22050 Hz must give a block of 1 * 16 / 8 = 2 bytes and 22050 * 2 = 44100 bytes a
    // second.
    return f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == STREAM_BITS && f.nChannels >= 1 &&
           f.nChannels <= STREAM_MAX_CHANNELS && f.nSamplesPerSec >= STREAM_MIN_RATE &&
           f.nSamplesPerSec <= STREAM_MAX_RATE && f.nBlockAlign == f.nChannels * STREAM_BITS / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Zero is rejected first because streamId is also 0 while no stream runs.
bool IsCurrent(uint32_t id) {
    return id && id == s_instance.streamId.load(std::memory_order_acquire);
}

}  // namespace

int ArtistryLoad() {
    s_instance.status = ARTISTRY_NOT_INSTALLED;
    wchar_t key[PATH_CHARS];
    PathCombine(key, ProductGetName(), L"DirectSong", PATH_CHARS);
    wchar_t folder[PATH_CHARS];
    OsRegGetProgramValue(key, L"MusicPath", folder, PATH_CHARS);
    if (!folder[0])
        return Fail();
    // Failures past this point report ARTISTRY_FOUND; those before it report
    // ARTISTRY_NOT_INSTALLED.
    s_instance.status = ARTISTRY_FOUND;
    wchar_t path[PATH_CHARS];
    PathCombine(path, folder, ARTISTRY_LIBRARY_NAME, PATH_CHARS);
    if (!IsTrustedLocation(path)) {
        LogPrintf(LOG_WARNING, "Music add-on not loaded: '%S' is not in the program's or the system's folder", path);
        return Fail();
    }
    s_instance.module = LoadLibraryW(path);
    if (!s_instance.module)
        return Fail();
    // One missing entry point fails the whole load, so after a success no table entry is null.
    void** slots = reinterpret_cast<void**>(&s_instance.table);
    for (const char* name : ENTRY_NAMES) {
        void* entry = reinterpret_cast<void*>(GetProcAddress(s_instance.module, name));
        if (!entry)
            return Fail();
        *slots++ = entry;
    }
    if (!s_instance.table.initialize())
        return Fail();
    s_instance.status = ARTISTRY_LOADED;
    return 1;
}

void ArtistryUnload() {
    Unload();
}

int ArtistryGetStatus() {
    return s_instance.status;
}

uint32_t ArtistryStartStream(const uint32_t params[ARTISTRY_PARAM_WORDS]) {
    ASSERT(params);
    if (!s_instance.table.start || !s_instance.table.start(params))
        return 0;
    s_instance.status = ARTISTRY_STREAMING;
    // Counting on from a running stream gives it a new id (1, then 2), which cuts off holders of
    // the old one.
    const uint32_t id = s_instance.streamId.load(std::memory_order_relaxed) + 1;
    s_instance.streamId.store(id, std::memory_order_release);
    return id;
}

int ArtistryGetStreamFormat(uint32_t id, tWAVEFORMATEX* format) {
    if (!IsCurrent(id))
        return 0;
    ASSERT_TEXT(s_instance.table.getFormat, "s_instance.getFormat");
    // The add-on fills a zeroed local, so fields it leaves unset fail the check and a refused
    // format never touches the caller's struct.
    tWAVEFORMATEX given = {};
    if (!s_instance.table.getFormat(&given))
        return 0;
    if (!IsPlayable(given)) {
        LogPrintf(LOG_ERROR,
                  "Music add-on stream refused: format %u, %u channels, %u Hz, %u bits, %u bytes a block, %u a second",
                  given.wFormatTag, given.nChannels, (unsigned)given.nSamplesPerSec, given.wBitsPerSample,
                  given.nBlockAlign, (unsigned)given.nAvgBytesPerSec);
        return 0;
    }
    *format = given;
    return 1;
}

// Asks again until the buffer is full or the add-on returns 0, so a short count means it ran dry.
// The clamp keeps total from passing bytes, which would make bytes - total wrap to a huge request.
unsigned ArtistryReadStream(uint32_t id, void* dest, unsigned bytes) {
    if (!IsCurrent(id))
        return 0;
    ASSERT_TEXT(s_instance.table.getData, "s_instance.getData");
    uint8_t* cursor = static_cast<uint8_t*>(dest);
    unsigned total = 0;
    while (total < bytes) {
        unsigned got = s_instance.table.getData(cursor + total, bytes - total);
        if (!got)
            break;
        got = got < bytes - total ? got : bytes - total;  // an add-on that claims more wrote no more
        total += got;
    }
    return total;
}

// A stale id reads 0, the same number as full volume, so the result alone cannot show that a
// stream has ended.
int ArtistryGetStreamVolume(uint32_t id) {
    if (!IsCurrent(id))
        return 0;
    ASSERT_TEXT(s_instance.table.getVolume, "s_instance.getVolume");
    const int volume = s_instance.table.getVolume(id);
    return volume > VOLUME_FULL ? VOLUME_FULL : volume < VOLUME_SILENT ? VOLUME_SILENT : volume;
}

// A late stop with an old id is ignored and leaves the newer stream playing.
void ArtistryStopStream(uint32_t id) {
    if (!IsCurrent(id))
        return;
    ASSERT_TEXT(s_instance.table.stop, "s_instance.stop");
    s_instance.table.stop();
    s_instance.streamId.store(0, std::memory_order_release);
    s_instance.status = ARTISTRY_LOADED;
}
