// The stored skeleton chunk expanded into the bloated one: sections moved
// into the loader's order, the key lists of bones and texture animations
// decoded, the sequences of the model's lineage merged in and its sound
// events bound to sequence indices.
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/str.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlpriv.h"

namespace {

// Together 88 bytes. The fields filled during the expansion run from offset 44 to the single byte
// at 87, which uses up the extra part.
const unsigned STORED_HEADER_BYTES = 44;
const unsigned BLOATED_EXTRA_BYTES = 44;
// A stored sequence lacks the leading lineage index byte of the bloated one, hence 22 against 23.
const unsigned STORED_SEQUENCE_BYTES = 22;
const unsigned SEQUENCE_BYTES = 23;

// Bits of the header word at offset 8 that tell which sections follow. Their values do not give
// the order in the stream; MdlDecompSkeleton does, where sounds (0x200) come before colours
// (0x40).
enum : uint32_t {
    BUILD_ATTACH = 0x8,
    BUILD_BONES = 0x10,
    BUILD_TEX_ANIMS = 0x20,
    BUILD_COLOR = 0x40,
    BUILD_VIS = 0x80,
    BUILD_ACTIONS = 0x100,
    BUILD_SOUNDS = 0x200,
    BUILD_SCALE = 0x400,
    BUILD_FLOAT = 0x800,
    BUILD_VEC4 = 0x1000,
    BUILD_BYTE = 0x2000,
    BUILD_DEFORMERS = 0x4000,
    BUILD_EVENTS = 0x8000,
};

void AppendU16(TArray<uint8_t>* out, uint32_t value) {
    uint8_t bytes[2];
    LePut16(bytes, value);
    out->Append(bytes, 2);
}

// Key times and 12-byte values of one track.
bool DecodeTrack(CMdlCursor* cursor, unsigned keys, TArray<uint8_t>* out) {
    // Packed times have no stored length. The decoder moves a local pointer, and the cursor is
    // then advanced by the distance covered, so that the 12-byte values are read from the right
    // place.
    const uint8_t* at = cursor->At();
    const uint8_t* end = at + cursor->Left();
    if (!ExpandUnsignedDeltaDeltaVLEToDword(out, &at, end, keys))
        return false;
    cursor->Take((uint64_t)(at - cursor->At()));
    return cursor->CopyTo(out, 12ull * keys);
}

// Splits the bones into two arrays, since the bloated form lists the heads of all bones before the
// first key block. A stored bone is a 22-byte head followed directly by its three tracks.
bool MdlDecompBones(CMdlCursor* cursor, TArray<uint8_t>* heads, TArray<uint8_t>* keys, uint32_t* count,
                    uint32_t* popCount) {
    // A bone takes at least its 22 head bytes, so a count too large for the chunk is refused
    // before any bone is decoded. The 64-bit product cannot wrap.
    if (!cursor->U32(count) || !cursor->U32(popCount) || (uint64_t)*count * 22 > cursor->Left())
        return false;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint8_t* head = cursor->Take(22);
        if (!head)
            return false;
        heads->Append(head, 16);
        // The three key counts move from the head to the front of the key block. Counts of 2, 3
        // and 1 give a block of 6 + 2 * 16 + 3 * 20 + 1 * 16 = 114 bytes: a time is 4 bytes, a
        // plain value 12 and a quaternion 16.
        const unsigned p = LeGet16(head + 16), r = LeGet16(head + 18), s = LeGet16(head + 20);
        keys->Append(head + 16, 6);
        if (!DecodeTrack(cursor, p, keys))
            return false;
        const uint8_t* at = cursor->At();
        if (!ExpandEulerVLEToQuaternion(keys, &at, at + cursor->Left(), r))
            return false;
        // Rotation times come first, then the quaternions; the bloated block holds them in that order.
        cursor->Take((uint64_t)(at - cursor->At()));
        if (!DecodeTrack(cursor, s, keys))
            return false;
    }
    return true;
}

// Works like the bones, with 20 head bytes kept and two key counts moved to the key block. Counts
// of 1 and 2 give 4 + 16 + 32 = 52 bytes of keys.
bool MdlDecompTexAnims(CMdlCursor* cursor, TArray<uint8_t>* heads, TArray<uint8_t>* keys, uint32_t* count,
                       uint32_t* extra) {
    if (!cursor->U32(count) || !cursor->U32(extra) || (uint64_t)*count * 24 > cursor->Left())
        return false;
    for (uint32_t i = 0; i < *count; ++i) {
        const uint8_t* head = cursor->Take(24);
        if (!head)
            return false;
        heads->Append(head, 20);
        keys->Append(head + 20, 4);
        if (!DecodeTrack(cursor, LeGet16(head + 20), keys) || !DecodeTrack(cursor, LeGet16(head + 22), keys))
            return false;
    }
    return true;
}

bool MdlDecompModelEvents(CMdlCursor* cursor, TArray<uint8_t>* out, uint32_t* count) {
    if (!cursor->U32(count))
        return false;
    // Stored as three separate lists, six bytes per event. The times stay one list, while kind and
    // name bytes are paired and widened to 32 bits, which makes 12 bytes per event.
    const uint8_t* times = cursor->Take(4ull * *count);
    const uint8_t* kinds = cursor->Take(*count);
    const uint8_t* names = cursor->Take(*count);
    if (!times || !kinds || !names)
        return false;
    out->Append(times, 4 * *count);
    for (uint32_t i = 0; i < *count; ++i) {
        uint8_t event[8];
        LePut32(event, kinds[i]);
        LePut32(event + 4, names[i]);
        out->Append(event, 8);
    }
    return true;
}

// Sound records widened to 21 bytes (the offset a u16), and the map records.
bool MdlDecompSoundRecords(CMdlCursor* cursor, TArray<uint8_t>* records, unsigned* count, const uint8_t** map,
                           unsigned* mapCount) {
    uint32_t word, m;
    if (!cursor->U32(&word) || !cursor->U32(&m))
        return false;
    *count = word & 0xFFFF;
    // The low half of the word is the record count and bit 16 selects the record size: 0x10003
    // means three records of 21 bytes, 3 means three of 20. The map records follow in either case.
    const bool wide = (word & 0x10000) != 0;
    const uint8_t* stored = cursor->Take((uint64_t)*count * (wide ? 21 : 20));
    *map = cursor->Take(12ull * m);
    if (!stored || !*map)
        return false;
    *mapCount = m;
    if (wide) {
        records->Append(stored, 21 * *count);
        return true;
    }
    // Bytes 0 to 7 are copied, byte 8 becomes a 16-bit value and the last 11 follow: 8 + 2 + 11 =
    // 21, the layout of a wide record.
    for (unsigned i = 0; i < *count; ++i, stored += 20) {
        records->Append(stored, 8);
        AppendU16(records, stored[8]);
        records->Append(stored + 9, 11);
    }
    return true;
}

// Stored sequences in the bloated form: the lineage index first, loop start before value.
void ConvertSequences(const uint8_t* stored, unsigned count, TArray<uint8_t>* out) {
    for (unsigned i = 0; i < count; ++i, stored += STORED_SEQUENCE_BYTES) {
        uint8_t seq[SEQUENCE_BYTES];
        // Index 0 is the model's own place in the lineage. It shifts the other fields by one, so
        // the sequence id starts at byte 1.
        seq[0] = 0;
        memcpy(seq + 1, stored, 14);
        // The last two stored words trade places: bytes 18 to 21 go to 15, and bytes 14 to 17 go
        // to 19.
        memcpy(seq + 15, stored + 18, 4);
        memcpy(seq + 19, stored + 14, 4);
        out->Append(seq, SEQUENCE_BYTES);
    }
}

// Holds the decoded sections until the output is written, because the stored order differs from
// the bloated one. The sound map is not copied and points into the stored chunk.
struct Sections {
    TArray<uint8_t> boneHeads, boneKeys, actions, sequences, deformers, soundRecords;
    TArray<uint8_t> colour, texAnimHeads, texAnimKeys, floats, bytes, vec4s, events, vis, scales;
    const uint8_t* soundMap = nullptr;
    unsigned soundCount = 0, soundMapCount = 0;
    uint32_t actionCount = 0;
};

// Owns the lineage entries, so that each return of the expansion frees them, the failing ones
// included.
class CLineage {
public:
    ~CLineage() {
        for (MdlLineageEntry* entry : m_entries)
            MdlLineageEntryFree(entry);
    }
    TArray<MdlLineageEntry*> m_entries;
};

}  // namespace

// Reads the stored sections in their order into Sections, patching header counts on the way, then
// merges the lineage and appends the sections in the loader's order. Bounds and attachments go
// straight to the output, as they lead in both forms. A chunk of four bytes or fewer succeeds and
// leaves out empty.
bool MdlDecompSkeleton(const uint8_t* data, const uint8_t* end, TArray<uint8_t>* out, const wchar_t modelName[],
                       HRiff input, MdlSkeletonOut* result) {
    result->classFlags = 0;
    result->boundCount = 0;
    if (end - data <= 4)
        return true;
    CMdlCursor cursor(data, end);
    const unsigned headerAt = out->Count();
    const uint8_t* header = MdlCopyHeader(&cursor, STORED_HEADER_BYTES, BLOATED_EXTRA_BYTES, out);
    if (!header)
        return false;
    result->classFlags = LeGet32(header + 28);
    const uint32_t build = LeGet32(header + 8);
    // A count the bloated field cannot hold fails the chunk rather than wrap.
    auto put32 = [&](unsigned offset, uint32_t value) { LePut32(out->Ptr() + headerAt + offset, value); };
    auto put = [&](unsigned offset, unsigned bytes, uint32_t value) {
        uint8_t* h = out->Ptr() + headerAt + offset;
        if (bytes == 2)
            LePut16(h, value);
        else
            *h = (uint8_t)value;
        // The value is stored first, cut to the field, and the result says whether it fitted:
        // 70000 in two bytes stores 4464 and returns false, so callers must test it.
        return value < 1ull << 8 * bytes;
    };

    const uint32_t bounds = LeGet32(header + 20), seqCount = LeGet32(header + 24);
    if ((uint64_t)bounds * 16 > cursor.Left())
        return false;
    const uint8_t* boundRecords = cursor.Take(16ull * bounds);
    out->Append(boundRecords, 16 * bounds);
    // The bounds are also handed back apart from the chunk, for use by the caller.
    result->boundingCylinders.Append(boundRecords, 16 * bounds);
    result->boundCount = bounds;
    uint32_t count, extra;
    if (build & BUILD_ATTACH) {
        if (!cursor.U32(&count) || !cursor.CopyTo(out, 24ull * count))
            return false;
        put32(52, count);
    }
    Sections s;
    uint32_t boneCount = 0;
    if (build & BUILD_BONES) {
        if (!MdlDecompBones(&cursor, &s.boneHeads, &s.boneKeys, &boneCount, &extra))
            return false;
        put32(44, boneCount);
        put32(48, extra);
    }
    if (build & BUILD_ACTIONS) {
        // Five bytes per action, but not as pairs: the 32-bit times come first as one list and the
        // id bytes follow. The count is written to the header later, as the merge may change it.
        if (!cursor.U32(&s.actionCount) || !cursor.CopyTo(&s.actions, 5ull * s.actionCount))
            return false;
    }
    const uint8_t* storedSequences = cursor.Take((uint64_t)seqCount * STORED_SEQUENCE_BYTES);
    if (!storedSequences)
        return false;
    ConvertSequences(storedSequences, seqCount, &s.sequences);
    uint32_t deformers = 0;
    if (build & BUILD_DEFORMERS &&
        (!MdlCopyCounted(&cursor, 16, MdlDeformerBody, &s.deformers, &deformers) || !deformers))
        return false;
    if (build & BUILD_SOUNDS &&
        !MdlDecompSoundRecords(&cursor, &s.soundRecords, &s.soundCount, &s.soundMap, &s.soundMapCount))
        return false;
    if (build & BUILD_COLOR) {
        if (!MdlCopyCounted(&cursor, 8, MdlKeys8Body, &s.colour, &count))
            return false;
        if (!put(80, 2, count))
            return false;
    }
    if (build & BUILD_TEX_ANIMS) {
        if (!MdlDecompTexAnims(&cursor, &s.texAnimHeads, &s.texAnimKeys, &count, &extra))
            return false;
        put32(72, count);
        put32(76, extra);
    }
    // Three sections that differ only in record body, destination and the one-byte header field of
    // their count. The order of the table is their order in the stream.
    const struct {
        uint32_t bit;
        unsigned head;
        FMdlBodySize body;
        TArray<uint8_t>* out;
        unsigned offset, bytes;
    } tracks[] = {{BUILD_FLOAT, 8, MdlKeys8Body, &s.floats, 85, 1},  {BUILD_BYTE, 8, MdlKeys5Body, &s.bytes, 86, 1},
                  {BUILD_VEC4, 8, MdlKeys20Body, &s.vec4s, 87, 1}};
    for (const auto& t : tracks) {
        if (build & t.bit) {
            if (!MdlCopyCounted(&cursor, t.head, t.body, t.out, &count))
                return false;
            if (!put(t.offset, t.bytes, count))
                return false;
        }
    }
    if (build & BUILD_EVENTS) {
        if (!MdlDecompModelEvents(&cursor, &s.events, &count))
            return false;
        if (!put(62, 2, count))
            return false;
    }
    if (build & BUILD_VIS) {
        if (!MdlCopyCounted(&cursor, 12, MdlVisTrackBody, &s.vis, &count))
            return false;
        put32(56, count);
    }
    if (build & BUILD_SCALE) {
        if (!MdlCopyCounted(&cursor, 8, MdlKeys8Body, &s.scales, &count))
            return false;
        if (!put(84, 1, count))
            return false;
    }
    // Written whether or not the section was present; without it the count is 0.
    if (!put(82, 2, deformers))
        return false;

    // The lineage: the model's own skeleton first.
    CLineage lineage;
    MdlLineageEntry* own = new MdlLineageEntry;
    own->name.Append(modelName, StrLen(modelName) + 1);
    own->fileId = ExtractArchiveFileId(modelName, nullptr);
    own->boneCount = boneCount;
    own->actionCount = s.actionCount;
    // These pointers borrow from s, which is declared before the lineage and so outlives it. The
    // action and sequence arrays must not grow from here on, or the entry would point at freed
    // memory.
    own->actionTimes = s.actions.Ptr();
    own->actionIds = s.actions.Ptr() + 4 * s.actionCount;
    own->sequences = s.sequences.Ptr();
    own->seqCount = seqCount;
    lineage.m_entries.Add(own);
    // Adds the entries of related files behind the model's own. The two header words are the
    // signatures passed along for the match, and the last argument starts the recursion depth at
    // 0.
    MdlDecompCombineSkeletons(input, LeGet32(header + 12), LeGet32(header + 16), boneCount, &lineage.m_entries,
                              result, 0);

    // From here the append order is the bloated layout. The visibility tracks come right after the
    // bone keys although they were read near the end.
    out->AppendArray(s.boneHeads);
    out->AppendArray(s.boneKeys);
    out->AppendArray(s.vis);
    const TArray<uint8_t>* sequences = &s.sequences;
    unsigned sequenceCount = seqCount;
    TArray<uint8_t> mergedActions, mergedSequences;
    // With no relatives the stored actions and sequences are used as they are, and the sequence
    // count copied with the header at offset 24 is already right.
    if (lineage.m_entries.Count() == 1) {
        // The file's own order is kept, and sound events are bound by halves in it.
        if (!MdlIdsAscend(s.sequences.Ptr(), seqCount, SEQUENCE_BYTES, 1))
            return false;
        out->AppendArray(s.actions);
        if (!put(60, 2, s.actionCount))
            return false;
    } else {
        unsigned actionCount;
        if (!MdlDecompMergeSequences(lineage.m_entries, &mergedActions, &actionCount, &mergedSequences,
                                     &sequenceCount))
            return false;
        out->AppendArray(mergedActions);
        if (!put(60, 2, actionCount))
            return false;
        // The merge can add sequences, so the count that came with the stored header is replaced.
        // The pointer is switched as well, so that the append and the sound binding below see the
        // same list.
        put32(24, sequenceCount);
        sequences = &mergedSequences;
    }
    out->AppendArray(*sequences);
    out->AppendArray(s.deformers);
    unsigned events = 0;
    // Must run after the lineage is settled, because events refer to sequences by index and a
    // merge changes the indices. The events are appended right behind the deformers.
    MdlDecompBindSoundEvents(modelName, s.soundRecords, s.soundCount, s.soundMap, s.soundMapCount, sequences->Ptr(),
                             sequenceCount, out, &events);
    put32(64, events);
    put32(68, s.soundMapCount);

    // The rest of the layout. Sections that were absent are empty arrays and add nothing.
    for (const TArray<uint8_t>* section :
         {&s.texAnimHeads, &s.texAnimKeys, &s.colour, &s.scales, &s.floats, &s.bytes, &s.vec4s, &s.events})
        out->AppendArray(*section);
    return true;
}
