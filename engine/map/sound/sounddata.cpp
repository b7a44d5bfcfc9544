// The "Sound" map chunk: its stored form and the upgrade of version 1.
#include <cwchar>

#include "base/rtl/endian.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"
#include "engine/map/sound/soundint.h"

namespace {

const uint32_t SOUND_MAGIC = 0x6D736E64;  // "dnsm"
const uint32_t SOUND_VERSION = 2;
const uint32_t SOUND_VERSION_1 = 1;
const unsigned HEADER_BYTES = 8;
const unsigned TAG_DEFAULTS = 0;
const unsigned TAG_SOURCES = 1;
const unsigned TAG_END = 255;
const unsigned DEFAULTS_BYTES = 4;
const unsigned RECORD_BYTES = 24;
const unsigned RECORD_1_BYTES = 20;
const unsigned NO_NAME = 0xFFFF;

// The chunk is kept in its stored form: section headers are the tag alone.
const EMapStage STAGE = MAP_STAGE_STRIP;

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    TArray<const wchar_t*> names{64};

    unsigned Left() const { return (unsigned)(end - p); }
    bool Section(unsigned tag) { return MsChunkRead(STAGE, &p, end, tag, nullptr); }
    // A name index: none, or one of the part's names (interned into *name).
    bool Name(unsigned index, const wchar_t** name) {
        *name = nullptr;
        if (index == NO_NAME)
            return true;
        if (index >= names.Count())
            return false;
        *name = SoundNameAddRef(names[index]);
        return true;
    }
};

bool ReadDefaults(Reader* in, MapSound* sound) {
    if (!in->Section(TAG_DEFAULTS) || in->Left() < DEFAULTS_BYTES)
        return false;
    const unsigned blended = LeGet16(in->p), selected = LeGet16(in->p + 2);
    in->p += DEFAULTS_BYTES;
    return in->Name(blended, &sound->defaultBlended) && in->Name(selected, &sound->defaultSelected);
}

bool ReadSources(Reader* in, MapSound* sound) {
    if (!in->Section(TAG_SOURCES) || in->Left() < 2)
        return false;
    const unsigned count = LeGet16(in->p);
    in->p += 2;
    if (in->Left() / RECORD_BYTES < count)
        return false;
    sound->sources.ReserveExtra(count);
    for (unsigned i = 0; i < count; ++i, in->p += RECORD_BYTES) {
        const uint8_t* r = in->p;
        const uint32_t inner = LeGet32(r + 12), outer = LeGet32(r + 16), middle = LeGet32(r + 20);
        if (!inner || inner > middle || middle > outer)
            continue;
        MapSoundSource source{};
        source.x = (float)(int32_t)LeGet32(r + 4);
        source.y = (float)(int32_t)LeGet32(r + 8);
        source.innerSq = (float)inner * (float)inner;
        source.middleSq = (float)middle * (float)middle;
        source.outerSq = (float)outer * (float)outer;
        // Interned before the check of the other index: the source's names
        // are released with it either way.
        const bool named = in->Name(LeGet16(r), &source.blendedName) && in->Name(LeGet16(r + 2), &source.selectedName);
        sound->sources.Add(source);
        if (!named)
            return false;
    }
    return true;
}

// (a + b) / 2 rounded to the nearest, halves to even, in integers: radii
// from the file may lie beyond what a float holds exactly.
uint32_t Halfway(uint32_t a, uint32_t b) {
    const uint64_t sum = (uint64_t)a + b;
    const uint64_t half = sum / 2;
    return (uint32_t)(sum & 1 ? half + (half & 1) : half);
}

}  // namespace

MapSound* MapSoundImport(unsigned dataLength, const void* data, const wchar_t* filenames) {
    MapSound* sound = MapSoundCreateDefault();
    Reader in{(const uint8_t*)data, (const uint8_t*)data + (data ? dataLength : 0)};
    for (const wchar_t* name = filenames; name && *name; name += wcslen(name) + 1)
        in.names.Add(name);
    const bool ok = data && dataLength >= HEADER_BYTES && LeGet32(in.p) == SOUND_MAGIC &&
                    LeGet32(in.p + 4) == SOUND_VERSION && (in.p += HEADER_BYTES, ReadDefaults(&in, sound)) &&
                    ReadSources(&in, sound) && in.Section(TAG_END);
    if (!ok) {
        MapSoundDestroy(sound);
        return nullptr;
    }
    return sound;
}

bool MapSoundUpgrade(unsigned dataLength, const void* data, TArray<uint8_t>* out) {
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + dataLength;
    if (!data || dataLength < HEADER_BYTES || LeGet32(p) != SOUND_MAGIC || LeGet32(p + 4) != SOUND_VERSION_1)
        return false;
    p += HEADER_BYTES;
    MsPut32(out, SOUND_MAGIC);
    MsPut32(out, SOUND_VERSION);
    // Copies one whole section of the raw stage; its tag in *tag.
    auto copySection = [&](unsigned* tag) {
        const uint8_t* start = p;
        unsigned length;
        if (!MsChunkReadAny(MAP_STAGE_RAW, &p, end, tag, &length))
            return false;
        p += length;
        out->Append(start, (unsigned)(p - start));
        return true;
    };
    unsigned tag, length;
    if (!copySection(&tag) || !MsChunkRead(MAP_STAGE_RAW, &p, end, TAG_SOURCES, &length) || length < 2)
        return false;
    const uint8_t* section = p;
    const unsigned count = LeGet16(section);
    if ((length - 2) / RECORD_1_BYTES < count)
        return false;
    p += length;
    unsigned lengthOffset;
    MsChunkWrite(MAP_STAGE_RAW, TAG_SOURCES, 0, &lengthOffset, out);
    MsPut16(out, count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* r = section + 2 + i * RECORD_1_BYTES;
        out->Append(r, RECORD_1_BYTES);
        MsPut32(out, Halfway(LeGet32(r + 12), LeGet32(r + 16)));
    }
    MsChunkPatchLength(MAP_STAGE_RAW, lengthOffset, out);
    // What follows section 1 is copied as it is, up to the end section.
    for (unsigned copied = 0; copied < 2; ++copied) {
        if (!copySection(&tag))
            return false;
        if (tag == TAG_END)
            return true;
    }
    return true;
}
