// The archive writer's work on one record: parking a download, reading it
// back, decompressing and checking it, expanding and writing it, and the
// versions of a base id kept as delta sources.
#include <algorithm>

#include "base/compress/cmpapi.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/filecli/fcarchiveint.h"

namespace {

// Writes one stream whole and lets go of it; with the compressor's stream of
// the bytes (packed) the archive may keep that one.
bool WriteStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream, const void* data, unsigned bytes,
                 unsigned flags, const void* packed = nullptr, unsigned packedBytes = 0) {
    bool opened = false;
    bool written = packed ? ArchiveMgrWritePacked(mgr, fileId, stream, data, bytes, packed, packedBytes, &opened)
                          : ArchiveMgrWrite(mgr, fileId, stream, data, bytes, flags, &opened);
    ArchiveMgrCloseFile(mgr, fileId, stream, &opened);
    if (!written)
        LogPrintf(LOG_ERROR, "FileCli: file %#x stream %u could not be written", fileId, stream);
    return written;
}

void DeleteSaved(ArchiveMgr* mgr, unsigned savedBaseId) {
    unsigned lowest, highest;
    if (ArchiveMgrGetLinkedIdRange(mgr, savedBaseId, &lowest, &highest) && highest != savedBaseId)
        ArchiveMgrDeleteFile(mgr, highest);
    ArchiveMgrDeleteFile(mgr, savedBaseId);
}

// The saved versions of the base id newer than the file id go.
void DeleteNewerSaved(ArchiveMgr* mgr, unsigned fileId, unsigned baseId) {
    unsigned lowest, highest;
    unsigned savedBase = baseId | FC_SAVED_BIT;
    // Compared without the saved bit: when file 30 has been written, a saved 40 goes and a saved
    // 20 stays.
    if (ArchiveMgrGetLinkedIdRange(mgr, savedBase, &lowest, &highest) && (highest & ~FC_SAVED_BIT) > fileId)
        DeleteSaved(mgr, savedBase);
}

// A new dependency table drops base ids: their files and saved forms go.
void PurgeDroppedBases(ArchiveMgr* mgr, const void* oldTable, unsigned oldBytes, const void* newTable,
                       unsigned newBytes) {
    TArray<FcDepPair> before, after;
    // Both tables must parse before a file is deleted; a new table that cannot be read would
    // otherwise look like one that drops all base ids.
    if (!FcDepReadPairs(oldBytes, oldTable, &before) || !FcDepReadPairs(newBytes, newTable, &after)) {
        LogPrintf(LOG_ERROR, "FileCli: a dependency table does not parse; nothing purged");
        return;
    }
    auto byBase = [](const FcDepPair& a, const FcDepPair& b) { return a.baseId < b.baseId; };
    std::sort(before.begin(), before.end(), byBase);
    std::sort(after.begin(), after.end(), byBase);
    for (const FcDepPair& pair : before) {
        // Compares base ids alone, so a base that merely got a new file id is kept. With bases 100
        // and 200 before and 100 after, the files and saved forms of 200 are deleted.
        if (std::binary_search(after.begin(), after.end(), pair, byBase))
            continue;
        ArchiveMgrDeleteFile(mgr, pair.fileId);
        ArchiveMgrDeleteFile(mgr, pair.baseId);
        ArchiveMgrDeleteFile(mgr, pair.fileId | FC_SAVED_BIT);
        ArchiveMgrDeleteFile(mgr, pair.baseId | FC_SAVED_BIT);
    }
}

// Corrupt: no data, no parked copy, and the request layer is told. An
// expansion that failed may have written streams of its own: the file goes
// whole then, or they would stay with no stream 0 to be fetched again for.
unsigned Corrupt(ArchiveMgr* mgr, FcWriteRec* rec, FcArcReport* report, bool expanded = false) {
    // Closing comes first because it needs rec->heldId. With heldId at 0 a following FcArcQuery
    // offers no delta source, so the file can come whole.
    FcArcCloseFiles(rec);
    rec->heldId = 0;
    FcArcFreeData(rec);
    if (rec->savedDataOnDisk || expanded) {
        ArchiveMgrDeleteFile(mgr, rec->FileId());
        rec->savedDataOnDisk = false;
    }
    report->corrupt = true;
    return FCARC_NOTHING;
}

// Reads the parked download back: FCARC_LATER while the read is under way.
unsigned ReadParked(ArchiveMgr* mgr, FcWriteRec* rec, FcArcReport* report) {
    unsigned fileId = rec->FileId();
    // The flag outlives this call: while the archive loads the stream, later passes come back here
    // and just ask again whether it is loaded.
    if (!rec->savedFileOpened) {
        if (!ArchiveMgrOpenFile(mgr, fileId, FCARC_PARKED_STREAM, FILE_OPEN_READ, &rec->savedFileOpened) ||
            !rec->savedFileOpened) {
            LogPrintf(LOG_ERROR, "FileCli: the parked copy of file %#x cannot be opened", fileId);
            return Corrupt(mgr, rec, report);
        }
    }
    if (!ArchiveMgrIsLoaded(mgr, fileId, FCARC_PARKED_STREAM))
        return FCARC_LATER;
    unsigned bytes;
    const uint8_t* stored = (const uint8_t*)ArchiveMgrRead(mgr, fileId, FCARC_PARKED_STREAM, &bytes);
    unsigned crc, outputBytes, compressedBytes;
    bool valid = FcArcParseTrailer(stored, bytes, &crc, &outputBytes, &compressedBytes);
    if (valid) {
        // Copies the bytes without fill and trailer, since the archive's buffer is given back
        // below. Ten stored bytes sit in a 24-byte stream: 10, then 2 of fill and 12 of trailer.
        unsigned keep = compressedBytes ? compressedBytes : outputBytes;
        rec->data = (uint8_t*)ALLOC(keep);
        memcpy(rec->data, stored, keep);
        rec->crc = crc;
        rec->outputBytes = outputBytes;
        rec->compressedBytes = compressedBytes;
    }
    if (stored)
        ArchiveMgrFreeData(stored);
    ArchiveMgrCloseFile(mgr, fileId, FCARC_PARKED_STREAM, &rec->savedFileOpened);
    if (!valid) {
        LogPrintf(LOG_ERROR, "FileCli: the parked copy of file %#x is not valid", fileId);
        return Corrupt(mgr, rec, report);
    }
    return FCARC_FINISHED;
}

// FCARC_LATER while the delta source is being read, FCARC_NOTHING when the
// file turned out corrupt, else FCARC_FINISHED.
unsigned Decompress(ArchiveMgr* mgr, FcWriteRec* rec, FcArcReport* report) {
    if (rec->heldId && !rec->deltaFileOpened) {
        if (!ArchiveMgrOpenFile(mgr, rec->heldId, 0, FILE_OPEN_READ, &rec->deltaFileOpened) ||
            !rec->deltaFileOpened)
            rec->heldId = 0;  // no delta source: a delta stream then fails its check
    }
    if (rec->deltaFileOpened && !ArchiveMgrIsLoaded(mgr, rec->heldId, 0))
        return FCARC_LATER;
    const void* old = nullptr;
    unsigned oldBytes = 0;
    if (rec->deltaFileOpened)
        old = ArchiveMgrRead(mgr, rec->heldId, 0, &oldBytes);
    uint8_t* output = (uint8_t*)ALLOC(rec->outputBytes);
    // The CRC covers the output and the file id, and is taken once the decompressor reports
    // success. It also catches a delta applied to the wrong source.
    bool good = CmpDecompress(output, rec->outputBytes, rec->data, rec->compressedBytes, oldBytes ? old : nullptr,
                              oldBytes) &&
                FcFileCrc(rec->FileId(), output, rec->outputBytes) == rec->crc;
    if (good && oldBytes && rec->baseId == FILECLI_BASE_DEPENDENCY_TABLE)
        PurgeDroppedBases(mgr, old, oldBytes, output, rec->outputBytes);
    if (old)
        ArchiveMgrFreeData(old);
    FcArcCloseFiles(rec);
    rec->heldId = 0;
    // The compressed form is kept when it stands alone and is smaller: 100 bytes for a 400-byte
    // file move to rec->packed. A delta of 100 bytes is freed, because it cannot be read without
    // its source.
    if (good && !oldBytes && rec->compressedBytes < rec->outputBytes) {
        rec->packed = rec->data;
        rec->packedBytes = rec->compressedBytes;
    } else {
        FREE(rec->data);
    }
    rec->data = nullptr;
    if (!good) {
        FREE(output);
        LogPrintf(LOG_ERROR, "FileCli: file %#x failed its check", rec->FileId());
        return Corrupt(mgr, rec, report);
    }
    rec->data = output;
    // 0 marks the data as plain, so FcArcProcess does not decompress it again on its next visit.
    rec->compressedBytes = 0;
    return FCARC_FINISHED;
}

// True when written; false while an expansion is under way or when it failed.
bool ExpandAndWrite(FcArcState& st, FcWriteRec* rec, bool allowIncremental, bool final, FcArcReport* report) {
    ArchiveMgr* mgr = st.mgr;
    unsigned fileId = rec->FileId();
    // Done on the first visit. When an expansion is being continued, deleting the file would lose
    // the streams it may have written by then.
    if (!rec->incrementalBloat) {
        FcArcCloseFiles(rec);
        rec->heldId = 0;
        rec->savedDataOnDisk = false;
        ArchiveMgrDeleteFile(mgr, fileId);  // the parked copy and old contents
    }
    TArray<uint8_t> newData;
    bool error = false;
    const FileCliBloatProcs* bloat = rec->baseId == FILECLI_BASE_DEPENDENCY_TABLE ? nullptr : st.bloat;
    if (bloat) {
        // With a null state the expansion has to end within one call. Otherwise it keeps its
        // progress in incrementalBloat, and a value left there on return means there is more to
        // do.
        void** state = rec->incrementalBloat || allowIncremental ? &rec->incrementalBloat : nullptr;
        do {
            bloat->expand(fileId, rec->outputBytes, rec->data, &error, &newData, state);
        } while (final && state && *state);
        if (state && *state)
            return false;
    }
    if (error) {
        LogPrintf(LOG_ERROR, "FileCli: file %#x failed to expand", fileId);
        Corrupt(mgr, rec, report, true);
        return false;
    }
    // Expanded contents replace the download. The packed form matches the original bytes, so it is
    // offered just when those are written unchanged.
    if (newData.Count())
        WriteStream(mgr, fileId, 0, newData.Ptr(), newData.Count(), 0);
    else
        WriteStream(mgr, fileId, 0, rec->data, rec->outputBytes, 0, rec->packed, rec->packedBytes);
    DeleteNewerSaved(mgr, fileId, rec->baseId);
    // Present checks this link, so it is made after the contents are written. A file whose id is
    // its own base needs none.
    if (fileId != rec->baseId && !ArchiveMgrLinkFile(mgr, rec->baseId, fileId))
        LogPrintf(LOG_ERROR, "FileCli: base %#x could not be linked to file %#x", rec->baseId, fileId);
    // Handed over after the write and while the record still holds the plain data, which goes when
    // the record is destroyed.
    if (rec->baseId == FILECLI_BASE_DEPENDENCY_TABLE)
        FcReqDepTableArrived(rec->baseId, rec->outputBytes, rec->data);
    return true;
}

}  // namespace

bool FcArcParseTrailer(const uint8_t* stored, unsigned bytes, unsigned* crc, unsigned* outputBytes,
                       unsigned* compressedBytes) {
    if (!stored || bytes <= FCARC_TRAILER_BYTES)
        return false;
    const uint8_t* trailer = stored + bytes - FCARC_TRAILER_BYTES;
    *crc = LeGet32(trailer);
    *outputBytes = LeGet32(trailer + 4);
    *compressedBytes = LeGet32(trailer + 8);
    unsigned body = bytes - FCARC_TRAILER_BYTES;
    unsigned keep = *compressedBytes ? *compressedBytes : *outputBytes;
    // Refuses sizes that would make ReadParked allocate or copy too much: an empty or oversized
    // file, a compressed size above the plain one, or more bytes than come before the trailer.
    // With 10 bytes kept and 2 of fill, body is 12 and the last test passes.
    return *outputBytes && *outputBytes <= FcMaxFileBytes() && *compressedBytes <= *outputBytes && keep <= body;
}

void FcArcCloseFiles(FcWriteRec* rec) {
    ArchiveMgr* mgr = FcArc().mgr;
    // The close goes by the ids in the record, so heldId must still name the opened source;
    // callers clear or change it after this call.
    if (rec->deltaFileOpened)
        ArchiveMgrCloseFile(mgr, rec->heldId, 0, &rec->deltaFileOpened);
    if (rec->savedFileOpened)
        ArchiveMgrCloseFile(mgr, rec->FileId(), FCARC_PARKED_STREAM, &rec->savedFileOpened);
}

void FcArcPark(FcWriteRec* rec) {
    if (!rec->data)
        return;
    // Data read back from a parked copy is still in the archive, so then the memory is just freed.
    if (!rec->savedDataOnDisk) {
        unsigned stored = rec->compressedBytes ? rec->compressedBytes : rec->outputBytes;
        ASSERT_TEXT(stored, "bytes");
        // Rounded up to a multiple of 4: 10 gives 12, and 12 stays 12. ReadParked drops the fill
        // again by the sizes in the trailer.
        unsigned padded = (stored + 3) & ~3u;
        TArray<uint8_t> parked;
        parked.SetCountExact(padded + FCARC_TRAILER_BYTES);
        memcpy(parked.Ptr(), rec->data, stored);
        memset(parked.Ptr() + stored, 0, padded - stored);
        LePut32(parked.Ptr() + padded, rec->crc);
        LePut32(parked.Ptr() + padded + 4, rec->outputBytes);
        LePut32(parked.Ptr() + padded + 8, rec->compressedBytes);
        // Compressed bytes are stored as they are.
        rec->savedDataOnDisk = WriteStream(FcArc().mgr, rec->FileId(), FCARC_PARKED_STREAM, parked.Ptr(),
                                           parked.Count(), rec->compressedBytes ? ARCHIVEMGR_WRITE_RAW : 0);
    }
    FcArcFreeData(rec);
}

void FcArcFreeData(FcWriteRec* rec) {
    FREE(rec->data);
    FREE(rec->packed);
    rec->data = rec->packed = nullptr;
    rec->packedBytes = 0;
}

void FcArcMoveToSaved(ArchiveMgr* mgr, unsigned baseId, unsigned versionId) {
    unsigned savedBase = baseId | FC_SAVED_BIT;
    unsigned savedVersion = versionId | FC_SAVED_BIT;
    DeleteSaved(mgr, savedBase);  // an older saved version gives way
    // Links before it deletes, so the contents stay reachable under the saved ids. If either link
    // fails, the present version is left in place.
    if (!ArchiveMgrLinkFile(mgr, savedVersion, versionId) || !ArchiveMgrLinkFile(mgr, savedBase, savedVersion))
        return;
    ArchiveMgrDeleteFile(mgr, versionId);
    if (baseId != versionId)
        ArchiveMgrDeleteFile(mgr, baseId);
}

void FcArcTidy(ArchiveMgr* mgr, unsigned fileId, unsigned baseId, unsigned* heldId) {
    *heldId = 0;
    unsigned lowest, highest;
    if (ArchiveMgrGetLinkedIdRange(mgr, baseId, &lowest, &highest)) {
        // The base id is itself linked to a lower id, so it does not start its own range and is
        // dropped.
        if (lowest < baseId) {
            ArchiveMgrDeleteFile(mgr, baseId);
        } else if (highest > fileId) {
            // Newer than the wanted file, for example 40 when 30 is wanted, so it is deleted
            // rather than saved as a delta source.
            ArchiveMgrDeleteFile(mgr, highest);
            ArchiveMgrDeleteFile(mgr, baseId);
        } else if (highest != fileId) {
            // With base 10 linked to 20 and 30 wanted, 20 moves to the saved ids, and the lookup
            // below then returns it in *heldId with FC_SAVED_BIT set.
            FcArcMoveToSaved(mgr, baseId, highest);
        }
    }
    unsigned savedBase = baseId | FC_SAVED_BIT;
    if (ArchiveMgrGetLinkedIdRange(mgr, savedBase, &lowest, &highest)) {
        if (lowest < savedBase)
            ArchiveMgrDeleteFile(mgr, savedBase);
        else if ((highest & ~FC_SAVED_BIT) > fileId)
            DeleteSaved(mgr, savedBase);
        else if ((highest & ~FC_SAVED_BIT) < fileId)
            *heldId = highest;
    }
}

unsigned FcArcProcess(FcWriteRec* rec, bool allowDefer, bool final, FcArcReport* report) {
    FcArcState& st = FcArc();
    ArchiveMgr* mgr = st.mgr;
    // Takes the record as far as it will go in one call: read back, decompress, classify, expand,
    // write. Finished stages show in the record's fields, so a call after FCARC_LATER skips what
    // is done.
    ASSERT(rec->busy);
    // When the writer stops or the client closes, data in memory is parked instead of expanded. An
    // expansion under way goes on below and is run to its end.
    if (final && !rec->incrementalBloat) {
        FcArcPark(rec);
        return FCARC_FINISHED;
    }
    if (rec->savedDataOnDisk && !rec->data) {
        unsigned read = ReadParked(mgr, rec, report);
        if (read != FCARC_FINISHED)
            return read;
    }
    if (rec->data && rec->compressedBytes) {
        unsigned result = Decompress(mgr, rec, report);
        if (result != FCARC_FINISHED)
            return result;
    }
    if (!rec->data)
        return FCARC_NOTHING;
    // Classifying needs the plain data, hence its place after Decompress. The result replaces
    // FCARC_UNCLASSIFIED, so later visits reuse it.
    if (rec->expansionFlags & FCARC_UNCLASSIFIED) {
        bool classify = st.bloat && rec->baseId != FILECLI_BASE_DEPENDENCY_TABLE;
        rec->expansionFlags = classify ? st.bloat->classify(rec->outputBytes, rec->data) : 0;
    }
    if (rec->expansionFlags & FILECLI_BLOAT_CLIENT) {
        // With no client left to expand it, the file is parked, and a later FcArcQuery finds the
        // copy.
        if (!st.clientContext) {
            FcArcPark(rec);
            return FCARC_FINISHED;
        }
        if (EventContextGetActive() != st.clientContext)
            return FCARC_NEEDS_CLIENT;
    }
    // The plain data stays in memory, ready to expand once a pass runs without deferring.
    if (allowDefer && (rec->expansionFlags & FILECLI_BLOAT_DEFERRABLE))
        return FCARC_NOTHING;
    return ExpandAndWrite(st, rec, !final, final, report) ? FCARC_FINISHED : FCARC_LATER;
}
