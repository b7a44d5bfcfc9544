// Effect files ("AMET", version 1): the extra texture layers each effect lays
// over a model's layered materials and the replacement material file of each
// binary material under it, with the shared textures and colours they use.
// The file is kept whole and read in place through self-relative offsets;
// every offset and count is checked against the file's size before it is
// followed, and a record that breaks them fails its lookup.
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "base/rtl/path.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grtexture.h"
#include "engine/model/mdlamet.h"
#include "engine/model/mdlpriv.h"

namespace {

// Parses effect files and answers lookups by effect key from two tables, one filled from an
// archive file id and one from a path. Loading checks the header's arrays, converts the effect
// records inside the loaded bytes and creates the shared textures; the art root must be set before
// that, because relative texture paths are joined to it. Lookups find the effect by binary search,
// then append its layers or lend pointers into the table's bytes, so their results last only until
// that table is destroyed or loaded again.
const uint32_t AMET_MAGIC = 'A' | 'M' << 8 | 'E' << 16 | 'T' << 24;
const unsigned HEADER_BYTES = 0x4C;
const unsigned ENTRY_BYTES = 32;
// Indexed by the op stored in the file: a stored 6 becomes 13. A number past the end becomes 0 and
// does not fail the record.
const uint8_t TEX_OP[] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
const wchar_t DEFAULT_ART_ROOT[] = L"C:\\art\\";

enum : unsigned {
    H_VERSION = 0x04, H_OFFSET = 0x08, H_FLAGS = 0x0C, H_EFFECTS = 0x10, H_EFFECT_KEYS = 0x14,
    H_EFFECT_RECORDS = 0x1C, H_MATERIAL_KEYS_COUNT = 0x20, H_MATERIAL_KEYS = 0x24, H_MATERIAL_TABLES = 0x28,
    H_CONSTANT_NAMES = 0x30, H_TEXTURES_COUNT = 0x34, H_TEXTURES = 0x38, H_COLORS_COUNT = 0x3C, H_COLORS = 0x40,
    H_VECTORS = 0x48,
};

// Rewritten each time an effect table is initialized; ModelArtRoot lends this same buffer, so its
// text can change under a caller that keeps the pointer.
wchar_t s_artRoot[PATH_MAX_CHARS] = L"C:\\art\\";
MdlEffectTable s_tables[2];

}  // namespace

bool CAmetView::U32(size_t at, uint32_t* value) const {
    // Subtracting after the first test avoids the wrap that at + 4 could suffer. With 10 bytes,
    // offset 6 passes and 7 fails.
    if (at > m_size || m_size - at < 4)
        return false;
    *value = LeGet32(m_data + at);
    return true;
}

// The stored offset counts from its own field and is signed, so a target may lie before it: a
// field at 0x14 holding 0x38 leads to 0x4C. With bytes 0, a target exactly at the end of the file
// passes.
bool CAmetView::Ref(size_t at, size_t bytes, size_t* target) const {
    uint32_t rel;
    if (!U32(at, &rel))
        return false;
    const int64_t to = (int64_t)at + (int32_t)rel;
    if (to < 0 || (uint64_t)to > m_size || m_size - (size_t)to < bytes)
        return false;
    *target = (size_t)to;
    return true;
}

bool CAmetView::Array(size_t at, uint32_t count, unsigned size, size_t* target) const {
    // The product needs 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 and pass any
    // check. The comparison with the size also makes the narrowing below lossless.
    const uint64_t bytes = (uint64_t)count * size;
    return bytes <= m_size && Ref(at, (size_t)bytes, target);
}

bool CAmetView::String(size_t at, const wchar_t** text) const {
    size_t to;
    if (!Ref(at, 2, &to))
        return false;
    // The terminator must be found inside the file, so the lent text can be read as an ordinary
    // zero-terminated string.
    for (size_t i = to; i + 2 <= m_size; i += 2) {
        if (!LeGet16(m_data + i)) {
            *text = (const wchar_t*)(m_data + to);
            // Text at an odd offset is refused, as it is read in place as 16-bit characters. The
            // output has already been written by then, so only the result tells whether it may be
            // used.
            return (to & 1) == 0;
        }
    }
    return false;
}

bool CAmetView::String8(size_t at, const char** text) const {
    size_t to;
    if (!Ref(at, 1, &to))
        return false;
    for (size_t i = to; i < m_size; ++i) {
        if (!m_data[i]) {
            *text = (const char*)(m_data + to);
            return true;
        }
    }
    return false;
}

// The header handed back points into the caller's array and lives no longer than its storage. On
// failure it is null, though the array may already hold the file's bytes.
bool AmetLoad(const wchar_t path[], TArray<uint8_t>* bytes, const uint8_t** header) {
    ASSERT_TEXT(path, "filename");
    ASSERT_TEXT(bytes, "dataBuffer");
    ASSERT_TEXT(header, "data");
    *header = nullptr;
    unsigned error = 0;
    HFile file = FileOpenPath(path, FILE_OPEN_READ, &error);
    if (!file)
        return false;
    unsigned size = 0;
    const void* data = FileRead(file, &size);
    const unsigned start = bytes->Count();
    bytes->SetCount(start + size);
    if (size)
        memcpy(bytes->Ptr() + start, data, size);
    FileFreeData(file, data);
    HandleClose(HandleToRec(file));
    const uint8_t* p = bytes->Ptr();
    // The size test must come first: 13 bytes or more cover the whole words at 0, 4 and 8 that the
    // later tests read.
    if (bytes->Count() <= 12 || LeGet32(p) != AMET_MAGIC || LeGet32(p + H_VERSION) != 1 ||
        LeGet32(p + H_OFFSET) >= bytes->Count())
        return false;
    *header = p;
    return true;
}

namespace {

// The effect records converted in place: texture ops and layer flags to the
// graphics layer's, coordinate sources checked. A record that leaves the file
// or holds what cannot be converted is marked and fails its lookups.
void ConvertEffects(MdlEffectTable* t) {
    const CAmetView v = t->View();
    t->effectOk.SetCountExact(t->effectCount);
    for (unsigned e = 0; e < t->effectCount; ++e) {
        // Marked bad before any check, so that each early continue leaves the effect failing its
        // lookups.
        t->effectOk[e] = 0;
        size_t record, ops, kinds, indices, flags, coords;
        uint32_t layers = 0;
        // A record is a flag word, a layer count and five self-relative offsets at 0x08 to 0x18,
        // each to one 4-byte value per layer. The 8 bytes asked for cover the first two words; the
        // offset fields are checked as they are read.
        if (!v.Ref(t->records + 4 * e, 8, &record) || !v.U32(record + 4, &layers) ||
            !v.Array(record + 0x08, layers, 4, &ops) || !v.Array(record + 0x0C, layers, 4, &kinds) ||
            !v.Array(record + 0x10, layers, 4, &indices) || !v.Array(record + 0x14, layers, 4, &flags) ||
            !v.Array(record + 0x18, layers, 4, &coords))
            continue;
        bool ok = true;
        for (uint32_t i = 0; i < layers; ++i) {
            uint8_t* op = t->bytes.Ptr() + ops + 4 * i;
            const uint32_t stored = LeGet32(op);
            // Written back over the stored value, so this suits freshly read bytes only: a stored
            // 1 becomes 3, and a second pass would turn that 3 into 5.
            LePut32(op, stored < sizeof(TEX_OP) ? TEX_OP[stored] : 0);
            uint8_t* f = t->bytes.Ptr() + flags + 4 * i;
            LePut32(f, ModelConvertTexFlags(LeGet32(f)));
            // Negative sources down to -3 are accepted. A lower one fails the whole effect, not
            // just its layer.
            if ((int32_t)LeGet32(t->bytes.Ptr() + coords + 4 * i) < -3)
                ok = false;
        }
        t->effectOk[e] = ok;
    }
}

// The pseudo path of a file id the file gives; false for one no path can name.
bool IdPath(uint32_t id, wchar_t path[PATH_MAX_CHARS]) {
    // Ids start at 1, and 0 names no file. The highest one accepted is FILE_PSEUDO_PATH_IDS
    // itself.
    if (!id || id - 1 >= FILE_PSEUDO_PATH_IDS)
        return false;
    ArchiveFileIdToPath(id, 0, path, PATH_MAX_CHARS);
    return true;
}

// The file's flags decide how the 4 bytes at this offset are read: as a file id, or as a
// self-relative offset to a path under the art root. Null when neither gives a path.
HGrTexture SharedTexture(const MdlEffectTable& t, size_t at) {
    const CAmetView v = t.View();
    wchar_t path[PATH_MAX_CHARS];
    if (t.flags & MDL_EFFECT_FLAG_FILE_IDS) {
        uint32_t id;
        if (!v.U32(at, &id) || !IdPath(id, path))
            return nullptr;
    } else {
        const wchar_t* relative;
        if (!v.String(at, &relative))
            return nullptr;
        PathCombine(path, s_artRoot, relative, PATH_MAX_CHARS);
    }
    return GrTextureCreateFromFile(path, 0);
}

// On failure the table may be partly filled; ModelEffectsInitialize then destroys it.
bool Initialize(MdlEffectTable* t, const wchar_t path[]) {
    const uint8_t* header;
    // AmetLoad accepts files shorter than the full header. This second size test is why the
    // results of the fixed-offset reads below can be ignored.
    if (!AmetLoad(path, &t->bytes, &header) || t->bytes.Count() < HEADER_BYTES)
        return false;
    const CAmetView v = t->View();
    v.U32(H_FLAGS, &t->flags);
    v.U32(H_EFFECTS, &t->effectCount);
    v.U32(H_MATERIAL_KEYS_COUNT, &t->materialKeyCount);
    uint32_t textureCount = 0, colorCount = 0;
    v.U32(H_TEXTURES_COUNT, &textureCount);
    v.U32(H_COLORS_COUNT, &colorCount);
    size_t textures, colors;
    // Once these spans are known to fit, the key searches and the loops over textures and colours
    // read their items without further checks.
    if (!v.Array(H_EFFECT_KEYS, t->effectCount, 4, &t->keys) ||
        !v.Array(H_EFFECT_RECORDS, t->effectCount, 4, &t->records) ||
        !v.Array(H_MATERIAL_KEYS, t->materialKeyCount, 4, &t->materialKeys) ||
        !v.Array(H_MATERIAL_TABLES, t->effectCount, 4, &t->materialTables) ||
        !v.Array(H_TEXTURES, textureCount, 4, &textures) || !v.Array(H_COLORS, colorCount, 4, &colors))
        return false;
    // Set only after every array fits, since MdlEffectFind takes a null header to mean that no
    // file is loaded.
    t->header = header;
    ConvertEffects(t);
    // A texture that cannot be named still adds its null, so positions in the list keep matching
    // the indices the layers store.
    for (uint32_t i = 0; i < textureCount; ++i)
        t->textures.Add(SharedTexture(*t, textures + 4 * i));
    for (uint32_t i = 0; i < colorCount; ++i)
        t->colors.Add(GrTextureCreateSolid(LeGet32(t->bytes.Ptr() + colors + 4 * i)));
    return true;
}

void SetArtRoot() {
    // The call returns 0 when the variable is not set, and the size it needs when the buffer is
    // too small. In both cases the buffer cannot be relied on and the default is copied in.
    const DWORD n = GetEnvironmentVariableW(L"ArtRoot", s_artRoot, PATH_MAX_CHARS);
    if (!n || n >= PATH_MAX_CHARS)
        wcscpy(s_artRoot, DEFAULT_ART_ROOT);
}

// The index of the key in an ascending array of count keys, or count.
unsigned FindKey(const uint8_t* keys, uint32_t count, uint32_t key) {
    // Keys before lo are smaller than the key, those from hi on are not, so the first of equal
    // keys is found. In {10, 20, 30}, 20 gives 1, while 25 stops at 30 and gives 3, the count. An
    // empty array gives 0, which is also its count.
    unsigned lo = 0, hi = count;
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (LeGet32(keys + 4 * mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && LeGet32(keys + 4 * lo) == key ? lo : count;
}

}  // namespace

void ModelEffectsDestroy(MdlEffectTable* t) {
    // The handles have to be closed before the reset below drops the lists that hold them.
    for (HGrTexture texture : t->textures)
        HandleCloseSafe(HandleToRec(texture));
    for (HGrTexture texture : t->colors)
        HandleCloseSafe(HandleToRec(texture));
    *t = MdlEffectTable();
}

// Failure is only logged and the table is left reset; the caller gets no result to test.
void ModelEffectsInitialize(MdlEffectTable* t, const wchar_t path[]) {
    ModelEffectsDestroy(t);
    SetArtRoot();  // the shared textures below are found under it
    if (!Initialize(t, path)) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(path, key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"ModelEffectsInitialize() failed on file '%s'", key);
        ModelEffectsDestroy(t);
    }
}

// Can be called again, as both tables are emptied first. A zero id or a null path leaves its table
// empty.
void ModelSystemInit(unsigned fileIdA, const wchar_t pathB[]) {
    ModelEffectsDestroy(&s_tables[0]);
    ModelEffectsDestroy(&s_tables[1]);
    if (fileIdA) {
        wchar_t path[PATH_MAX_CHARS];
        ArchiveFileIdToPath(fileIdA, 0, path, PATH_MAX_CHARS);
        ModelEffectsInitialize(&s_tables[0], path);
    }
    if (pathB)
        ModelEffectsInitialize(&s_tables[1], pathB);
}

void ModelEffectsShutdown() {
    ModelEffectsDestroy(&s_tables[0]);
    ModelEffectsDestroy(&s_tables[1]);
}

const MdlEffectTable* ModelEffectTable(bool diskFile) {
    return &s_tables[diskFile ? 1 : 0];
}

const wchar_t* ModelArtRoot() {
    return s_artRoot;
}

// With the root C:\art\, C:\art\Props\Rock.mat gives props\rock.mat. The key is emptied first, so
// it is a valid empty string when false is returned.
bool MdlEffectPathKey(const wchar_t materialPath[], wchar_t key[], unsigned chars) {
    ASSERT(chars >= 1);
    wchar_t relative[PATH_MAX_CHARS];
    key[0] = 0;
    if (!OsPathMakeRelative(relative, PATH_REL_FOLDER, s_artRoot, 0, materialPath, PATH_MAX_CHARS))
        return false;
    // Inside the art root the way there starts ".\", or "\" alone when the
    // root ends with its separator (as the default does): the key is the rest.
    const wchar_t* rest = relative;
    if (rest[0] == L'.' && rest[1] == L'\\')
        rest += 2;
    else if (rest[0] == L'\\')
        rest += 1;
    unsigned i = 0;
    // One place is kept for the terminator, so a longer path is cut without notice: 4 chars hold 3
    // letters. Only A to Z are lowered; other letters stay as they are.
    for (const wchar_t* c = rest; *c && i + 1 < chars; ++c)
        key[i++] = *c >= L'A' && *c <= L'Z' ? (wchar_t)(*c - L'A' + L'a') : *c;
    key[i] = 0;
    return true;
}

// UINT32_MAX stands alike for no file loaded, an unknown key and an effect marked bad at load.
unsigned MdlEffectFind(const MdlEffectTable* t, uint32_t key) {
    if (!t->header)
        return UINT32_MAX;
    const unsigned e = FindKey(t->bytes.Ptr() + t->keys, t->effectCount, key);
    return e < t->effectCount && t->effectOk[e] ? e : UINT32_MAX;
}

namespace {

uint32_t ResultFlags(uint32_t recordFlags) {
    return (recordFlags & 0x1 ? MODEL_FLAG_TINT : 0) | (recordFlags & 0x2 ? MODEL_FLAG_EFFECT_TRANSFORM : 0);
}

}  // namespace

// 0 can mean an effect without flags as well as one that was not found.
uint32_t MdlEffectResultFlags(const MdlEffectTable* t, uint32_t key) {
    const unsigned e = MdlEffectFind(t, key);
    size_t record;
    uint32_t recordFlags = 0;
    if (e == UINT32_MAX || !t->View().Ref(t->records + 4 * e, 8, &record) || !t->View().U32(record, &recordFlags))
        return 0;
    return ResultFlags(recordFlags);
}

// Appends after the layers already in the list. Layers beyond maxLayers are dropped and the call
// still succeeds. When a source is missing, the layers appended so far stay counted in layers->n
// and resultFlags is untouched.
bool MdlEffectAppendLayers(const MdlEffectTable* t, uint32_t key, unsigned texAnimCount, unsigned maxLayers,
                           MdlLayerList* layers, uint32_t* resultFlags) {
    const unsigned e = MdlEffectFind(t, key);
    if (e == UINT32_MAX)
        return false;
    const CAmetView v = t->View();
    size_t record = 0, ops = 0, kinds = 0, indices = 0, flags = 0, coords = 0;
    uint32_t recordFlags = 0, count = 0;
    // Checked when the file was loaded.
    v.Ref(t->records + 4 * e, 8, &record);
    v.U32(record, &recordFlags);
    v.U32(record + 4, &count);
    v.Array(record + 0x08, count, 4, &ops);
    v.Array(record + 0x0C, count, 4, &kinds);
    v.Array(record + 0x10, count, 4, &indices);
    v.Array(record + 0x14, count, 4, &flags);
    v.Array(record + 0x18, count, 4, &coords);
    const uint8_t* p = t->bytes.Ptr();
    for (uint32_t i = 0; i < count && layers->n < maxLayers; ++i) {
        const uint32_t kind = LeGet32(p + kinds + 4 * i), index = LeGet32(p + indices + 4 * i);
        HGrTexture texture = nullptr;
        // Kind 0 takes a colour, 1 a shared texture, and 2 leaves the texture null. An index past
        // its list falls through to the last test and fails there: kind 0 with index 5 among 3
        // colours is not kind 2.
        if (kind == 0 && index < t->colors.Count())
            texture = t->colors[index];
        else if (kind == 1 && index < t->textures.Count())
            texture = t->textures[index];
        else if (kind != 2)
            return false;  // a source that is not there: the effect fails
        const unsigned n = layers->n++;
        layers->textures[n] = texture;
        layers->ops[n] = (int)LeGet32(p + ops + 4 * i);
        layers->flags[n] = LeGet32(p + flags + 4 * i);
        layers->coords[n] = (int32_t)LeGet32(p + coords + 4 * i);
        // Record flag 0x2 points every layer of the effect at transform texAnimCount. The same bit
        // reaches the caller as MODEL_FLAG_EFFECT_TRANSFORM.
        layers->transforms[n] = (recordFlags & 0x2) ? (int)texAnimCount : 0;
    }
    *resultFlags |= ResultFlags(recordFlags);
    return true;
}

// Each effect has a table with one 32-byte entry per material key, so a lookup picks the effect's
// table and then the key's column. The entry may be partly written when false is returned, and its
// pointers are lent from the table's bytes.
bool MdlEffectMaterialEntry(const MdlEffectTable* t, uint32_t key, uint32_t materialKey, const wchar_t materialPath[],
                            MdlEffectEntry* entry) {
    const unsigned e = MdlEffectFind(t, key);
    if (e == UINT32_MAX)
        return false;
    const CAmetView v = t->View();
    const uint8_t* p = t->bytes.Ptr();
    // The count itself means that no column was found.
    unsigned column = t->materialKeyCount;
    if (t->flags & MDL_EFFECT_FLAG_FILE_IDS) {
        // With file ids the keys are ascending numbers and materialPath is not used. Otherwise
        // they are offsets to paths, which have no numeric order to search by, so they are
        // compared one by one without regard to case and materialKey is not used.
        column = FindKey(p + t->materialKeys, t->materialKeyCount, materialKey);
    } else {
        for (unsigned i = 0; i < t->materialKeyCount && column == t->materialKeyCount; ++i) {
            const wchar_t* candidate;
            if (v.String(t->materialKeys + 4 * i, &candidate) && !_wcsicmp(candidate, materialPath))
                column = i;
        }
    }
    size_t table, entries;
    if (column >= t->materialKeyCount || !v.Ref(t->materialTables + 4 * e, 4, &table) ||
        !v.Array(table, t->materialKeyCount, ENTRY_BYTES, &entries))
        return false;
    // Column 3 lies 96 bytes into the effect's table.
    const size_t at = entries + (size_t)ENTRY_BYTES * column;
    // Zero means the effect has no replacement for this material, whether the word is an id or an
    // offset.
    uint32_t material = 0;
    v.U32(at, &material);
    if (!material)
        return false;
    if (t->flags & MDL_EFFECT_FLAG_FILE_IDS) {
        if (!IdPath(material, entry->path))
            return false;
    } else {
        const wchar_t* relative;
        if (!v.String(at, &relative) || !relative[0])
            return false;
        PathCombine(entry->path, s_artRoot, relative, PATH_MAX_CHARS);
    }
    uint32_t count;
    size_t kinds, indices;
    // The arrays are checked to lie in the file, but the values in them are handed out raw.
    if (!v.U32(at + 4, &count) || !v.Array(at + 8, count, 4, &kinds) || !v.Array(at + 12, count, 4, &indices))
        return false;
    entry->textureCount = count;
    entry->kinds = p + kinds;
    entry->indices = p + indices;
    uint32_t bindings;
    size_t names, bindingKinds, bindingIndices;
    if (!v.U32(at + 16, &bindings) || !v.Array(at + 20, bindings, 4, &names) ||
        !v.Array(at + 24, bindings, 4, &bindingKinds) || !v.Array(at + 28, bindings, 4, &bindingIndices))
        return false;
    entry->bindingCount = bindings;
    entry->bindingNames = p + names;
    entry->bindingKinds = p + bindingKinds;
    entry->bindingIndices = p + bindingIndices;
    return true;
}

bool MdlEffectBindingValue(const MdlEffectTable* t, uint32_t nameIndex, uint32_t valueIndex, uint32_t* id,
                           float value[4]) {
    // The header gives neither array a count: each item must lie in the file.
    const CAmetView v = t->View();
    size_t names, vectors;
    const char* name;
    if (!t->header || !v.Ref(H_CONSTANT_NAMES, 0, &names) || !v.Ref(H_VECTORS, 0, &vectors))
        return false;
    const uint64_t size = t->bytes.Count();
    // Ref has kept both starts within the file, so the subtractions cannot wrap. With vectors at
    // 100 in a file of 148 bytes, indices 0 to 2 fit and 3 fails. For the name only the start of
    // its offset is tested here; String8 checks the rest of it and the text.
    if (4ull * nameIndex >= size - names || 16ull * valueIndex + 16 > size - vectors ||
        !v.String8(names + 4 * (size_t)nameIndex, &name))
        return false;
    *id = GrMatConstGet(name);
    for (unsigned i = 0; i < 4; ++i)
        value[i] = MdlF32(t->bytes.Ptr() + vectors + 16 * (size_t)valueIndex + 4 * i);
    return true;
}
