/*
 * Lays foot strikes as small meshes into per-chunk dynamic geometries and hands the models near
 * the camera to the renderer. AvFootprintAdd filters a strike, picks its look by surface, has the
 * mesh built into shared scratch arrays and stores it in the chunk: by Append while there is room,
 * by Overwrite once the chunk has become a ring. AvFootprintCollect draws the chunks around the
 * eye and thereby keeps them from eviction. AvFootprintInit must run first, since it chooses
 * between the shaded and the plain path, which fixes the material and the vertex layout of every
 * chunk.
 */
#include "qm/agentview/avfootprint.h"

#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/fifo.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "qm/agentview/avfootprintint.h"
#include "qm/agentview/avgrid.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avutil.h"

namespace {

const float HALF_EXTENT = 7;  // the print's reach from the foot at scale 1
const uint32_t FVF_SHADED = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT | GR_FVF_TEXCOORDS(1);
const uint32_t FVF_PLAIN = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
const unsigned RENDER_PASS = 2;
const unsigned TEXTURE_SHADED = 191423, TEXTURE_PLAIN = 87548;
const uint32_t CAPS_PIXEL_SHADERS = 0x8000, CAPS_VERTEX_SHADERS = 0x800000, CAPS_NO_SHADED_PRINTS = 0x200;
const uint32_t PLAIN_LAYER_FLAGS = GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V;
const unsigned PLAIN_SORT = 4;

// Surfaces that take no prints, and the plain path's rows.
const unsigned NO_PRINT_SURFACES[] = {8, 12, 28, 40};
const unsigned PLAIN_ROW0_SURFACES[] = {24, 44, 48};

// The shaded path by surface / 4: the print's strength and its atlas row.
struct SurfaceLook {
    float strength;
    unsigned row;
};
// Surface 44 is entry 11, strength 0.15 in row 0; surface 48 is entry 12, strength 4 in row 1.
// From 52 on SHADED_OTHER applies.
const SurfaceLook SHADED_LOOKS[] = {{0, 0},   {1, 0}, {1, 0}, {4, 0}, {4, 0},    {1, 0}, {0.1f, 0},
                                    {4, 0},   {1, 0}, {1, 0}, {2, 0}, {0.15f, 0}, {4, 1}};
static_assert(sizeof(SHADED_LOOKS) / sizeof(SHADED_LOOKS[0]) == 13);
const SurfaceLook SHADED_OTHER = {1, 0};

// What one print occupies, kept oldest first, so that a ring knows how many vertices and indices
// it gains by dropping it.
struct PrintRecord {
    uint32_t indexCount, vertexCount;
};

struct PrintChunk {
    THashKeyVal<uint64_t> key;  // first: the hash table finds it there
    THashLink hashLink;
    TLink recencyLink;
    int cx, cy;
    HGrDynaset geometry = nullptr;
    TFifo<PrintRecord> prints;
    // Ring slots that no remaining print uses. They lie from vertexIndex on, and together with the
    // vertices of the queued prints they add up to vertexCount.
    uint32_t freeVertices = 0;
    // The height range of the bounds. It starts at 0 and only widens, also when the prints that
    // widened it are overwritten.
    float lowestZ = 0, highestZ = 0;
    uint32_t indexCount = 0;
    HGrModel model = nullptr;
    // While appending, the vertices in use; in ring mode, the size of the ring.
    uint32_t vertexCount = 0;
    // The next ring slot to write. It is still 0 when the ring begins, which is where the oldest
    // print starts.
    uint32_t vertexIndex = 0;
    bool ring = false;  // for good, once a print would pass the chunk's vertices
};

struct Footprints {
    HASHTABLE_DECLARE(PrintChunk, THashKeyVal<uint64_t>, hashLink) chunks;
    LIST_DECLARE(PrintChunk, recencyLink) recency;  // least recently drawn first
    unsigned count = 0;
    HGrMaterial material = nullptr;
    bool shaded = false;
    TArray<AvPrintVertex> vertices;
    TArray<uint16_t> indices;
    TArray<uint16_t> slots;  // ring mode: where each new vertex went
};
Footprints s_prints;
Coord3f s_lastPrint = {0, 0, 0};  // of any agent; outlives maps

THashKeyVal<uint64_t> KeyOf(int cx, int cy) {
    // Both halves go through uint32_t, or a negative cy would spread its sign over cx: (1, -1)
    // gives 0x00000001FFFFFFFF.
    return THashKeyVal<uint64_t>((uint64_t)(uint32_t)cx << 32 | (uint32_t)cy);
}

int ChunkOf(float v) {
    // Floors instead of truncating, so -100 falls in chunk -1 and not in chunk 0 with +100.
    return MathFloorToInt(v / AV_PRINT_CHUNK_SIZE);
}

bool Contains(const unsigned list[], unsigned n, unsigned value) {
    for (unsigned i = 0; i < n; ++i) {
        if (list[i] == value)
            return true;
    }
    return false;
}

// Leaves s_prints.count alone; the callers set it right.
void DestroyChunk(PrintChunk* chunk) {
    HandleClose(HandleToRec(chunk->model));
    GrDynasetClose(chunk->geometry);
    delete chunk;  // its links leave the table and the list
}

PrintChunk* FindOrCreate(int cx, int cy) {
    const THashKeyVal<uint64_t> key = KeyOf(cx, cy);
    if (PrintChunk* chunk = s_prints.chunks.Find(key))
        return chunk;
    PrintChunk* chunk = new PrintChunk;
    chunk->key = key;
    chunk->cx = cx;
    chunk->cy = cy;
    chunk->geometry = GrDynasetCreate(s_prints.shaded ? FVF_SHADED : FVF_PLAIN, 0);
    const HGrGeometry geometry = GrGeometry(chunk->geometry);
    chunk->model = GrModelCreate(1, &geometry, &s_prints.material, nullptr, nullptr);
    GrModelSetRenderPass(chunk->model, RENDER_PASS);
    // The vertices' bounds are given in world units, so the model's world transform is the
    // identity.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(chunk->model, 0);
    s_prints.chunks.Insert(chunk);
    // The new chunk is not in the recency list yet, so the head is an older one and cannot be the
    // chunk about to be returned.
    if (++s_prints.count > AV_PRINT_CHUNKS) {
        s_prints.count = AV_PRINT_CHUNKS;
        DestroyChunk(s_prints.recency.Head());
    }
    s_prints.recency.Link(chunk);
    return chunk;
}

// Moves the caller's pointer past what it wrote, which lets WriteVertex chain its parts.
void PutFloats(uint8_t*& at, std::initializer_list<float> values) {
    for (float v : values) {
        memcpy(at, &v, sizeof(v));
        at += sizeof(v);
    }
}

// Must match the vertex format chosen in FindOrCreate: 56 bytes shaded (position, normal, tangent,
// bitangent, two texture coordinates) or 20 plain.
unsigned VertexBytes() {
    return s_prints.shaded ? 14 * sizeof(float) : 5 * sizeof(float);
}

void WriteVertex(uint8_t* at, const AvPrintVertex& v, Coord3f n, Coord3f t, Coord3f b) {
    PutFloats(at, {v.x, v.y, v.z});
    if (s_prints.shaded)
        PutFloats(at, {n.x, n.y, n.z, t.x, t.y, t.z, b.x, b.y, b.z});
    PutFloats(at, {v.u, v.v});
}

// The chunk's vertices take the print after the old ones.
void Append(PrintChunk* chunk, Coord3f n, Coord3f t, Coord3f b, Coord3f min, Coord3f max) {
    const TArray<AvPrintVertex>& vertices = s_prints.vertices;
    const TArray<uint16_t>& indices = s_prints.indices;
    // Taken before the counts grow, as they are where the new data starts. With 100 vertices
    // present, a print of 12 locks 112 and writes from byte 5600 in the shaded layout. The indices
    // are copied unchanged because they were built to count from this same vertexCount.
    const unsigned firstVertex = chunk->vertexCount, firstIndex = chunk->indexCount;
    chunk->indexCount += indices.Count();
    chunk->vertexCount += vertices.Count();
    uint8_t* at = (uint8_t*)GrDynasetLockVertices(chunk->geometry, chunk->vertexCount) + firstVertex * VertexBytes();
    for (const AvPrintVertex& v : vertices) {
        WriteVertex(at, v, n, t, b);
        at += VertexBytes();
    }
    GrDynasetUnlockVertices(chunk->geometry, min, max);
    uint16_t* index = GrDynasetLockIndices(chunk->geometry, chunk->indexCount);
    memcpy(index + firstIndex, indices.Ptr(), indices.Bytes());
    GrDynasetUnlockIndices(chunk->geometry);
}

// A print as large as the ring takes all of it: the ring grows to the
// chunk's whole budget and the old prints go.
void GrowRing(PrintChunk* chunk) {
    chunk->prints.Reserve(0, 0);  // empty
    chunk->vertexCount = AV_PRINT_CHUNK_VERTICES;
    chunk->vertexIndex = 0;
    chunk->freeVertices = AV_PRINT_CHUNK_VERTICES;
    chunk->indexCount = 0;
}

// The print overwrites the oldest prints' vertices from the ring's next slot
// on; the index list drops theirs at its front and takes the print's at its end.
void Overwrite(PrintChunk* chunk, Coord3f n, Coord3f t, Coord3f b, Coord3f min, Coord3f max) {
    const TArray<AvPrintVertex>& vertices = s_prints.vertices;
    const TArray<uint16_t>& indices = s_prints.indices;
    // Saved before GrowRing can change vertexCount, as the indices were built from the old value.
    const unsigned base = chunk->vertexCount;  // the print's indices count from it
    // A chunk with 200 vertices that gets a print of 320 becomes a ring of 200, too small for it;
    // it grows to 512, the print takes slots 0 to 319 and 192 stay free.
    if (vertices.Count() >= chunk->vertexCount)
        GrowRing(chunk);
    ASSERT_TEXT(chunk->vertexIndex < chunk->vertexCount, "chunk->vertexIndex < chunk->vertexCount");
    ASSERT_TEXT(vertices.Count() < chunk->vertexCount, "s_bufferVertex.Count() < chunk->vertexCount");
    unsigned freed = chunk->freeVertices, dropped = 0;
    // Whole prints go, oldest first, until the new one fits. For 20 vertices with none free, two
    // prints of 12 are dropped and 4 slots stay free.
    while (freed < vertices.Count()) {
        const PrintRecord oldest = chunk->prints.Pop();
        dropped += oldest.indexCount;
        freed += oldest.vertexCount;
    }
    const unsigned bytes = VertexBytes();
    uint8_t* slots = (uint8_t*)GrDynasetLockVertices(chunk->geometry, chunk->vertexCount);
    s_prints.slots.SetCount(vertices.Count());
    for (unsigned j = 0; j < vertices.Count(); ++j) {
        WriteVertex(slots + chunk->vertexIndex * bytes, vertices[j], n, t, b);
        // A print may wrap round the end of the ring, so each vertex's slot is noted for the index
        // list: in a ring of 500 with the next slot 495, vertex 7 lands in slot 2.
        s_prints.slots[j] = (uint16_t)chunk->vertexIndex;
        if (++chunk->vertexIndex == chunk->vertexCount)
            chunk->vertexIndex = 0;
    }
    GrDynasetUnlockVertices(chunk->geometry, min, max);

    const unsigned kept = chunk->indexCount - dropped, count = kept + indices.Count();
    // Locks the larger of the old and new counts, since the indices to keep are still at their old
    // places, up to the old count.
    uint16_t* index = GrDynasetLockIndices(chunk->geometry, count > chunk->indexCount ? count : chunk->indexCount);
    // The index list is in the order of the prints, so the dropped ones are exactly its front. The
    // ranges can overlap, hence memmove.
    memmove(index, index + dropped, kept * sizeof(uint16_t));
    for (unsigned i = 0; i < indices.Count(); ++i)
        index[kept + i] = s_prints.slots[indices[i] - base];
    GrDynasetUnlockIndices(chunk->geometry);
    // The first lock asked for the old, larger count; this one writes nothing and only passes on
    // the smaller count.
    if (count < chunk->indexCount) {
        GrDynasetLockIndices(chunk->geometry, count);
        GrDynasetUnlockIndices(chunk->geometry);
    }
    chunk->indexCount = count;
    chunk->freeVertices = freed - vertices.Count();
}

}  // namespace

float AvFootprintGroundZ(float x, float y) {
    // On plane 0, one unit off the ground toward the side of the default ground normal (0, 0, -1).
    return MapQueryAltitudeSimple({x, y, 0}, 0) - 1;
}

void AvGroundPoint(Coord3f* out, const float point[2], uint32_t plane) {
    *out = {point[0], point[1], MapQueryAltitudeSimple({point[0], point[1], plane}, 0)};
}

void AvFootprintInit() {
    // Without a device the caps are 0, which selects the plain path.
    const uint32_t caps = GrDeviceExists() ? (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
    s_prints.shaded = (caps & CAPS_PIXEL_SHADERS) && (caps & CAPS_VERTEX_SHADERS) && !(caps & CAPS_NO_SHADED_PRINTS);
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(s_prints.shaded ? TEXTURE_SHADED : TEXTURE_PLAIN, path, FILE_PSEUDO_PATH_CHARS);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    if (s_prints.shaded) {
        const TArray<uint8_t>& image = AvFootprintShadedImage();
        s_prints.material =
            GrMaterialCreateFromData(image.Count(), image.Ptr(), 1, &texture, 0, nullptr, GR_MATERIAL_NO_DEPTH_WRITES);
    } else {
        const int op = GR_TEXOP_MODULATE_2X;
        const uint32_t flags = PLAIN_LAYER_FLAGS;
        s_prints.material =
            GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, GR_MATERIAL_NO_DEPTH_WRITES, PLAIN_SORT);
    }
    if (texture)
        HandleClose(HandleToRec(texture));
    float rect[4];
    MapGetRect(rect);
    AvGridInit(rect);
}

void AvFootprintDestroy() {
    AvGridDestroy();
    s_prints.vertices.Clear();
    s_prints.indices.Clear();
    s_prints.slots.Clear();
    AvFootprintBuildFree();
    // Deleting a chunk unlinks it, so the head moves on until the list is empty. The chunks'
    // models go before the material they were created with.
    while (PrintChunk* chunk = s_prints.recency.Head())
        DestroyChunk(chunk);
    s_prints.count = 0;
    if (s_prints.material) {
        GrMaterialClose(s_prints.material);
        s_prints.material = nullptr;
    }
}

void AvFootprintAdd(const AgentPoint& point, Coord3f foot, const float facing[2], float scale, unsigned kind) {
    ASSERT(kind < AV_PRINT_KINDS);
    float rect[4];
    MapGetRect(rect);
    const float r = HALF_EXTENT * scale;
    // The whole reach of the print, 7 units at scale 1, must lie inside the map. Written as a
    // negated test, it also turns away a position that is not a number.
    if (!(rect[0] <= foot.x - r && foot.x + r <= rect[2] && rect[1] <= foot.y - r && foot.y + r <= rect[3]) ||
        !s_prints.material)
        return;
    const Coord3f step = foot - s_lastPrint;
    if (Dot(step, step) < AV_PRINT_MIN_STEP * AV_PRINT_MIN_STEP)
        return;
    // Set before the plane and surface checks, so a strike that leaves no print there still counts
    // for the distance of the next one.
    s_lastPrint = foot;
    if (point.plane != 0)
        return;
    const MapPoint at = {point.x, point.y, point.plane};
    const unsigned surface = MapQuerySurfaceType(at);
    if (Contains(NO_PRINT_SURFACES, 4, surface))
        return;
    SurfaceLook look = {1, 0};
    if (s_prints.shaded) {
        const unsigned index = surface / 4;
        look = index < sizeof(SHADED_LOOKS) / sizeof(SHADED_LOOKS[0]) ? SHADED_LOOKS[index] : SHADED_OTHER;
    } else {
        // The plain path uses only the row; its vertices carry no tangents for the strength to act
        // on.
        look.row = Contains(PLAIN_ROW0_SURFACES, 3, surface) ? 0 : 1;
    }

    float normal[3] = {0, 0, -1};
    MapQueryGroundNormal(at, 0, normal);
    const Coord3f n = {normal[0], normal[1], normal[2]};
    // The double cross product takes out of the facing its part along the normal, leaving the
    // direction along the slope. On level ground with normal (0, 0, -1), a facing of (1, 0) stays
    // (1, 0, 0).
    Coord3f f = Cross(n, Cross({facing[0], facing[1], 0}, n));
    float inverse = Dot(f, f);
    if (!(inverse > 0))
        return;  // facing nowhere along the ground
    MathFastInvSqrt(&inverse);
    f = f * inverse;

    // Needed before the build, whose indices count from the chunk's vertexCount. If the build then
    // fails or yields nothing, the chunk stays without the print.
    PrintChunk* chunk = FindOrCreate(ChunkOf(foot.x), ChunkOf(foot.y));
    Coord3f tangent, bitangent;
    if (!AvFootprintBuild({foot, f, n, scale, kind, look.row}, chunk->vertexCount, &s_prints.vertices,
                          &s_prints.indices, &tangent, &bitangent)) {
        AvLogPrintf(LOG_WARNING, "AgentView: a footprint of scale %g takes more than %u vertices: not laid",
                    (double)scale, AV_PRINT_MAX_VERTICES);
        return;
    }
    if (!s_prints.vertices.Count())
        return;
    if (s_prints.shaded) {
        tangent = tangent * look.strength;
        bitangent = bitangent * look.strength;
    }
    chunk->lowestZ = std::fmin(chunk->lowestZ, foot.z - HALF_EXTENT);
    chunk->highestZ = std::fmax(chunk->highestZ, foot.z + HALF_EXTENT);
    const float x0 = (float)chunk->cx * AV_PRINT_CHUNK_SIZE, y0 = (float)chunk->cy * AV_PRINT_CHUNK_SIZE;
    const Coord3f min = {x0, y0, chunk->lowestZ},
                  max = {x0 + AV_PRINT_CHUNK_SIZE, y0 + AV_PRINT_CHUNK_SIZE, chunk->highestZ};
    // From 500 vertices a print of 12 still fits the budget of 512 exactly; one of 13 turns the
    // chunk into a ring.
    if (!chunk->ring && chunk->vertexCount + s_prints.vertices.Count() > AV_PRINT_CHUNK_VERTICES)
        chunk->ring = true;
    if (chunk->ring)
        Overwrite(chunk, n, tangent, bitangent, min, max);
    else
        Append(chunk, n, tangent, bitangent, min, max);
    // Queued only after the write, because Overwrite pops from this queue, or empties it, to make
    // room.
    chunk->prints.Push({s_prints.indices.Count(), s_prints.vertices.Count()});
}

void AvFootprintCollect(TArray<HGrModel>* models) {
    const Coord3f eye = AvGetCameraEye();
    const int cx = ChunkOf(eye.x), cy = ChunkOf(eye.y);
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (PrintChunk* chunk = s_prints.chunks.Find(KeyOf(x, y))) {
                GrModelSetCamera(chunk->model);
                models->Add(chunk->model);
                // Linking it again moves the chunk to the recent end; besides creation, only being
                // drawn here does that, not taking a new print.
                s_prints.recency.Link(chunk);
            }
        }
    }
}

// Only looks: it creates no chunk and does not count as drawing, and without a chunk the state is
// left untouched.
bool AvFootprintGetChunk(int cx, int cy, AvPrintChunkState* state) {
    const PrintChunk* chunk = s_prints.chunks.Find(KeyOf(cx, cy));
    if (!chunk)
        return false;
    *state = {chunk->geometry,   chunk->model,      chunk->prints.Count(), chunk->vertexCount, chunk->vertexIndex,
              chunk->indexCount, chunk->freeVertices, chunk->lowestZ,      chunk->highestZ};
    return true;
}

unsigned AvFootprintChunkCount() {
    return s_prints.count;
}

bool AvFootprintIsShaded() {
    return s_prints.shaded;
}
