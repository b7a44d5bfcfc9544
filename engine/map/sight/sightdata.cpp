// Making and freeing the sight object: empty, or from its bloated chunk. The
// chunk comes from outside: before any query may follow them, the tree must be
// a tree (every child after its parent, reached once), and every placement
// index, model offset and solid offset must lie inside its section.
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/log.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"
#include "engine/map/sight/sightint.h"

namespace {

// Builds and frees the object that queries run on. SightImport fills a SightData through Read,
// which copies the sections in their fixed order and then runs CheckTree and CheckModels over the
// copies; SightCreate adds the state kept per placement and takes over the data. The stamps, the
// options and the id map all go by placement index, so the placement list must not change once the
// sight exists.
const unsigned HEADER_BYTES = 8;

// Returns false so that a check can log and leave in one statement. A bad placement length logs
// twice, once in detail and once for the section.
bool Fail(const char* what) {
    LogPrintf(LOG_ERROR, L"Sight: damaged chunk (%hs)", what);
    return false;
}

// The section's content, or false when the next section is another or does not fit.
bool ReadSection(const uint8_t** cursor, const uint8_t* end, unsigned tag, const uint8_t** content,
                 unsigned* length) {
    // Leaves the cursor at the content, which is handed out in place; the cursor then moves past
    // it to the next section.
    if (!MsChunkRead(MAP_STAGE_BLOAT, cursor, end, tag, length))
        return false;
    *content = *cursor;
    *cursor += *length;
    return true;
}

// Walks from the root at offset 0 with its own stack, so a long chain of nodes cannot exhaust the
// call stack. An empty section passes as a sight without a tree.
bool CheckTree(const SightData& data) {
    const unsigned size = data.nodes.Count();
    if (!size)
        return true;
    std::vector<bool> reached(size);
    std::vector<unsigned> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const unsigned at = pending.back();
        pending.pop_back();
        if (size - at < SIGHT_NODE_BYTES)
            return Fail("node past the tree");
        const uint8_t* node = &data.nodes[at];
        const uint32_t count = LeGet32(node + 12);
        // Dividing the room that is left avoids 4 * count, which for 0x40000000 would wrap to 0 in
        // 32 bits and pass.
        if (count > (size - at - SIGHT_NODE_BYTES) / 4)
            return Fail("node's placement list past the tree");
        for (uint32_t i = 0; i < count; ++i) {
            if (LeGet32(node + SIGHT_NODE_BYTES + 4 * i) >= data.placements.Count())
                return Fail("placement index");
        }
        for (unsigned side = 0; side < 2; ++side) {
            const uint32_t child = LeGet32(node + 4 * side);
            if (!child)
                continue;
            // Children follow their parent: no loop, and a child reached twice would share a subtree.
            if (child <= at || child >= size || reached[child])
                return Fail("child offset");
            reached[child] = true;
            pending.push_back(child);
        }
    }
    return true;
}

// Sums are made in 64 bits for the same reason. The order matters: the solid list is checked
// before its offsets are read, and a solid's 8-byte head before its plane count.
bool CheckModel(const SightData& data, uint32_t model) {
    const uint64_t size = data.models.Count();
    if (model >= size || size - model < 4)
        return Fail("model offset");
    const uint32_t solids = LeGet32(&data.models[model]);
    if ((uint64_t)model + 4 + 4ull * solids > size)
        return Fail("model's solid list");
    for (uint32_t s = 0; s < solids; ++s) {
        const uint32_t solid = LeGet32(&data.models[model + 4 + 4 * s]);
        if (solid >= size || size - solid < 8)
            return Fail("solid offset");
        const uint32_t planes = LeGet32(&data.models[solid + 4]);
        if ((uint64_t)solid + 8 + 16ull * planes > size)
            return Fail("solid's planes");
    }
    return true;
}

bool CheckModels(const SightData& data) {
    std::unordered_set<uint32_t> checked;
    for (const StPlacement& placement : data.placements) {
        // Placements can share a model; the set has each offset checked once.
        if (checked.insert(placement.model).second && !CheckModel(data, placement.model))
            return false;
    }
    return true;
}

bool ReadPlacements(SightData* data, const uint8_t* content, unsigned length) {
    if (length % SIGHT_PLACEMENT_BYTES)
        return Fail("placement section length");
    const unsigned count = length / SIGHT_PLACEMENT_BYTES;
    data->placements.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i, content += SIGHT_PLACEMENT_BYTES) {
        StPlacement& placement = data->placements[i];
        placement.model = LeGet32(content);
        for (unsigned r = 0; r < 3; ++r) {
            for (unsigned c = 0; c < 4; ++c)
                placement.rows[r][c] = MsGetF32(content + 4 + 16 * r + 4 * c);
        }
        placement.sightId = LeGet32(content + 52);
    }
    return true;
}

// The section order must match SightBloat. The checks come last because CheckTree needs the
// placement count and CheckModels needs both the placements and the models.
bool Read(SightData* data, const uint8_t* cursor, const uint8_t* end) {
    if (end - cursor < (ptrdiff_t)HEADER_BYTES || LeGet32(cursor) != SIGHT_MAGIC ||
        LeGet32(cursor + 4) != SIGHT_VERSION)
        return Fail("header");
    cursor += HEADER_BYTES;
    const uint8_t* content;
    unsigned length;
    if (!ReadSection(&cursor, end, SIGHT_SECTION_NODES, &content, &length))
        return Fail("node section");
    data->nodes.SetCountExact(length);
    // An empty section may have no storage, and memcpy must not get a null pointer even for 0
    // bytes.
    if (length)
        memcpy(data->nodes.Ptr(), content, length);
    if (!ReadSection(&cursor, end, SIGHT_SECTION_PLACEMENTS, &content, &length) ||
        !ReadPlacements(data, content, length))
        return Fail("placement section");
    if (!ReadSection(&cursor, end, SIGHT_SECTION_MODELS, &content, &length))
        return Fail("model section");
    data->models.SetCountExact(length);
    if (length)
        memcpy(data->models.Ptr(), content, length);
    if (!MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, SIGHT_SECTION_END, &length))
        return Fail("end section");
    return CheckTree(*data) && CheckModels(*data);
}

SightData* NewData(const float rectA[4], const float rectB[4]) {
    SightData* data = new SightData;
    for (unsigned i = 0; i < 4; ++i) {
        data->rectA[i] = rectA[i];
        data->rectB[i] = rectB[i];
    }
    return data;
}

}  // namespace

// SightDestroy deletes the data outright, so no counted reference may be left by then.
SightData::~SightData() {
    ASSERT_TEXT(!RefCount(), "!m_refCount");
}

Sight* SightCreate(SightData* data) {
    data->largestScale = 1;
    for (const StPlacement& placement : data->placements) {
        for (const float* row : placement.rows) {
            // A row of the world-to-model rows is a model axis over its world length.
            const float length = sqrtf(MathVec3Dot(row, row));
            // A model scaled by 2 has rows of length 0.5, and 1 / 0.5 gives back 2. A zero row is
            // passed over to avoid the division, and scales below 1 leave the starting value of 1.
            if (length > 0)
                data->largestScale = MathMax(data->largestScale, 1 / length);
        }
    }
    Sight* sight = new Sight;
    sight->data = data;
    sight->stamps.SetCountExact(data->placements.Count());
    sight->options.SetCountExact(data->placements.Count());
    // With options at 0, solids that wait for 1 or 2 do not block until SightSetOption gives the
    // value.
    for (unsigned i = 0; i < data->placements.Count(); ++i)
        sight->stamps[i] = sight->options[i] = 0;
    sight->queryCounter = 0;
    return sight;
}

// Has no nodes, placements or ids, so SightSetOption finds nothing to change in it.
Sight* SightCreateDefault(const float rectA[4], const float rectB[4]) {
    return SightCreate(NewData(rectA, rectB));
}

Sight* SightImport(const float rectA[4], const float rectB[4], unsigned bloatDataLength, const void* bloatData) {
    ASSERT(bloatData || !bloatDataLength);
    // Frees the half-filled data when Read fails; release() below passes ownership on to the
    // sight.
    std::unique_ptr<SightData> data(NewData(rectA, rectB));
    const uint8_t* cursor = (const uint8_t*)bloatData;
    if (!Read(data.get(), cursor, cursor + bloatDataLength))
        return nullptr;
    for (unsigned i = 0; i < data->placements.Count(); ++i) {
        // SIGHT_NO_ID stays out of the map, so setting an option for it changes nothing.
        if (data->placements[i].sightId != SIGHT_NO_ID)
            data->ids.emplace(data->placements[i].sightId, i);  // the first placement keeps an id
    }
    return SightCreate(data.release());
}

void SightDestroy(Sight* sight) {
    if (!sight)
        return;
    delete sight->data;
    delete sight;
}

// An unknown id is ignored. Where placements share an id, the value reaches just the first of
// them, as the map holds one index per id.
void SightSetOption(Sight* sight, uint32_t sightId, unsigned value) {
    ASSERT(sight);
    const auto found = sight->data->ids.find(sightId);
    if (found != sight->data->ids.end())
        sight->options[found->second] = value;
}
