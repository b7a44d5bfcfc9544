/*
 * Keeps lights and light zones, and files each light where the selection for a draw will look for
 * it. An enabled light sits either in its zone's list or in the zone's partition, and a disabled
 * one in neither. The handle functions resolve the light, store the new state and release its
 * back-end slot, so that stale data is not drawn; a change of position, range or enabled state
 * also files the light again. The global and current zones are plain pointers, which the zone
 * destructor resets.
 */
#include "engine/gr/grlight.h"

#include <cstddef>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grlighti.h"
#include "engine/gr/grxform.h"

namespace {

// Neither reference holds the zone: lights do.
CGrLightZone* s_globalZone;
CGrLightZone* s_currentZone;

// Takes the bytes from the lowest up, so out[0] is blue, out[1] green and out[2] red; alpha is
// dropped. With 0xFF804020 and intensity 1 the result is about 0.125, 0.251, 0.502. Nothing is
// clamped: an intensity of 2 doubles these.
void ScaleColor(float out[3], const uint32_t* color, float intensity) {
    for (unsigned i = 0; i < 3; ++i)
        out[i] = (float)((*color >> (8 * i)) & 0xFF) * intensity / 255;
}

// The circle lies in the xy plane and the light's height plays no part. The zone must have a
// partition and the far distance must be finite, which both callers check first.
void PartitionInsert(CGrLightZone* zone, CGrLight* light) {
    const float centre[2] = {light->m_position.x, light->m_position.y};
    zone->m_partition->InsertCircle(&light->m_cell, centre, light->m_farDist);
}

// Unlinking first makes this usable for a light that is already in the list: it is moved rather
// than linked twice.
void LinkIntoList(CGrLightZone* zone, CGrLight* light) {
    light->m_zoneLink.Unlink();
    zone->m_lights.Link(light, light->m_type == GR_LIGHT_DIRECTIONAL ? LIST_LINK_AFTER : LIST_LINK_BEFORE);
}

// A partitioned zone files its attenuated omni lights in cells, every other
// enabled light in its list.
void UpdateMembership(CGrLight* light) {
    CGrLightZone* zone = light->m_zone;
    const bool partitioned = zone->m_partition && light->IsOmni();
    // A disabled light is taken out of both places, so selection needs no test of its own for it.
    if (!light->m_enabled) {
        light->m_zoneLink.Unlink();
        if (partitioned)
            zone->m_partition->Remove(&light->m_cell);
    } else if (partitioned && light->m_farDist != UNATTENUATING_NEAR_DIST) {
        PartitionInsert(zone, light);
        light->m_zoneLink.Unlink();
    } else {
        // An omni light that has just lost its finite range may still be filed in cells. It has to
        // leave them, or it would be found both there and in the list.
        if (partitioned)
            zone->m_partition->Remove(&light->m_cell);
        LinkIntoList(zone, light);
    }
}

// The zone's partitioned lights go back to its list before the partition goes.
void DropPartition(CGrLightZone* zone) {
    if (!zone->m_partition)
        return;
    CPartition* partition = zone->m_partition;
    // The rectangle runs from cell 0, 0 to the partition's full dimensions, so that the query
    // reaches every filed light.
    const unsigned all[4] = {0, 0, partition->m_dims.x, partition->m_dims.y};
    partition->EnumRect(all);
    TArray<void*> lights;
    partition->GatherItems(&lights);
    // The cells are gathered before the partition is cleared. They are members of the lights
    // themselves, so the gathered pointers stay good after the clear and after the delete.
    partition->Clear();
    for (void* cell : lights)
        LinkIntoList(zone, ((GrLightCell*)cell)->light);
    delete partition;
    zone->m_partition = nullptr;
}

HGrLight MakeHandle(CGrLight* light) {
    return HandleFromRec<HGrLight>(HandleCreate(light, "HGrLight", HANDLE_KEY_GRLIGHT, nullptr, nullptr));
}

// A change of what the back-end holds for the light: sent again at the next bind.
template <class F>
void Change(HGrLight handle, F change) {
    // Meant for colour and direction, which do not decide where a light is filed; position, range
    // and enabling need UpdateMembership as well. There is no test for an equal value, so each
    // call costs a new upload.
    CGrLight* light = IGrLightFromHandle(handle);
    change(light);
    IGrLightReleaseSlot(light);
}

}  // namespace

// A new light is enabled and has an infinite range, so even an omni light in a partitioned zone
// starts in the list. GrLightSetRange with a finite far distance moves it into the cells.
CGrLight::CGrLight(CGrLightZone* zone, unsigned type, uint32_t color, float intensity)
    : m_zone(zone), m_type(type), m_ambient{0, 0, 0}, m_position{0, 0, 0}, m_nearDist(UNATTENUATING_NEAR_DIST),
      m_farDist(UNATTENUATING_NEAR_DIST), m_enabled(1), m_slot(0) {
    m_cell.light = this;
    ScaleColor(m_color, &color, intensity);
    zone->AddRef();
    // A light made where a destroyed one lived must not inherit its slot.
    IGrLightReleaseSlot(this);
    UpdateMembership(this);
}

CGrLight::~CGrLight() {
    m_zoneLink.Unlink();
    // The light leaves the partition and gives up its slot while the zone is still referenced. The
    // release comes last because it may destroy the zone.
    if (m_zone->m_partition && IsOmni())
        m_zone->m_partition->Remove(&m_cell);
    IGrLightReleaseSlot(this);
    m_zone->Release();
}

CGrLightZone::CGrLightZone(uint32_t flags) : m_flags(flags), m_cellSize(0), m_partition(nullptr), m_bounds{0, 0, 0, 0} {}

CGrLightZone::~CGrLightZone() {
    // Dropping the partition puts its lights into the list, so the one UnlinkAll that follows
    // detaches them all.
    DropPartition(this);
    m_lights.UnlinkAll();
    if (s_globalZone == this) {
        if (s_currentZone == this)
            s_currentZone = nullptr;
        s_globalZone = nullptr;
    }
    // A closing zone that was current gives way to the global zone, or to none when there is no
    // global zone.
    if (s_currentZone == this)
        s_currentZone = s_globalZone;
}

static HGrLight CreateIn(CGrLightZone* zonePtr, unsigned type, const uint32_t* color, float intensity) {
    ASSERT(PropIsInteractive());
    ASSERT(type < GR_LIGHTTYPES);
    ASSERT(zonePtr);
    return MakeHandle(new CGrLight(zonePtr, type, *color, intensity));
}

HGrLight GrLightCreate(HGrLightZone zone, unsigned type, const uint32_t* color, float intensity) {
    return CreateIn(IGrLightZoneFromHandle(zone), type, color, intensity);
}

HGrLight GrLightCreateGlobal(unsigned type, const uint32_t* color, float intensity) {
    // The pointer is null again once the global zone has been destroyed, and the next call then
    // builds a new one. It becomes current only if no other zone is.
    if (!s_globalZone) {
        s_globalZone = new CGrLightZone(0);
        if (!s_currentZone)
            s_currentZone = s_globalZone;
    }
    return CreateIn(s_globalZone, type, color, intensity);
}

void GrLightClose(HGrLight light) {
    HandleClose(HandleToRec(light));
}

CGrLight* IGrLightFromHandle(HGrLight light) {
    CGrLight* ptr = static_cast<CGrLight*>(HandleGetObject(HandleToRec(light), HANDLE_KEY_GRLIGHT));
    ASSERT(ptr);
    return ptr;
}

static void SetEnabled(HGrLight handle, uint32_t enabled) {
    CGrLight* light = IGrLightFromHandle(handle);
    // Enabling an enabled light returns here, so it keeps its slot and is not sent again.
    if (light->m_enabled == enabled)
        return;
    light->m_enabled = enabled;
    IGrLightReleaseSlot(light);
    UpdateMembership(light);
}

void GrLightEnable(HGrLight light) {
    SetEnabled(light, 1);
}

void GrLightDisable(HGrLight light) {
    SetEnabled(light, 0);
}

void GrLightSetColor(HGrLight light, const uint32_t* color, float intensity) {
    Change(light, [&](CGrLight* ptr) { ScaleColor(ptr->m_color, color, intensity); });
}

void GrLightSetSecondColor(HGrLight light, const uint32_t* color, float intensity) {
    Change(light, [&](CGrLight* ptr) { ScaleColor(ptr->m_ambient, color, intensity); });
}

void GrLightSetPosition(HGrLight handle, Coord3f position, bool useWorld) {
    CGrLight* light = IGrLightFromHandle(handle);
    ASSERT_TEXT(light->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
    // The world matrix is applied once, at the call; a later change of the matrix does not move
    // the light.
    if (useWorld)
        position = GrMatrixTransformPoint(*GrTransformGetMatrix(GR_TRANSFORM_WORLD), position);
    const Coord3f& p = light->m_position;
    // The exact comparison lets a caller set an unchanged position every frame without another
    // upload.
    if (position.x == p.x && position.y == p.y && position.z == p.z)
        return;
    light->m_position = position;
    IGrLightReleaseSlot(light);
    UpdateMembership(light);
}

void GrLightSetRange(HGrLight handle, float nearDist, float farDist) {
    CGrLight* light = IGrLightFromHandle(handle);
    ASSERT_TEXT(light->m_type != GR_LIGHT_DIRECTIONAL, "m_type != GR_LIGHT_DIRECTIONAL");
    if (light->m_nearDist == nearDist && light->m_farDist == farDist)
        return;
    light->m_nearDist = nearDist;
    light->m_farDist = farDist;
    IGrLightReleaseSlot(light);
    // The range decides the place: from infinite to finite moves an omni light of a partitioned
    // zone from list to cells, and back again the other way.
    UpdateMembership(light);
}

void GrLightSetDirection(HGrLight light, Coord3f direction, bool useWorld) {
    Change(light, [&](CGrLight* ptr) {
        ASSERT_TEXT(ptr->m_type == GR_LIGHT_DIRECTIONAL, "m_type == GR_LIGHT_DIRECTIONAL");
        if (useWorld)
            direction = GrMatrixTransformVector(*GrTransformGetMatrix(GR_TRANSFORM_WORLD), direction);
        // A zero vector has no direction; normalising it would store NaN.
        float v[3] = {direction.x, direction.y, direction.z};
        if (MathMagnitudeSq(v) > 0)
            MathVec3NormalizeFast(v, v);
        ptr->m_position = {v[0], v[1], v[2]};
    });
}

HGrLightZone GrLightZoneCreate(uint32_t flags) {
    ASSERT(PropIsInteractive());
    CGrLightZone* zone = new CGrLightZone(flags);
    return HandleFromRec<HGrLightZone>(HandleCreate(zone, "HGrLightZone", HANDLE_KEY_GRLIGHTZONE, nullptr, nullptr));
}

void GrLightZoneClose(HGrLightZone zone) {
    HandleClose(HandleToRec(zone));
}

CGrLightZone* IGrLightZoneFromHandle(HGrLightZone zone) {
    return static_cast<CGrLightZone*>(HandleGetObject(HandleToRec(zone), HANDLE_KEY_GRLIGHTZONE));
}

void GrLightZoneSetBounds(HGrLightZone handle, const float rect[4], unsigned chunkTilesXy) {
    CGrLightZone* zone = handle ? IGrLightZoneFromHandle(handle) : s_globalZone;
    if (!zone)
        return;
    // After this the list holds every enabled light of the zone, including those filed under the
    // old bounds, so the loop below finds them all.
    DropPartition(zone);
    zone->m_partition = new CPartition;
    // Tells the partition where its own entry lies inside each filed cell; it must be set before
    // anything is inserted.
    zone->m_partition->m_entryPosition = (int)offsetof(GrLightCell, entry);
    zone->m_partition->m_queryCounter = 0;
    zone->m_partition->Create(rect, chunkTilesXy);
    for (unsigned i = 0; i < 4; ++i)
        zone->m_bounds[i] = rect[i];
    zone->m_cellSize = chunkTilesXy;
    CGrLight* next;
    for (CGrLight* light = zone->m_lights.Head(); light; light = next) {
        // The successor is read first because unlinking the light cuts its way to the next one.
        next = zone->m_lights.Next(light);
        // The same condition as in UpdateMembership; the two must agree. Enabled is not tested,
        // since disabled lights are not in the list.
        if (light->IsOmni() && light->m_farDist != UNATTENUATING_NEAR_DIST) {
            PartitionInsert(zone, light);
            light->m_zoneLink.Unlink();
        }
    }
}

void GrLightZoneSetCurrent(HGrLightZone zone) {
    s_currentZone = IGrLightZoneFromHandle(zone);
}

void GrLightZoneResetCurrent() {
    s_currentZone = s_globalZone;
}

CGrLightZone* GrLightZoneGetCurrent() {
    return s_currentZone;
}

CGrLightZone* IGrLightZoneGetGlobal() {
    return s_globalZone;
}
