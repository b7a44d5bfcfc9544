// The file manager: one per open disk file, shared by everyone who opens the
// same path. Archives are served stream by stream (whole-stream reads checked
// by CRC and decompressed once, compressed writes to fresh space); stand-alone
// disk files are read whole and replaced whole in a crash-safe order.
//
// Every call takes the manager's one lock; none may be made while holding it.
// Only the read calls, stand-alone writes and the throttle wait for I/O.
#pragma once

#include <cstdint>

#include "base/os/win32/exe/exeio.h"
#include "base/rtl/array.h"
#include "base/rtl/exe/exearchive.h"

const unsigned FILE_OPEN_READ = 1;
const unsigned FILE_OPEN_WRITE = 2;      // the file is created when absent
const unsigned FILE_OPEN_IO_READONLY = 8;  // handed to the I/O layer unchanged

// Opening calls report the file layers' result codes (exeio.h): the I/O
// layer's, FILE_ERROR_IN_USE, FILE_ERROR_NOT_ARCHIVE and FILE_ERROR_TOO_LARGE.

// The largest stream or disk file held in memory. Sizes read from a file that
// exceed it make the stream corrupt instead of an allocation that cannot succeed.
const unsigned FILE_MAX_BYTES = 0x10000000;

// Write flags.
const unsigned ARCHIVEMGR_WRITE_RAW = 1;  // store the bytes uncompressed

struct ArchiveMgr;

using FArchiveMgrProgress = void (*)(unsigned done, unsigned total);
// Returns false to cancel.
using FArchiveMgrCopyProgress = bool (*)(uintptr_t user, uint64_t doneBytes, uint64_t totalBytes);

// Archives.
ArchiveMgr* ArchiveMgrOpen(const wchar_t fullPath[], unsigned flags, unsigned* error,
                           FArchiveMgrProgress progress);
// The last release commits what is pending (auto-commit off); the manager
// closes once that has landed.
void ArchiveMgrRelease(ArchiveMgr* mgr);
// False for a manager whose file could only be opened for reading.
bool ArchiveMgrIsWritable(ArchiveMgr* mgr);
bool ArchiveMgrFileExists(ArchiveMgr* mgr, unsigned fileId, unsigned stream);
bool ArchiveMgrLinkFile(ArchiveMgr* mgr, unsigned newId, unsigned existingId);
bool ArchiveMgrDeleteFile(ArchiveMgr* mgr, unsigned fileId);
bool ArchiveMgrGetLinkedIdRange(ArchiveMgr* mgr, unsigned fileId, unsigned* lowestId, unsigned* highestId);
void ArchiveMgrSetAutoCommit(ArchiveMgr* mgr, bool on);
void ArchiveMgrEnumFiles(ArchiveMgr* mgr, TArray<ArchiveFileRecord>* records);
// Records must be non-empty; they are reordered and their flags rewritten.
void ArchiveMgrCopyFiles(ArchiveMgr* source, ArchiveMgr* dest, TArray<ArchiveFileRecord>* records,
                         FArchiveMgrCopyProgress progress, uintptr_t user, bool* canceled);
uint64_t ArchiveMgrGetTime(ArchiveMgr* mgr);  // the disk file's last-write time at open

// Archive streams. *opened must be false on entry: read access opens the
// stream (and starts its read); write access alone opens nothing.
bool ArchiveMgrOpenFile(ArchiveMgr* mgr, unsigned fileId, unsigned stream, unsigned flags, bool* opened);
void ArchiveMgrCloseFile(ArchiveMgr* mgr, unsigned fileId, unsigned stream, bool* opened);
bool ArchiveMgrIsLoaded(ArchiveMgr* mgr, unsigned fileId, unsigned stream);
// The stream's contents, locked until ArchiveMgrFreeData; waits for the read.
// Corrupt or missing: 0 bytes. Zero bytes follow the data (enough to end
// UTF-16 text of any byte count).
const void* ArchiveMgrRead(ArchiveMgr* mgr, unsigned fileId, unsigned stream, unsigned* bytes);
// *opened false: the stream stays open (for later writes) until ArchiveMgrCloseFile.
// False once a failed write has cut the archive off from its disk: nothing
// since its last commit will be committed, so later writes, links and deletes
// are refused (and change nothing).
bool ArchiveMgrWrite(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data, unsigned bytes,
                     unsigned flags, bool* opened);
// The same, with the compressor's stream of the bytes at hand (CmpCompress
// without a delta source, as file servers send): kept as it is when the
// archive would store the bytes compressed and can read that stream back,
// so that what arrived compressed is not compressed again.
bool ArchiveMgrWritePacked(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data, unsigned bytes,
                           const void* packed, unsigned packedBytes, bool* opened);

// Data returned by any read call.
void ArchiveMgrFreeData(const void* data);
// UTF-16 text with a leading 0xFEFF; the given data is unlocked when a new
// buffer is made. bytesOut (optional) gets the result's size.
const wchar_t* ArchiveMgrDataToWide(const void* data, unsigned bytes, unsigned* bytesOut);

// Stand-alone disk files.
ArchiveMgr* DiskFileOpen(const wchar_t fullPath[], unsigned flags, unsigned* error);
void DiskFileRelease(ArchiveMgr* mgr);
bool DiskFileIsLoaded(ArchiveMgr* mgr);
const void* DiskFileRead(ArchiveMgr* mgr, unsigned* bytes);
uint64_t DiskFileGetTime(ArchiveMgr* mgr);
// The data becomes the file's whole contents: written beside the file, flushed
// and then put in its place, so a crash leaves the old or the new contents
// whole; the length always follows the data (resize changes nothing). Waits
// for the disk. False when the new contents could not be stored.
bool DiskFileWrite(ArchiveMgr* mgr, const void* data, unsigned bytes, bool resize);
// FILE_ERROR_IN_USE while the path is open here, FILE_ERROR_ACCESS when the delete fails.
bool DiskFileDelete(const wchar_t fullPath[], unsigned* error);
