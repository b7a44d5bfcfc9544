// The expansion of a stripped props chunk: compact placements (angles as
// bytes, a scale code, outline offsets as 16-bit steps) into full records,
// and the collision outlines the path build needs.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/props/propsint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msput.h"

namespace {

// Reads a stripped props chunk, adds the collision data and appends the bloated chunk to the
// caller's buffer. Read checks the input section by section with one advancing cursor and fills a
// Stripped; PropsBuildCollision then supplies the outlines and each placement's radius, so it has
// to run before the placements are written. The id and texture sections are not decoded but copied
// from the input, which must stay in memory until the end. Output starts only after both steps
// succeed, so a failure leaves the buffer as it was.
const float PI = 3.14159265358979f;

// The two vectors run in parallel, one outline for each placement, empty when it has none. ids and
// textures point into the input chunk and own nothing; textureBytes has a value only when textures
// is not null.
struct Stripped {
    std::vector<PropsPlacement> placements;
    std::vector<std::vector<float>> outlines;  // x, y in world units
    const uint8_t* ids;                        // the id section's content
    unsigned idBytes;
    const uint8_t* textures;  // null without the section
    unsigned textureBytes;
};

// Returns false so that a check can log and leave in one statement.
bool Fail(const char* what) {
    LogPrintf(LOG_ERROR, L"Props: damaged stripped chunk (%hs)", what);
    return false;
}

// Reads 20 bytes: name index at 0, position at 2, three angles at 14, scale at 17, flags at 18 and
// outline count at 19.
void Expand(const uint8_t* p, PropsPlacement* out) {
    out->nameIndex = LeGet16(p);
    for (unsigned k = 0; k < 3; ++k)
        out->position[k] = MsGetF32(p + 2 + 4 * k);
    // A byte covers the full turn in 256 steps, so 64 is 90 degrees. With all angles 0, forward is
    // (0, 1, 0) and up is (0, 0, -1); an rz of 64 turns forward to (1, 0, 0).
    const float rx = p[14] * PI / 128, ry = p[15] * PI / 128, rz = p[16] * PI / 128;
    const float sx = sinf(rx), cx = cosf(rx), sy = sinf(ry), cy = cosf(ry), sz = sinf(rz), cz = cosf(rz);
    out->forward[0] = sz * cy - cz * sx * sy;
    out->forward[1] = cz * cx;
    out->forward[2] = -sz * sy - cz * sx * cy;
    out->up[0] = -sy * cx;
    out->up[1] = -sx;
    out->up[2] = -cy * cx;
    // The added 1/128 keeps code 0 from giving a scale of 0. Code 128 gives about 1.004 and 255
    // about 1.992.
    out->scale = p[17] * 255.0f / 32768.0f + 1.0f / 128.0f;
    // Not in the stripped record; the collision build sets it from the model.
    out->radius = 0;
    out->flags = p[18];
    out->outlineCount = p[19];
}

// A u16 count of 4-byte records after skip bytes: the section's content, which must hold them.
bool CountedSection(const uint8_t** cursor, const uint8_t* end, unsigned skip, const uint8_t** content,
                    unsigned* bytes) {
    // Makes sure the count itself can be read before it is used. With skip 1 and a count of 3 the
    // content is 1 + 2 + 12 = 15 bytes, and the cursor moves past it only when all of it is there.
    if ((size_t)(end - *cursor) < skip + 2u)
        return false;
    *content = *cursor;
    *bytes = skip + 2 + 4 * LeGet16(*cursor + skip);
    if ((size_t)(end - *cursor) < *bytes)
        return false;
    *cursor += *bytes;
    return true;
}

bool Read(const uint8_t* cursor, const uint8_t* end, const PropsNames& names, Stripped* in) {
    if (end - cursor < 5 || LeGet32(cursor) != PROPS_MAGIC ||
        (cursor[4] != PROPS_VERSION_WRITTEN && cursor[4] != PROPS_VERSION_LATEST))
        return Fail("header");
    cursor += 5;
    if (!MsChunkRead(MAP_STAGE_STRIP, &cursor, end, PROPS_SECTION_PLACEMENTS, nullptr) || end - cursor < 2)
        return Fail("placement section");
    const unsigned count = LeGet16(cursor);
    cursor += 2;
    // Bounds the count by the fixed part of the records, before the vectors are sized. Outlines
    // take further bytes, so the loop checks each record again.
    if (count > (size_t)(end - cursor) / PROPS_STRIPPED_PLACEMENT_BYTES)
        return Fail("placement count past the chunk");
    in->placements.resize(count);
    in->outlines.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        if (end - cursor < (ptrdiff_t)PROPS_STRIPPED_PLACEMENT_BYTES)
            return Fail("placement past the chunk");
        PropsPlacement& placement = in->placements[i];
        Expand(cursor, &placement);
        cursor += PROPS_STRIPPED_PLACEMENT_BYTES;
        if (placement.nameIndex >= names.count)
            return Fail("model name index");
        if (!PropsPlacementIsUsable(placement))
            return Fail("placement values");
        if ((size_t)(end - cursor) < 4u * placement.outlineCount)
            return Fail("outline past the chunk");
        // Offsets are signed whole units from the prop's position, neither turned nor scaled:
        // 0xFFFF at x 1000 gives 999.
        for (unsigned k = 0; k < placement.outlineCount; ++k, cursor += 4) {
            in->outlines[i].push_back(placement.position[0] + (float)(int16_t)LeGet16(cursor));
            in->outlines[i].push_back(placement.position[1] + (float)(int16_t)LeGet16(cursor + 2));
        }
    }
    if (!MsChunkRead(MAP_STAGE_STRIP, &cursor, end, PROPS_SECTION_IDS, nullptr) ||
        !CountedSection(&cursor, end, 0, &in->ids, &in->idBytes))
        return Fail("id section");
    // Copied as they are: the records must name props as the import checks them.
    if (!PropsPairsNameProps(in->ids + 2, LeGet16(in->ids), 2, count))
        return Fail("id of no prop");
    in->textures = nullptr;
    // The section is optional, so its tag is tried on a copy of the cursor; when it is absent, the
    // end section is read from the same place.
    const uint8_t* at = cursor;
    if (MsChunkRead(MAP_STAGE_STRIP, &at, end, PROPS_SECTION_TEXTURES, nullptr)) {
        cursor = at;
        if (!CountedSection(&cursor, end, 1, &in->textures, &in->textureBytes) || in->textures[0])
            return Fail("texture section");
        if (!PropsPairsNameProps(in->textures + 3, LeGet16(in->textures + 1), 0, count))
            return Fail("texture of no prop");
    }
    if (!MsChunkRead(MAP_STAGE_STRIP, &cursor, end, PROPS_SECTION_END, nullptr))
        return Fail("end section");
    return true;
}

// up goes before forward here. The fixed part takes 48 bytes and each outline point 8, and
// outlineCount counts points, so the vector holds twice as many floats.
void WritePlacement(const PropsPlacement& p, const std::vector<float>& outline, TArray<uint8_t>* out) {
    MsPut16(out, p.nameIndex);
    for (float v : p.position)
        MsPutF32(out, v);
    for (float v : p.up)
        MsPutF32(out, v);
    for (float v : p.forward)
        MsPutF32(out, v);
    MsPutF32(out, p.scale);
    MsPutF32(out, p.radius);
    MsPut8(out, p.flags);
    MsPut8(out, p.outlineCount);
    for (float v : outline)
        MsPutF32(out, v);
}

void WriteSection(unsigned tag, const uint8_t* content, unsigned bytes, TArray<uint8_t>* out) {
    MsChunkWrite(MAP_STAGE_BLOAT, tag, bytes, nullptr, out);
    out->Append(content, bytes);
}

}  // namespace

bool PropsBloat(unsigned dataBytes, const void* data, const PropsNames& names, MsProgress* progress,
                TArray<uint8_t>* out) {
    ASSERT_TEXT(dataBytes, "dataBytes");
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(out, "buffer");
    Stripped in;
    if (!Read((const uint8_t*)data, (const uint8_t*)data + dataBytes, names, &in))
        return false;
    PropsCollisionOut collision;
    // Without placements the build is skipped, and the collision sections below are still written,
    // with counts of 0.
    if (!in.placements.empty() && !PropsBuildCollision(&in.placements, in.outlines, names, progress, &collision))
        return Fail("collision build");
    MsPut32(out, PROPS_MAGIC);
    MsPut8(out, PROPS_VERSION_WRITTEN);
    unsigned lengthAt;
    // The length is written as 0 and patched after the loop, since outlines make the records
    // differ in size.
    MsChunkWrite(MAP_STAGE_BLOAT, PROPS_SECTION_PLACEMENTS, 0, &lengthAt, out);
    MsPut16(out, (unsigned)in.placements.size());
    for (size_t i = 0; i < in.placements.size(); ++i)
        WritePlacement(in.placements[i], in.outlines[i], out);
    MsChunkPatchLength(MAP_STAGE_BLOAT, lengthAt, out);
    // The 24 bytes must match the seven fields written below: five of 4 bytes and two of 2.
    MsChunkWrite(MAP_STAGE_BLOAT, PROPS_SECTION_COLLISION, 4 + 24 * (unsigned)collision.points.size(), nullptr, out);
    MsPut32(out, (unsigned)collision.points.size());
    for (const PropsCollisionPoint& point : collision.points) {
        MsPutF32(out, point.x);
        MsPutF32(out, point.y);
        MsPutF32(out, point.z);
        MsPut32(out, point.plane);
        MsPut32(out, point.flags);
        MsPut16(out, point.portal);
        MsPut16(out, point.otherPlane);
    }
    MsChunkWrite(MAP_STAGE_BLOAT, PROPS_SECTION_PATHABLE, 4 + 2 * (unsigned)collision.pathable.size(), nullptr, out);
    MsPut32(out, (unsigned)collision.pathable.size());
    for (uint16_t entry : collision.pathable)
        MsPut16(out, entry);
    // Counts points, not edges: one portal edge is four floats, so 2 points and a section of 4 +
    // 16 = 20 bytes.
    const unsigned portals = (unsigned)collision.portalPoints.size() / 2;
    MsChunkWrite(MAP_STAGE_BLOAT, PROPS_SECTION_PORTALS, 4 + 8 * portals, nullptr, out);
    MsPut32(out, portals);
    for (float v : collision.portalPoints)
        MsPutF32(out, v);
    WriteSection(PROPS_SECTION_IDS, in.ids, in.idBytes, out);
    if (in.textures)
        WriteSection(PROPS_SECTION_TEXTURES, in.textures, in.textureBytes, out);
    MsChunkWrite(MAP_STAGE_BLOAT, PROPS_SECTION_END, 0, nullptr, out);
    return true;
}
