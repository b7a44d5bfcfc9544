// The lineage of a skeleton: the animation files its stored list names (and,
// depth first, the files their own lists name), each checked against the
// model's signatures and bone count; their sequences merged by id with the
// earliest file's winning; and the model's sound events bound to the
// sequences in force.
#include <algorithm>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/str.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlpriv.h"

namespace {

// In a sequence record byte 0 is the lineage number of the file it came from, bytes 1 to 4 are the
// id, and bytes 13 and 14 the first action and the one past the last. The merge copies the other
// bytes unread.
const unsigned SEQUENCE_BYTES = 23;
// A stored sound record: time (4 bytes), sequence id (4), offset among the sequences of that id
// (2), then one byte and ten more that pass through to the event.
const unsigned SOUND_RECORD_BYTES = 21;
// Time (4 bytes), the record's single byte widened to 4, and its last ten bytes.
const unsigned SOUND_EVENT_BYTES = 18;
const unsigned MAX_MERGED_SEQUENCES = 65535;
// Stands where a record's sequence id would be; such an event is kept although no sequence matches
// it.
const uint32_t SOUND_WITHOUT_SEQUENCE = 0xd3bdf2c9;
// Lies above any index a list of at most 65535 sequences can have, so these events sort behind all
// bound ones.
const uint32_t SOUND_UNBOUND_INDEX = 0x10000;

// {12, 4, 4} reads a 12-byte head with its key count at offset 4, then 4 bytes a key: a record of
// 3 keys takes 24 bytes.
struct SkipSpec {
    unsigned head;
    unsigned countWord;  // offset in the head of the key count
    unsigned perKey;
};

// Records of a head and per-key bytes, skipped; false when one does not fit.
bool SkipTracks(CMdlCursor* cursor, uint32_t count, const SkipSpec& spec, uint32_t maxKeys = UINT32_MAX) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* head = cursor->Take(spec.head);
        // The product is taken in 64 bits, so a huge count from the file fails to fit instead of
        // wrapping to a small size.
        if (!head || LeGet32(head + spec.countWord) > maxKeys ||
            !cursor->Take((uint64_t)LeGet32(head + spec.countWord) * spec.perKey))
            return false;
    }
    return true;
}

// Walks a bloated skeleton chunk by its header's counts, noting where the
// actions and sequences lie; it must end exactly at the chunk's end.
bool MdlBloatCheckPartialSkeleton(const uint8_t* data, const uint8_t* end, MdlLineageEntry* entry) {
    // The takes follow the order of the blocks in the chunk. Later counts are read from where
    // earlier takes ended, so a block left out or moved would make every following count come from
    // the wrong bytes.
    CMdlCursor cursor(data, end);
    const uint8_t* h = cursor.Take(88);
    if (!h)
        return false;
    entry->boneCount = LeGet32(h + 44);
    if (!cursor.Take(16ull * LeGet32(h + 20)) || !cursor.Take(24ull * LeGet32(h + 52)) ||
        !cursor.Take(16ull * entry->boneCount))
        return false;
    // Each bone has three 16-bit key counts, for keys of 16, 20 and 16 bytes: counts 2, 3, 1 skip
    // 32 + 60 + 16 = 108 bytes.
    for (uint32_t b = 0; b < entry->boneCount; ++b) {
        const uint8_t* keys = cursor.Take(6);
        if (!keys || !cursor.Take(16ull * LeGet16(keys) + 20ull * LeGet16(keys + 2) + 16ull * LeGet16(keys + 4)))
            return false;
    }
    if (!SkipTracks(&cursor, LeGet32(h + 56), {12, 4, 4}, 65535)) {
        LogPrintf(LOG_ERROR, L"PartialSkeleton decomp error");
        return false;
    }
    // All action times (4 bytes each) come before all action ids (1 byte each); the entry keeps
    // pointers into the chunk to both, and the merge writes its list in two passes to match.
    entry->actionCount = LeGet16(h + 60);
    entry->actionTimes = cursor.Take(4ull * entry->actionCount);
    entry->actionIds = cursor.Take(entry->actionCount);
    entry->seqCount = LeGet32(h + 24);
    entry->sequences = cursor.Take((uint64_t)SEQUENCE_BYTES * entry->seqCount);
    if (!entry->actionTimes || !entry->actionIds || !entry->sequences ||
        !SkipTracks(&cursor, LeGet16(h + 82), {16, 12, 4}) ||
        !cursor.Take(22ull * LeGet32(h + 64) + 12ull * LeGet32(h + 68)))
        return false;
    const uint32_t texAnims = LeGet32(h + 72);
    if (!cursor.Take(20ull * texAnims))
        return false;
    for (uint32_t i = 0; i < texAnims; ++i) {
        const uint8_t* keys = cursor.Take(4);
        if (!keys || !cursor.Take(16ull * LeGet16(keys) + 16ull * LeGet16(keys + 2)))
            return false;
    }
    // The last tracks take their counts from single header bytes. Bytes left over fail the walk as
    // much as missing ones do.
    return SkipTracks(&cursor, LeGet16(h + 80), {8, 4, 8}) && SkipTracks(&cursor, h[84], {8, 4, 8}) &&
           SkipTracks(&cursor, h[85], {8, 4, 8}) && SkipTracks(&cursor, h[86], {8, 4, 5}) &&
           SkipTracks(&cursor, h[87], {8, 4, 20}) && cursor.Take(12ull * LeGet16(h + 62)) && cursor.AtEnd();
}

// On failure the file and data may already be set, so the caller has to release through
// CloseStream either way. The riff is written only once the data was read and must therefore be
// null on entry.
bool OpenStream(unsigned fileId, unsigned stream, HFile* file, const void** data, unsigned* bytes, HRiff* riff) {
    unsigned error = 0;
    *file = FileOpen(nullptr, fileId, stream, FILE_OPEN_READ, &error);
    if (!*file) {
        LogPrintf(LOG_ERROR, L"MdlBloat: unable to find anim file 0x%x", fileId);
        return false;
    }
    *data = FileRead(*file, bytes);
    if (!*data || !*bytes) {
        LogPrintf(LOG_ERROR, L"MdlBloat: unable to lock file %x", fileId);
        return false;
    }
    *riff = RiffGetType(*bytes, *data) != RIFF_TYPE_INVALID ? RiffOpen(RIFF_OPEN_NOCOPY, *bytes, *data) : nullptr;
    if (!*riff) {
        LogPrintf(LOG_ERROR, L"failed to create riff");
        return false;
    }
    return true;
}

// Takes whatever part of an open succeeded. The riff was opened over the file's data without a
// copy, so it closes before that data is freed.
void CloseStream(HFile file, const void* data, HRiff riff) {
    if (riff)
        RiffClose(riff);
    if (file) {
        FileFreeData(file, data);
        HandleClose(HandleToRec(file));
    }
}

// The bloated form of a lineage file, walked; false after a log line.
bool MdlBloatOpenBloated(unsigned fileId, MdlLineageEntry* entry) {
    unsigned bytes = 0;
    if (!OpenStream(fileId, MODEL_STREAM_BLOATED, &entry->file, &entry->data, &bytes, &entry->riff))
        return false;
    unsigned chunkBytes = 0;
    const uint8_t* chunk = (const uint8_t*)RiffGetChunk(entry->riff, MODEL_CHUNK_SKELETON, &chunkBytes);
    // The chunk stays locked while the entry points into it; the entry's release gives it back.
    entry->header = chunk;
    if (!chunk || !MdlBloatCheckPartialSkeleton(chunk, chunk + chunkBytes, entry)) {
        LogPrintf(LOG_ERROR, L"MdlBloat: Parse error");
        return false;
    }
    return true;
}

// By file id: names that differ may name one file, the model's own among them.
bool InLineage(const TArray<MdlLineageEntry*>& lineage, unsigned fileId) {
    for (const MdlLineageEntry* entry : lineage) {
        if (entry->fileId == fileId)
            return true;
    }
    return false;
}

// A name of a file's stream, not of the file, would open another stream of it.
bool NamesAStream(const wchar_t name[], unsigned fileId) {
    wchar_t plain[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(fileId, plain, FILE_PSEUDO_PATH_CHARS);
    return StrCmp(plain, name) != 0;
}

// One name of a list: joins the lineage, or is logged and left out.
bool JoinLineage(const wchar_t name[], uint32_t modelSignature, uint32_t visSignature, uint32_t boneCount,
                 TArray<MdlLineageEntry*>* lineage, MdlSkeletonOut* result) {
    // The checks run from cheap to costly: the name, the files already joined and the limit on
    // their number come before anything is opened.
    unsigned stream;
    const unsigned fileId = ExtractArchiveFileId(name, &stream);
    // The entry belongs to this function until it is added to the lineage; each refusal ends in
    // the one block below that frees it along with the file it may have opened.
    MdlLineageEntry* entry = new MdlLineageEntry;
    bool ok = false;
    if (!fileId || NamesAStream(name, fileId)) {
        // Lineage files live in the archive beside the model; a disk name has no folder to be taken from.
    } else if (InLineage(*lineage, fileId)) {
        LogPrintf(LOG_ERROR, L"MdlBloat: anim file %s is already in the lineage", name);
    } else if (lineage->Count() >= MDL_MAX_LINEAGE) {
        LogPrintf(LOG_ERROR, L"MdlBloat: lineage holds more than %u files", MDL_MAX_LINEAGE);
    } else if (MdlBloatOpenBloated(fileId, entry)) {
        // The header's words at 12 and 16 are the model and vis signatures. Both must equal the
        // model's, and so must the bone count.
        const uint8_t* h = entry->header;
        if (LeGet32(h + 12) != modelSignature)
            LogPrintf(LOG_ERROR, L"MdlBloat: Model signatures differ");
        else if (entry->boneCount != boneCount)
            LogPrintf(LOG_ERROR, L"MdlBloat: Animation counts differ");
        else if (LeGet32(h + 16) != visSignature)
            LogPrintf(LOG_ERROR, L"MdlBloat: Vis signatures differ");
        else
            ok = true;
    }
    if (!ok) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(name, key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"failed to combine skeleton %s", key);
        MdlLineageEntryFree(entry);
        return false;
    }
    entry->name.Append(name, StrLen(name) + 1);
    entry->fileId = fileId;
    // Its place in the lineage: it ranks the file when ids collide in the merge, and becomes byte
    // 0 of the sequences taken from it.
    entry->skelIndex = lineage->Count();
    lineage->Add(entry);
    ++result->lineageAdded;
    // Names are written as 16-bit little-endian units with their terminator, which keeps them
    // apart in the one byte run: "ab" becomes the six bytes 61 00 62 00 00 00.
    for (const wchar_t* c = name;; ++c) {
        uint8_t unit[2];
        LePut16(unit, (uint16_t)*c);
        result->lineageNames.Append(unit, 2);
        if (!*c)
            break;
    }
    return true;
}

// The record points into the entry's locked chunk, so the entries have to outlive the merge.
struct SeqInfo {
    const MdlLineageEntry* entry;
    uint32_t id;
    const uint8_t* record;
    bool dropped;
};

}  // namespace

// Undoes a full or a half-finished open. The chunk is given back first, while its riff is still
// open.
void MdlLineageEntryFree(MdlLineageEntry* entry) {
    if (entry->header)
        RiffReleaseChunk(entry->riff, MODEL_CHUNK_SKELETON);
    CloseStream(entry->file, entry->data, entry->riff);
    delete entry;
}

// Each file's own list is followed before the next name of this one. If the model names A and B,
// and A names C, the lineage grows A, C, B, and C's sequences win over B's. A name that was
// refused is not followed; since a file already in the lineage is refused, lists that name each
// other come to an end.
void MdlDecompCombineSkeletons(HRiff container, uint32_t modelSignature, uint32_t visSignature, uint32_t boneCount,
                               TArray<MdlLineageEntry*>* lineage, MdlSkeletonOut* result, unsigned depth) {
    unsigned bytes = 0;
    const uint8_t* list = (const uint8_t*)RiffGetChunk(container, MDL_STORED_LINEAGE, &bytes);
    if (!list)
        return;
    CMdlStringList names;
    // Names are read only when the first word is 1 and the next is not zero; any other list counts
    // as empty, and nothing joins.
    if (bytes >= 8 && LeGet32(list) == 1 && LeGet32(list + 4))
        names.Read(list + 4, bytes - 4);
    RiffReleaseChunk(container, MDL_STORED_LINEAGE);
    if (names.Count() && depth >= MODEL_MAX_LINEAGE_DEPTH) {
        LogPrintf(LOG_ERROR, L"MdlBloat: lineage nested deeper than %u files", MODEL_MAX_LINEAGE_DEPTH);
        return;
    }
    for (unsigned i = 0; i < names.Count(); ++i) {
        const wchar_t* name = names.Get(i);
        // One refused name does not stop the rest of the list.
        if (!JoinLineage(name, modelSignature, visSignature, boneCount, lineage, result))
            continue;
        unsigned stream;
        const unsigned fileId = ExtractArchiveFileId(name, &stream);
        HFile file = nullptr;
        const void* data = nullptr;
        HRiff riff = nullptr;
        // The bloated stream was walked by the join; the list of further names is in the stored
        // one. If that cannot be opened the file stays in the lineage and only its own names are
        // passed over.
        if (OpenStream(fileId, MODEL_STREAM_STORED, &file, &data, &bytes, &riff))
            MdlDecompCombineSkeletons(riff, modelSignature, visSignature, boneCount, lineage, result, depth + 1);
        CloseStream(file, data, riff);
    }
}

// Returns false when there is nothing to merge, a record is malformed or the actions do not fit.
// The output arrays may by then hold some records, so the caller must not use them after a
// failure.
bool MdlDecompMergeSequences(const TArray<MdlLineageEntry*>& lineage, TArray<uint8_t>* actions, unsigned* actionCount, TArray<uint8_t>* sequences,
                             unsigned* seqCount) {
    TArray<SeqInfo> infos;
    for (const MdlLineageEntry* entry : lineage) {
        for (unsigned i = 0; i < entry->seqCount; ++i) {
            const uint8_t* seq = entry->sequences + SEQUENCE_BYTES * i;
            if (seq[0])
                continue;  // merged into that file from its own lineage: its list contributes it here
            // An id of zero or a bad action range in any one file fails the whole merge, not just
            // that sequence.
            const uint32_t id = LeGet32(seq + 1);
            // A sequence's actions lie within its file's list.
            if (!id || seq[14] < seq[13] || seq[14] > entry->actionCount)
                return false;
            infos.Add(SeqInfo{entry, id, seq, false});
        }
    }
    if (!infos.Count())
        return false;
    // Sorted by id, then by lineage order; being stable, the sort keeps a file's own sequences of
    // one id in their order, which a sound record's offset counts on. The binary search in
    // MdlDecompBindSoundEvents needs the ids rising.
    std::stable_sort(infos.begin(), infos.end(), [](const SeqInfo& a, const SeqInfo& b) {
        return a.id != b.id ? a.id < b.id : a.entry->skelIndex < b.entry->skelIndex;
    });
    // Within a run of one id only the earliest file's sequences stay.
    for (unsigned start = 0; start < infos.Count();) {
        unsigned end = start + 1;
        while (end < infos.Count() && infos[end].id == infos[start].id)
            ++end;
        // The files are compared, not the records: if file 0 has id 5 twice and file 2 has it
        // once, both of file 0's stay and file 2's goes.
        for (unsigned i = start; i < end; ++i)
            infos[i].dropped = infos[i].entry != infos[start].entry;
        start = end;
    }
    unsigned kept = 0;
    for (const SeqInfo& info : infos)
        kept += !info.dropped;
    if (kept > MAX_MERGED_SEQUENCES) {
        LogPrintf(LOG_ERROR, L"skeleton exceeds maximum sequences after combination");
        infos.SetCountExact(MAX_MERGED_SEQUENCES);
    }

    // Sequences with their actions renumbered into one list.
    unsigned total = 0;
    *seqCount = 0;
    for (const SeqInfo& info : infos) {
        if (info.dropped)
            continue;
        const uint8_t* seq = info.record;
        // With 250 actions placed, a span of 4 is numbered 250 to 254, while a span of 6 would end
        // at 256 and fails the merge. A span of 0 is allowed and adds no actions.
        const unsigned span = seq[14] - seq[13];
        // Action numbers are bytes.
        if (total + span > 255)
            return false;
        uint8_t out[SEQUENCE_BYTES];
        // Changed in a copy: the source's own action numbers are still needed by the passes below.
        memcpy(out, seq, SEQUENCE_BYTES);
        out[0] = (uint8_t)info.entry->skelIndex;
        out[13] = (uint8_t)total;
        out[14] = (uint8_t)(total + span);
        sequences->Append(out, SEQUENCE_BYTES);
        ++*seqCount;
        total += span;
    }
    // All times first, then all ids. Both passes visit the kept sequences in the order of the loop
    // above, so the numbers given there match the places the actions land in.
    for (unsigned pass = 0; pass < 2; ++pass) {
        for (const SeqInfo& info : infos) {
            const uint8_t* seq = info.record;
            if (info.dropped || seq[13] >= seq[14])
                continue;
            if (pass == 0)
                actions->Append(info.entry->actionTimes + 4 * seq[13], 4 * (seq[14] - seq[13]));
            else
                actions->Append(info.entry->actionIds + seq[13], seq[14] - seq[13]);
        }
    }
    *actionCount = total;
    return true;
}

// Needs the sequences sorted by id. Records that match none are logged and left out, so the event
// count can be below recordCount.
void MdlDecompBindSoundEvents(const wchar_t modelName[], const TArray<uint8_t>& records, unsigned recordCount,
                              const uint8_t* mapRecords, unsigned mapCount, const uint8_t* sequences,
                              unsigned seqCount, TArray<uint8_t>* out, unsigned* eventCount) {
    struct Event {
        uint32_t index;
        int32_t time;
        const uint8_t* record;
    };
    TArray<Event> events;
    for (unsigned i = 0; i < recordCount; ++i) {
        const uint8_t* r = records.Ptr() + SOUND_RECORD_BYTES * i;
        const uint32_t id = LeGet32(r + 4), offset = LeGet16(r + 8);
        // Ends at the first sequence whose id is not below the wanted one, or at seqCount.
        unsigned low = 0, high = seqCount;
        while (low < high) {
            const unsigned mid = (low + high) / 2;
            if (LeGet32(sequences + SEQUENCE_BYTES * mid + 1) < id)
                low = mid + 1;
            else
                high = mid;
        }
        // The offset picks one of several sequences with the same id, and the id is checked again
        // because it may run past them. With ids 5, 5, 9 and id 5, offset 1 binds to index 1;
        // offset 2 lands on id 9 and counts as missing.
        const uint64_t index = (uint64_t)low + offset;
        if (index < seqCount && LeGet32(sequences + SEQUENCE_BYTES * index + 1) == id) {
            events.Add(Event{(uint32_t)index, (int32_t)LeGet32(r), r});
        } else if (id == SOUND_WITHOUT_SEQUENCE) {
            // The record's own time is dropped, so these events all tie and keep the order of
            // their records.
            events.Add(Event{SOUND_UNBOUND_INDEX, 0, r});
        } else {
            wchar_t key[PATH_MAX_CHARS];
            ModelFileNameKey(modelName, key, PATH_MAX_CHARS);
            LogPrintf(LOG_ERROR, L"Model (%s): Sound effect missing sequence %u:%u", key, id, offset);
        }
    }
    // Groups the events by sequence, in rising time within each.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.index != b.index ? a.index < b.index : a.time < b.time;
    });
    // The output is all indices, then all event blocks, then the 12-byte map records unchanged:
    // two events take 8 + 36 bytes ahead of the map. Both loops must run over the same order,
    // since a block is matched to its index by place alone.
    for (const Event& e : events) {
        uint8_t word[4];
        LePut32(word, e.index);
        out->Append(word, 4);
    }
    for (const Event& e : events) {
        uint8_t block[SOUND_EVENT_BYTES];
        LePut32(block, (uint32_t)e.time);
        LePut32(block + 4, e.record[10]);
        memcpy(block + 8, e.record + 11, 10);
        out->Append(block, SOUND_EVENT_BYTES);
    }
    out->Append(mapRecords, 12 * mapCount);
    *eventCount = events.Count();
}
