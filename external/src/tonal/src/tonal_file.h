// The file layer every codec reads through: disk files, memory, caller routines
// and net streams behind one interface, with read-ahead buffering, asynchronous
// reads on the file thread and the caller's observer routines.
#pragma once

#include <atomic>
#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"
#include "external/src/tonal/src/tonal_tag.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace tonal {

class SystemI;
struct FileThread;

// Routines of the caller that watch every file of a system; each runs after
// the layer's own work.
using FileOpenObserver = TonalResult (*)(const void* name, int wide, uint32_t* size, void** handle, void** userData);
using FileCloseObserver = TonalResult (*)(void* handle, void* userData);
using FileReadObserver = TonalResult (*)(void* handle, void* buffer, uint32_t bytesRead, uint32_t reserved,
                                         void* userData);
using FileSeekObserver = TonalResult (*)(void* handle, uint32_t offset, void* userData);

struct FileObservers {
    FileOpenObserver open;
    FileCloseObserver close;
    FileReadObserver read;
    FileSeekObserver seek;
};

enum FileFlags : uint32_t {
    FILE_SEEKABLE = 0x1,
    FILE_KEEP_NAME = 0x2,
    FILE_WIDE_NAME = 0x4,
    FILE_SWAP_BYTES = 0x8,
    FILE_FILLING = 0x10,        // a refill holds fillDone
    FILE_READER_WAITING = 0x20,
    FILE_CANCEL = 0x40,
    FILE_FILL_PENDING = 0x80,   // the file thread is asked to refill
    FILE_FIRST_HALF = 0x100,
    FILE_SECOND_HALF = 0x200,
};

enum FileKind : int32_t { FILE_KIND_USER = 0, FILE_KIND_MEMORY = 1, FILE_KIND_NET = 3, FILE_KIND_DISK = 5 };

constexpr uint32_t FILE_NO_LENGTH = 0xFFFFFFFFu;  // a stream whose server gave no length
constexpr uint32_t FILE_DEFAULT_BLOCK = 2048;

// Everything a sound reads comes through a File: buffered, with a start
// offset and length limit, byte swapping and an optional unscrambling key.
// Kinds supply the four primitives.
class File {
public:
    File();
    virtual ~File() = default;
    virtual TonalResult getTags(TagList** tags);
    virtual TonalResult getSize(uint32_t* bytes);
    virtual TonalResult reallyOpen(const void* name, uint32_t* size) = 0;
    virtual TonalResult reallyClose() = 0;
    virtual TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) = 0;
    virtual TonalResult reallySeek(uint32_t offset) = 0;
    virtual void reallyCancel() {}

    File* threadNext;
    File* threadPrev;
    uint32_t length;
    uint32_t lengthAtOpen;
    uint32_t size;
    void* userData;
    void* handle;
    int32_t kind;
    char name[256];
    uint8_t key[32];
    int32_t keyLength;
    uint32_t keyPosition;
    uint32_t bufferPos;
    uint32_t bufferSize;
    uint32_t carriedBytes;
    uint32_t blockSize;
    uint32_t fillOffset;
    uint32_t position;
    uint32_t nextFillPos;
    uint32_t filledTo;
    uint32_t startOffset;
    int32_t percentBuffered;
    std::atomic<int32_t> asyncResult;
    FileThread* fileThread;
    TonalSemaphore fillDone;
    std::atomic<uint32_t> flags;  // shared with the file thread
    SystemI* system;
    uint8_t* buffer;
    uint8_t* bufferAlloc;
};

class DiskFile : public File {
public:
    DiskFile() { kind = FILE_KIND_DISK; }
    TonalResult reallyOpen(const void* name, uint32_t* size) override;
    TonalResult reallyClose() override;
    TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
    TonalResult reallySeek(uint32_t offset) override;

private:
    TonalFileHandle osHandle_ = TONAL_INVALID_FILE;
};

// Reads the caller's memory; the name given to open is the data pointer.
class MemoryFile : public File {
public:
    MemoryFile() { kind = FILE_KIND_MEMORY; }
    TonalResult reallyOpen(const void* name, uint32_t* size) override;
    TonalResult reallyClose() override { return RESULT_OK; }
    TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
    TonalResult reallySeek(uint32_t offset) override;

protected:
    const uint8_t* data_ = nullptr;
    uint32_t at_ = 0;
};

// Produces no bytes: only its position moves.
class NullFile : public MemoryFile {
public:
    NullFile() { kind = FILE_KIND_USER; }
    TonalResult reallyOpen(const void* name, uint32_t* size) override;
    TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
};

// The caller's four routines; a missing one succeeds doing nothing.
struct UserFileRoutines {
    TonalResult (*open)(const void* name, int wide, uint32_t* size, void** handle, void** userData);
    TonalResult (*close)(void* handle, void* userData);
    TonalResult (*read)(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* userData);
    TonalResult (*seek)(void* handle, uint32_t offset, void* userData);
};

class UserFile : public File {
public:
    explicit UserFile(const UserFileRoutines& routines) : routines_(routines) { kind = FILE_KIND_USER; }
    TonalResult reallyOpen(const void* name, uint32_t* size) override;
    TonalResult reallyClose() override;
    TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
    TonalResult reallySeek(uint32_t offset) override;

private:
    UserFileRoutines routines_;
    void* userHandle_ = nullptr;
    void* userData_ = nullptr;
};

void TonalFileInit(File* file);
TonalResult TonalFileOpen(File* file, const void* name, uint32_t length, bool wideName, const char* key);
TonalResult TonalFileSetStartOffset(File* file, uint32_t offset);
TonalResult TonalFileGetStartOffset(File* file, uint32_t* offset);
TonalResult TonalFileGetPosition(File* file, uint32_t* position);
TonalResult TonalFileRead(File* file, void* buffer, uint32_t elementSize, uint32_t count, uint32_t* countRead);
TonalResult TonalFileSeek(File* file, int32_t offset, int origin);
TonalResult TonalFileEnableAsync(File* file, uint32_t blockSize, void* oldBuffer);
TonalResult TonalFileClose(File* file);

// The library-wide file lock: made by the first system initialisation.
TonalResult TonalFileLockCreate();
TonalCritSection* TonalFileLock();
TonalResult TonalFileShutdown();
TonalResult TonalNetInit();
TonalResult TonalNetShutdown();

// Internal steps, shared by the reader and the file thread.
TonalResult TonalFileFill(File* file);
TonalResult TonalFileFillBlock(File* file, bool wait);
TonalResult TonalFileRealign(File* file);

}  // namespace tonal
