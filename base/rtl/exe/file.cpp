/*
 * Puts one handle interface over files inside archives and stand-alone disk files. A CFile sits
 * behind each handle: an archive, a stream of a file in an archive, or a disk file. Calls look the
 * object up, check its flags, then pass to the ArchiveMgr or DiskFile functions according to which
 * manager pointer is set. Two or three wide characters can stand for a file id and stream wherever
 * a path is opened or deleted, and these resolve in the default archive, which must be set first.
 * Data obtained by reading has to be freed before the handle's object goes away.
 */
#include "base/rtl/exe/file.h"

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osfolder.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/prop.h"

namespace {

// Pseudo path characters start here, so a path whose first or second character is lower, such as
// C:\data, is never read as an id, and no character of an id can be mistaken for the terminator.
const unsigned PSEUDO_BASE = 256;
const unsigned PSEUDO_RANGE = 65280;  // values 256 .. 65535 per character
static_assert(FILE_PSEUDO_PATH_IDS == PSEUDO_RANGE * PSEUDO_RANGE, "two characters name every id");
// Lifts the stream byte above PSEUDO_BASE: stream 5 becomes 0x105.
const unsigned PSEUDO_STREAM_BIT = 0x100;
const char HFILE_TYPE[] = "HFile";
const char HARCHIVE_TYPE[] = "HArchive";

// The object behind HFile and HArchive.
class CFile : public CHandleObject {
public:
    // Undoes the open according to the kind of object: a non-zero m_fileId means a file in an
    // archive, m_archive alone means the archive itself, and otherwise it is a disk file.
    ~CFile() override;

    ArchiveMgr* m_archive = nullptr;
    ArchiveMgr* m_standalone = nullptr;
    unsigned m_fileId = 0;
    uint8_t m_stream = 0;
    unsigned m_flags = 0;
    // Whether this object has a stream to read and close. While it is false, reads give an empty
    // buffer and the file counts as loaded; ArchiveMgrWrite gets its address and can change it.
    bool m_opened = false;
    // Reads not yet given back through FileFreeData; must be zero at destruction.
    int32_t m_lockCount = 0;
    CFile* m_source = nullptr;  // an archive file keeps its HArchive's object alive
};

// Not a counted reference: the destructor clears it, so it cannot dangle once the archive's object
// is gone.
CFile* s_defaultArchive;

CFile::~CFile() {
    ASSERT(!m_lockCount);
    if (this == s_defaultArchive) {
        ASSERT(PropIsDefault());
        s_defaultArchive = nullptr;
    }
    if (m_fileId) {
        // The stream is closed before the source is released, because that release may destroy the
        // archive's object and with it the reference to m_archive used here.
        ArchiveMgrCloseFile(m_archive, m_fileId, m_stream, &m_opened);
        m_source->Release();
    } else if (m_archive)
        ArchiveMgrRelease(m_archive);
    else {
        ASSERT(m_standalone);
        DiskFileRelease(m_standalone);
    }
}

CFile* FileOf(HandleRec* handle) {
    CFile* file = static_cast<CFile*>(HandleGetObject(handle, HANDLE_KEY_FILE));
    ASSERT(file);
    ASSERT_TEXT((file->m_archive != nullptr) != (file->m_standalone != nullptr),
                "(m_archive != NULL) != (m_standalone != NULL)");
    return file;
}

// A null handle selects the default archive. A handle to a file inside an archive also has
// m_archive set, so m_fileId must be zero as well.
CFile* ArchiveOf(HArchive archive) {
    CFile* archivePtr = archive ? FileOf(HandleToRec(archive)) : s_defaultArchive;
    ASSERT(archivePtr);
    ASSERT(archivePtr->m_archive && !archivePtr->m_fileId);
    return archivePtr;
}

HFile Wrap(CFile* file) {
    return HandleFromRec<HFile>(HandleCreate(file, HFILE_TYPE, HANDLE_KEY_FILE, nullptr, nullptr));
}

HFile OpenInArchive(CFile* source, unsigned fileId, unsigned stream, unsigned flags, unsigned* error) {
    ASSERT(fileId);
    ASSERT_TEXT(source->m_archive, "source.m_archive");
    // Read and write may be asked for only if the archive has them: with an archive that fell back
    // to read-only, a request for FILE_OPEN_WRITE trips this check.
    ASSERT_TEXT(!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source->m_flags),
                "!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source.m_flags)");
    ASSERT(error);
    bool opened = false;
    if (!ArchiveMgrOpenFile(source->m_archive, fileId, stream, flags, &opened)) {
        *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    CFile* file = new CFile;
    // Borrowed from the source; the AddRef below is what keeps it valid after the caller closes
    // the archive's handle.
    file->m_archive = source->m_archive;
    file->m_fileId = fileId;
    file->m_stream = (uint8_t)stream;
    file->m_flags = flags;
    file->m_opened = opened;
    file->m_source = source;
    source->AddRef();
    *error = FILE_SUCCESS;
    return Wrap(file);
}

bool FullPath(wchar_t dst[], const wchar_t path[], unsigned* error) {
    if (PathFromString(dst, path, FILE_PATH_CHARS))
        return true;
    *error = FILE_ERROR_FAILED;
    return false;
}

// A locked buffer of no bytes, for a file opened to be written that has no contents yet.
const void* EmptyData(unsigned* bytes) {
    FileData* data = FileDataCreate(0, 0);
    const void* result;
    {
        CCritSectLock lock(FileMgrLock());
        result = FileDataLock(data, bytes);
    }
    // The lock took its own reference, so dropping the creator's leaves the buffer to the caller,
    // whose FileFreeData ends it.
    FileDataRelease(data);
    return result;
}

}  // namespace

//============================================================================
// Archives
//============================================================================

HArchive FileArchiveOpen(const wchar_t path[], unsigned flags, unsigned* error, FArchiveMgrProgress progress) {
    ASSERT(path);
    ASSERT_TEXT(!ExtractArchiveFileId(path, nullptr), "!ExtractArchiveFileId(path, 0)");
    ASSERT(error);
    wchar_t full[FILE_PATH_CHARS];
    if (!FullPath(full, path, error))
        return nullptr;
    flags |= FILE_OPEN_READ;
    ArchiveMgr* mgr = ArchiveMgrOpen(full, flags, error, progress);
    if (!mgr)
        return nullptr;
    // Opened for reading only (*error says why): files in it cannot be written.
    if (!ArchiveMgrIsWritable(mgr))
        flags &= ~FILE_OPEN_WRITE;
    CFile* file = new CFile;
    file->m_archive = mgr;
    file->m_flags = flags;
    return HandleFromRec<HArchive>(HandleCreate(file, HARCHIVE_TYPE, HANDLE_KEY_FILE, nullptr, nullptr));
}

void FileArchiveSetDefault(HArchive archive) {
    CFile* file = archive ? FileOf(HandleToRec(archive)) : nullptr;
    ASSERT_TEXT(file && file->m_archive, "m_archive");
    ASSERT(PropIsDefault());
    s_defaultArchive = file;
}

void FileArchiveSetAutoCommit(HArchive archive, bool on) {
    ArchiveMgrSetAutoCommit(ArchiveOf(archive)->m_archive, on);
}

HFile FileOpenId(unsigned fileId, unsigned flags, unsigned* error) {
    return OpenInArchive(ArchiveOf(nullptr), fileId, 0, flags, error);
}

HFile FileOpen(HArchive archive, unsigned fileId, unsigned stream, unsigned flags, unsigned* error) {
    CFile* source = ArchiveOf(archive);
    return OpenInArchive(source, fileId, stream, flags, error);
}

HFile FileOpenPath(const wchar_t path[], unsigned flags, unsigned* error) {
    ASSERT(path);
    ASSERT(error);
    unsigned stream;
    // Id 0 means an ordinary path. Anything else goes to the default archive, and the disk is not
    // tried if the id is absent there.
    if (unsigned fileId = ExtractArchiveFileId(path, &stream))
        return OpenInArchive(ArchiveOf(nullptr), fileId, stream, flags, error);
    wchar_t full[FILE_PATH_CHARS];
    if (!FullPath(full, path, error))
        return nullptr;
    ArchiveMgr* mgr = DiskFileOpen(full, flags, error);
    if (!mgr)
        return nullptr;
    CFile* file = new CFile;
    // Takes over the reference DiskFileOpen returned, whether the manager is new or shared with
    // other handles to the same path; the destructor gives it back.
    file->m_standalone = mgr;
    file->m_flags = flags;
    return Wrap(file);
}

bool FileExists(HArchive archive, unsigned fileId, unsigned stream) {
    ASSERT(fileId);
    return ArchiveMgrFileExists(ArchiveOf(archive)->m_archive, fileId, stream);
}

// The path must be a pseudo path: an ordinary one yields id 0, which the overload above asserts
// against.
bool FileExists(HArchive archive, const wchar_t pseudoPath[]) {
    unsigned stream;
    unsigned fileId = ExtractArchiveFileId(pseudoPath, &stream);
    return FileExists(archive, fileId, stream);
}

bool FileDelete(HArchive archive, unsigned fileId) {
    ASSERT(fileId);
    return ArchiveMgrDeleteFile(ArchiveOf(archive)->m_archive, fileId);
}

bool FileDelete(const wchar_t path[], unsigned* error) {
    ASSERT(path);
    ASSERT(error);
    if (unsigned fileId = ExtractArchiveFileId(path, nullptr)) {
        ArchiveMgr* mgr = ArchiveOf(nullptr)->m_archive;
        if (ArchiveMgrDeleteFile(mgr, fileId)) {
            *error = FILE_SUCCESS;
            return true;
        }
        // The delete reports only failure, so the reason is worked out afterwards: no such id, an
        // archive that is not writable, or some other failure.
        unsigned lowest, highest;
        if (!ArchiveMgrGetLinkedIdRange(mgr, fileId, &lowest, &highest))
            *error = FILE_ERROR_NOT_FOUND;
        else
            *error = ArchiveMgrIsWritable(mgr) ? FILE_ERROR_FAILED : FILE_ERROR_ACCESS;
        return false;
    }
    wchar_t full[FILE_PATH_CHARS];
    if (!FullPath(full, path, error))
        return false;
    return DiskFileDelete(full, error);
}

bool FileGetLinkedIdRange(HArchive archive, unsigned fileId, unsigned* lowestFileId, unsigned* highestFileId) {
    ASSERT(lowestFileId);
    ASSERT(highestFileId);
    *lowestFileId = 0;
    *highestFileId = 0;
    return ArchiveMgrGetLinkedIdRange(ArchiveOf(archive)->m_archive, fileId, lowestFileId, highestFileId);
}

//============================================================================
// Reading and writing
//============================================================================

uint64_t FileGetTime(HFile handle) {
    CFile* file = FileOf(HandleToRec(handle));
    return file->m_standalone ? DiskFileGetTime(file->m_standalone) : ArchiveMgrGetTime(file->m_archive);
}

void* FileGetImpl(HandleRec* handle) {
    CFile* file = FileOf(handle);
    return file->m_archive ? file->m_archive : file->m_standalone;
}

bool FileIsLoaded(HFile handle) {
    CFile* file = FileOf(HandleToRec(handle));
    ASSERT_TEXT(file->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    if (file->m_standalone)
        return DiskFileIsLoaded(file->m_standalone);
    // With no stream open there is nothing to wait for, since FileRead then returns an empty
    // buffer at once.
    return !file->m_opened || ArchiveMgrIsLoaded(file->m_archive, file->m_fileId, file->m_stream);
}

// Each call needs its own FileFreeData, even when the contents are empty. For a disk file still
// being read, this waits until the read ends.
const void* FileRead(HFile handle, unsigned* bytes) {
    CFile* file = FileOf(HandleToRec(handle));
    ASSERT(bytes);
    ASSERT_TEXT(file->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    const void* data;
    if (file->m_standalone)
        data = DiskFileRead(file->m_standalone, bytes);
    else {
        ASSERT_TEXT(file->m_fileId, "m_fileId");
        data = file->m_opened ? ArchiveMgrRead(file->m_archive, file->m_fileId, file->m_stream, bytes)
                              : EmptyData(bytes);
    }
    ++file->m_lockCount;
    return data;
}

const wchar_t* FileReadText(HFile handle, unsigned* bytes) {
    const void* data = FileRead(handle, bytes);
    return ArchiveMgrDataToWide(data, *bytes, bytes);
}

void FileFreeData(HFile handle, const void* data) {
    CFile* file = FileOf(HandleToRec(handle));
    ASSERT(data);
    ASSERT(file->m_lockCount > 0);
    // One call serves archive, disk and empty data alike, because the buffer is found from the
    // data pointer and not from the handle.
    ArchiveMgrFreeData(data);
    --file->m_lockCount;
}

// The pointer must be non-null even for zero bytes. On a disk file, data from an earlier FileRead
// stays valid and unchanged, since the write installs a new buffer and the old one lives until its
// last lock is freed.
bool FileWrite(HFile handle, const void* data, unsigned bytes) {
    CFile* file = FileOf(HandleToRec(handle));
    ASSERT_TEXT(data, "buffer");
    ASSERT_TEXT(file->m_flags & FILE_OPEN_WRITE, "m_flags & FILE_OPEN_WRITE");
    if (file->m_standalone)
        return DiskFileWrite(file->m_standalone, data, bytes, (file->m_flags & FILE_OPEN_RESIZE) != 0);
    return ArchiveMgrWrite(file->m_archive, file->m_fileId, file->m_stream, data, bytes, 0, &file->m_opened);
}

//============================================================================
// Pseudo paths
//============================================================================

void ArchiveFileIdToPath(unsigned fileId, unsigned stream, wchar_t dst[], unsigned dstChars) {
    ASSERT(fileId);
    ASSERT(dst && dstChars >= FILE_PSEUDO_PATH_CHARS);
    // Id 0 would wrap to the largest unsigned value and fail here too.
    ASSERT(fileId - 1 < FILE_PSEUDO_PATH_IDS);
    // The id less one is split into two digits of base 65280, low digit first. Id 65281 gives
    // 65280, so digits 0 and 1, stored as 256 and 257.
    dst[0] = (wchar_t)((fileId - 1) % PSEUDO_RANGE + PSEUDO_BASE);
    dst[1] = (wchar_t)((fileId - 1) / PSEUDO_RANGE + PSEUDO_BASE);
    unsigned end = 2;
    if (stream)
        dst[end++] = (wchar_t)((stream & 0xFF) | PSEUDO_STREAM_BIT);
    dst[end] = 0;
}

void ArchiveFileIdToPath(unsigned fileId, wchar_t dst[], unsigned dstChars) {
    ArchiveFileIdToPath(fileId, 0, dst, dstChars);
}

// Returns 0 for anything that is not a pseudo path, with the stream set to 0. Characters are read
// one at a time, and a zero stops the checks, so nothing past the terminator is touched.
unsigned ExtractArchiveFileId(const wchar_t path[], unsigned* stream) {
    ASSERT_TEXT(path, "data");
    if (stream)
        *stream = 0;
    unsigned c0 = (uint16_t)path[0];
    if (c0 < PSEUDO_BASE)
        return 0;
    unsigned c1 = (uint16_t)path[1];
    if (c1 < PSEUDO_BASE)
        return 0;
    unsigned c2 = (uint16_t)path[2];
    // A third character must be a stream and the last one; a longer path in a non-Latin script is
    // therefore still an ordinary path.
    if (c2 && (c2 < PSEUDO_BASE || path[3]))
        return 0;
    if (stream)
        *stream = c2 & 0xFF;
    // The constant is 256 + 65280 * 256 - 1, which removes both bases and restores the one taken
    // off. For 256 and 257: 256 + 16776960 - 16711935 = 65281. The largest sum, with both
    // characters 65535, still fits in 32 bits.
    return c0 + PSEUDO_RANGE * c1 - 0xFF00FF;
}
