// Lights and light zones. Models are lit by directional and omni vertex
// lights: those of their zone, of an optional second zone and of the global
// zone. A zone may file its attenuated omni lights in a partition so that
// only lights near a model are looked at. The lights chosen for a draw get
// one of the back-end's 32 light slots, least recently used first; a slot's
// data travels as a set-lights record (command 29) and a draw names its
// lights by a slot mask.
#pragma once

#include <cstdint>
#include <limits>

#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "engine/gr/grmatrix.h"
#include "engine/services/partition.h"

class CGrDevice;

HANDLE_DECLARE(HGrLight);
HANDLE_DECLARE(HGrLightZone);

enum EGrLightType : unsigned {
    GR_LIGHT_DIRECTIONAL = 0,
    GR_LIGHT_OMNI = 1,
    GR_LIGHTTYPES = 2,
};

// A near or far distance of this value: not attenuated.
const float UNATTENUATING_NEAR_DIST = std::numeric_limits<float>::infinity();
const unsigned GR_LIGHT_SLOTS = 32;
// Zone flags.
const uint32_t GR_LIGHTZONE_NO_GLOBAL = 0x1;  // the global zone's lights are not added

class CGrLightZone;
class CGrLight;

// What a zone's partition files: the light's partition entry, found from its light.
struct GrLightCell {
    CGrLight* light;
    IPartition::Entry entry;
};

class CGrLight : public CHandleObject {
public:
    CGrLight(CGrLightZone* zone, unsigned type, uint32_t color, float intensity);
    ~CGrLight() override;

    bool IsOmni() const { return m_type == GR_LIGHT_OMNI; }
    float GetFarDist() const { return m_farDist; }

    CGrLightZone* m_zone;  // referenced
    uint32_t m_type;
    float m_color[3];    // blue, green, red
    float m_ambient[3];  // blue, green, red
    Coord3f m_position;  // omni: position; directional: unit direction
    float m_nearDist;
    float m_farDist;
    uint32_t m_enabled;
    uint32_t m_slot;  // the back-end slot last assigned
    TLink m_zoneLink;
    GrLightCell m_cell;
};

class CGrLightZone : public CHandleObject {
public:
    explicit CGrLightZone(uint32_t flags);
    ~CGrLightZone() override;

    LIST_DECLARE(CGrLight, m_zoneLink) m_lights;  // directional at the head, omni at the tail
    uint32_t m_flags;
    unsigned m_cellSize;       // chunkTilesXy of the partition, 0 without
    CPartition* m_partition;   // attenuated omni lights, when bounds are set
    float m_bounds[4];
};

HGrLight GrLightCreate(HGrLightZone zone, unsigned type, const uint32_t* color, float intensity);
// In the global zone, which the first call creates.
HGrLight GrLightCreateGlobal(unsigned type, const uint32_t* color, float intensity);
void GrLightClose(HGrLight light);
void GrLightEnable(HGrLight light);
void GrLightDisable(HGrLight light);
// Colours are 0xAARRGGBB scaled by intensity.
void GrLightSetColor(HGrLight light, const uint32_t* color, float intensity);
void GrLightSetSecondColor(HGrLight light, const uint32_t* color, float intensity);
// Omni lights; through the current world matrix when useWorld is set.
void GrLightSetPosition(HGrLight light, Coord3f position, bool useWorld);
void GrLightSetRange(HGrLight light, float nearDist, float farDist);
// Directional lights; stored normalised. A zero vector is stored as zero.
void GrLightSetDirection(HGrLight light, Coord3f direction, bool useWorld);
CGrLight* IGrLightFromHandle(HGrLight light);

HGrLightZone GrLightZoneCreate(uint32_t flags);
void GrLightZoneClose(HGrLightZone zone);
// Null means the global zone. Rebuilds the zone's partition over the rectangle.
void GrLightZoneSetBounds(HGrLightZone zone, const float rect[4], unsigned chunkTilesXy);
void GrLightZoneSetCurrent(HGrLightZone zone);
void GrLightZoneResetCurrent();
CGrLightZone* GrLightZoneGetCurrent();
CGrLightZone* IGrLightZoneGetGlobal();
CGrLightZone* IGrLightZoneFromHandle(HGrLightZone zone);

// Chooses and binds the lights of one item: the second zone's, then the
// model's own (or the current zone), then the global zone's. Sets their slot
// bits in *lightMask and *usedMask (the batch's slots, 0 at its start).
// 0 when the slots ran out: the caller starts a new batch.
unsigned IGrLightSelect(int deviceIndex, CGrLightZone* modelZone, CGrLightZone* secondZone, const GrBound& bounds,
                        bool omniAllowed, uint32_t* lightMask, uint32_t* usedMask);
// Gives the light a slot, queueing its data when the slot does not hold it
// yet; GR_LIGHT_SLOTS when every slot is in usedMask.
unsigned IGrLightBind(CGrLight* light, int deviceIndex, uint32_t usedMask);
// End of a pass: lights forget the back-end slots they were given on the
// device (each device's back-end has slots of its own); null: on every device.
void IGrLightForgetSlots(CGrDevice* device);
// A device goes: its slots with it.
void IGrLightForgetDevice(int deviceIndex);
// End of a frame: the light counters restart.
void IGrLightEndFrame();
uint32_t IGrLightGetAmbient();

// A back-end light slot as the set-lights handler fills it: colours red,
// green, blue, 0; the near distance is not kept.
struct GrBackEndLight {
    uint32_t type;
    float position[3];
    float color[4];
    float ambient[4];
    float farScale;  // 32 / far
    float farDist;   // at most 1e19
};
// Decodes a set-lights record into the slot it names; answers that slot.
unsigned DdiLightFromRecord(const uint8_t* record, GrBackEndLight slots[GR_LIGHT_SLOTS]);
