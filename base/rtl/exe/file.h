// The program's files: streams of an archive, addressed by 32-bit file id and
// 8-bit stream, or ordinary disk files, addressed by path. Either way the
// caller holds an HFile and reads or writes the whole contents at once. An
// open archive is an HArchive; a null HArchive means the default archive.
#pragma once

#include <cstdint>

#include "base/rtl/exe/exefile.h"
#include "base/rtl/handle.h"

HANDLE_DECLARE(HFile);
HANDLE_DECLARE(HArchive);

// Open flags beyond FILE_OPEN_READ and FILE_OPEN_WRITE (exefile.h).
// Disk files: the length follows each write at once. Every write replaces the
// whole file, so this always holds; the flag is accepted for callers that ask.
const unsigned FILE_OPEN_RESIZE = 4;

// The opening and deleting calls report the file layers' result codes
// (exeio.h). Beyond the I/O layer's own: FILE_ERROR_NOT_FOUND for an archive
// stream that is not there, FILE_ERROR_FAILED for a path that cannot be made
// a full path, FILE_ERROR_IN_USE for a path open here as the other kind of
// file, FILE_ERROR_NOT_ARCHIVE for an archive that can be neither loaded nor
// created.

// Archives.
HArchive FileArchiveOpen(const wchar_t path[], unsigned flags, unsigned* error,
                         FArchiveMgrProgress progress = nullptr);
// Only on the default property context (the start-up thread).
void FileArchiveSetDefault(HArchive archive);
void FileArchiveSetAutoCommit(HArchive archive, bool on);

// Archive files.
HFile FileOpenId(unsigned fileId, unsigned flags, unsigned* error);
HFile FileOpen(HArchive archive, unsigned fileId, unsigned stream, unsigned flags, unsigned* error);
// A pseudo path opens its file in the default archive; other paths are disk files.
HFile FileOpenPath(const wchar_t path[], unsigned flags, unsigned* error);
bool FileExists(HArchive archive, unsigned fileId, unsigned stream = 0);
bool FileExists(HArchive archive, const wchar_t pseudoPath[]);
bool FileDelete(HArchive archive, unsigned fileId);
bool FileDelete(const wchar_t path[], unsigned* error);
// Both outputs must be given; 0, 0 when the id has no data.
bool FileGetLinkedIdRange(HArchive archive, unsigned fileId, unsigned* lowestFileId, unsigned* highestFileId);

// Reading and writing.
uint64_t FileGetTime(HFile file);  // last-write time of the disk file (or the archive's)
void* FileGetImpl(HandleRec* handle);
bool FileIsLoaded(HFile file);
// The whole contents (0 bytes for a missing or corrupt file), lent until FileFreeData.
const void* FileRead(HFile file, unsigned* bytes);
// UTF-16 text that begins with 0xFEFF; *bytes is the buffer's size.
const wchar_t* FileReadText(HFile file, unsigned* bytes);
void FileFreeData(HFile file, const void* data);
bool FileWrite(HFile file, const void* data, unsigned bytes);

// Pseudo paths: archive content named by a two- or three-character string.
const unsigned FILE_PSEUDO_PATH_CHARS = 4;
const unsigned FILE_PSEUDO_PATH_IDS = 65280u * 65280u;  // file ids 1.. a pseudo path can name
void ArchiveFileIdToPath(unsigned fileId, unsigned stream, wchar_t dst[], unsigned dstChars);
void ArchiveFileIdToPath(unsigned fileId, wchar_t dst[], unsigned dstChars);
// The file id of a pseudo path (and its stream), or 0 for an ordinary path.
unsigned ExtractArchiveFileId(const wchar_t path[], unsigned* stream);
