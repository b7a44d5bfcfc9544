// The back-end's light slots: which light each holds, least recently used
// first; binding, the selection of a model's lights, and the set-lights record.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grlighti.h"
#include "engine/gr/grlighttest.h"
#include "engine/gr/grperf.h"

namespace {

const unsigned COUNTER_LIGHTS_PER_MODEL = 5;

// Each record sits in the table's array for good and is linked in its LRU list the whole time. The
// owner is a plain pointer, so a light must go through IGrLightReleaseSlot before it is destroyed.
struct SlotRecord {
    uint32_t slot;
    const CGrLight* owner;
    TLink link;
};

// The slots of one device: its back-end holds its own 32.
class CSlotTable {
public:
    // Linking without a position appends at the tail, so a fresh table hands out slot 0 first.
    CSlotTable() {
        for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i) {
            m_records[i].slot = i;
            m_records[i].owner = nullptr;
            m_lru.Link(&m_records[i]);
        }
    }
    SlotRecord& Record(uint32_t slot) {
        ASSERT_TEXT(slot < GR_LIGHT_SLOTS, "bit < BIT_COUNT");
        return m_records[slot];
    }
    // The head is where IGrLightBind starts its search, so a slot moved here is the first to be
    // reused.
    void MoveToHead(SlotRecord* record) {
        m_lru.Unlink(record);
        m_lru.Link(record, LIST_LINK_AFTER);
    }
    void MoveToTail(SlotRecord* record) {
        m_lru.Unlink(record);
        m_lru.Link(record);
    }
    // The light's record: the one of its remembered slot, or another it
    // holds here when it was bound on another device since.
    SlotRecord* Owned(const CGrLight* light) {
        // A light remembers one slot although it may hold one on each device. Bound to slot 3 on
        // device 1 and then slot 7 on device 2, it remembers 7; back on device 1 record 7 has
        // another owner, and the scan finds 3.
        if (m_records[light->m_slot].owner == light)
            return &m_records[light->m_slot];
        for (SlotRecord& record : m_records)
            if (record.owner == light)
                return &record;
        return nullptr;
    }

    SlotRecord m_records[GR_LIGHT_SLOTS];
    LIST_DECLARE(SlotRecord, link) m_lru;  // head: least recently used
};

// By device index, made at first use and dropped with the device.
TArray<CSlotTable*> s_tables;
// The largest count since the last IGrLightEndFrame.
unsigned s_maxLightsPerModel;

// The device index is used directly, so entry 0 stays null; device 3 on an empty array grows it to
// four entries. Tables are allocated singly, so a returned reference survives later growth of the
// array.
CSlotTable& TableOf(int deviceIndex) {
    ASSERT(deviceIndex > 0);
    const unsigned index = (unsigned)deviceIndex;
    while (s_tables.Count() <= index)
        s_tables.Add(nullptr);
    if (!s_tables[index])
        s_tables[index] = new CSlotTable;
    return *s_tables[index];
}
// Scratch space shared by all selections and kept between them to save allocations; one walk must
// be done with it before another begins.
TArray<void*> s_gathered;

// The test uses the cube around the light's sphere, so it errs towards accepting. With far 10 and
// the light at the origin, a small model at (9, 9, 9) passes though it is about 15.6 away.
bool Reaches(const CGrLight* light, const GrBound& bounds) {
    if (light->m_nearDist == UNATTENUATING_NEAR_DIST)
        return true;
    // Measured with the far distance, though the near one decides whether to measure.
    const float far = light->m_farDist;
    const Coord3f p = light->m_position;
    return GrBoundOverlapsBox(bounds, {p.x - far, p.y - far, p.z - far}, {p.x + far, p.y + far, p.z + far});
}

// Carries the state of one model's selection across its zones. lightMask is that model's alone,
// while usedMask comes from the caller and keeps growing, which protects slots already promised to
// earlier models.
struct Selection {
    int deviceIndex;
    const GrBound& bounds;
    bool omniAllowed;
    uint32_t* lightMask;
    uint32_t* usedMask;
    unsigned count;

    bool Bind(CGrLight* light) {
        const unsigned slot = IGrLightBind(light, deviceIndex, *usedMask);
        if (slot >= GR_LIGHT_SLOTS)
            return false;
        *lightMask |= 1u << slot;
        *usedMask |= 1u << slot;
        ++count;
        return true;
    }

    bool Zone(CGrLightZone* zone) {
        for (CGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) {
            // In a partitioned zone the list may hold an omni light only with this one far
            // distance; the rest are reached through the cell query below.
            if (zone->m_partition)
                ASSERT_TEXT(!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST,
                            "!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST");
            if (!Reaches(light, bounds) || (light->IsOmni() && !omniAllowed))
                continue;
            if (!Bind(light))
                return false;
        }
        // The loop over gathered lights has no omni test of its own, so the whole query depends on
        // omniAllowed.
        if (zone->m_partition && omniAllowed) {
            const Coord3f c = bounds.m_centre;
            const float r = bounds.m_sphereRadius;
            // A square in x and y, lowest corner first: centre (5, 5) with radius 2 gives 3, 3, 7,
            // 7. Height plays no part here and is left to Reaches.
            const float rect[4] = {c.x - r, c.y - r, c.x + r, c.y + r};
            unsigned range[4];
            zone->m_partition->GetCellRange(rect, range);
            zone->m_partition->EnumRect(range);
            s_gathered.Trunc(0);
            zone->m_partition->GatherItems(&s_gathered);
            for (void* item : s_gathered) {
                CGrLight* light = ((GrLightCell*)item)->light;
                if (Reaches(light, bounds) && !Bind(light))
                    return false;
            }
        }
        // Reached only when every light found a slot, so a zone that fails leaves the statistic
        // alone. The count includes the zones walked before.
        s_maxLightsPerModel = count > s_maxLightsPerModel ? count : s_maxLightsPerModel;
        return true;
    }
};

}  // namespace

void IGrLightReleaseSlot(const CGrLight* light) {
    ASSERT_TEXT(light->m_slot < GR_LIGHT_SLOTS, "bit < BIT_COUNT");
    for (CSlotTable* table : s_tables) {
        if (!table)
            continue;
        // A light can hold slots on several devices, so every table is searched. Clearing the
        // owner is what lets the loop end.
        while (SlotRecord* record = table->Owned(light)) {
            record->owner = nullptr;
            table->MoveToHead(record);
        }
    }
}

// Tries the slot the light already owns, then its remembered slot if that is free, then the least
// recently used slot outside usedMask. A light that is already bound only moves to the tail, and
// no command is sent.
unsigned IGrLightBind(CGrLight* light, int deviceIndex, uint32_t usedMask) {
    CSlotTable& table = TableOf(deviceIndex);
    if (SlotRecord* owned = table.Owned(light)) {
        table.MoveToTail(owned);
        light->m_slot = owned->slot;
        return owned->slot;
    }
    SlotRecord* record = &table.Record(light->m_slot);
    if (record->owner) {
        // Slots marked in usedMask are passed over: with 0x5, slots 0 and 2 cannot be taken
        // however old they are.
        for (record = table.m_lru.Head(); record; record = table.m_lru.Next(record))
            if (!(usedMask >> record->slot & 1))
                break;
        // All 32 slots are in use by the current selection. The out-of-range result tells
        // Selection::Bind to fail, and nothing has been changed yet.
        if (!record)
            return GR_LIGHT_SLOTS;
    }
    // The previous owner is not told. Its remembered slot goes stale, which is harmless because
    // Owned compares the owner before trusting it.
    record->owner = light;
    table.MoveToTail(record);
    light->m_slot = record->slot;
    // DdiLightFromRecord reads these two integers and eleven floats back in the same order, so
    // writer, reader and record size must change together.
    CDdiWriter(GrDeviceAllocCommandByIndex(deviceIndex, GR_QUEUE_FRAME, DdiFixedSize(DDI_CMD_SET_LIGHTS)),
               DDI_CMD_SET_LIGHTS)
        .U32(record->slot)
        .U32(light->m_type)
        .F32(light->m_color[0])
        .F32(light->m_color[1])
        .F32(light->m_color[2])
        .F32(light->m_ambient[0])
        .F32(light->m_ambient[1])
        .F32(light->m_ambient[2])
        .F32(light->m_position.x)
        .F32(light->m_position.y)
        .F32(light->m_position.z)
        .F32(light->m_nearDist)
        .F32(light->m_farDist);
    return record->slot;
}

// Walks the second zone, then the model's zone or else the current one, then the global zone.
// Returns 0 as soon as slots run out, with the lights bound so far left in both masks; usedMask is
// never cleared here.
unsigned IGrLightSelect(int deviceIndex, CGrLightZone* modelZone, CGrLightZone* secondZone, const GrBound& bounds,
                        bool omniAllowed, uint32_t* lightMask, uint32_t* usedMask) {
    *lightMask = 0;
    Selection selection = {deviceIndex, bounds, omniAllowed, lightMask, usedMask, 0};
    if (secondZone && !selection.Zone(secondZone))
        return 0;
    CGrLightZone* zone = modelZone ? modelZone : GrLightZoneGetCurrent();
    if (!zone)
        return 1;
    if (!selection.Zone(zone))
        return 0;
    CGrLightZone* global = IGrLightZoneGetGlobal();
    // The global zone is skipped when it was the one just walked, or its lights would be counted
    // twice.
    if (zone == global || (zone->m_flags & GR_LIGHTZONE_NO_GLOBAL) || !global)
        return 1;
    return selection.Zone(global);
}

void IGrLightForgetSlots(CGrDevice* device) {
    const unsigned first = device ? (unsigned)device->GetId() : 0;
    const unsigned end = device ? first + 1 : s_tables.Count();
    for (unsigned i = first; i < end && i < s_tables.Count(); ++i) {
        if (CSlotTable* table = s_tables[i]) {
            // Binding moves a record to the tail and releasing moves it to the head, so owned
            // records form one run at the tail. The walk can stop at the first free one: with
            // three lights bound it clears three and ends.
            for (SlotRecord* record = table->m_lru.Tail(); record && record->owner; record = table->m_lru.Prev(record))
                record->owner = nullptr;
        }
    }
}

void IGrLightForgetDevice(int deviceIndex) {
    // A device that never bound a light may have no entry. After the delete, TableOf makes a new
    // table if the index is used again.
    if ((unsigned)deviceIndex < s_tables.Count()) {
        delete s_tables[(unsigned)deviceIndex];
        s_tables[(unsigned)deviceIndex] = nullptr;
    }
}

void IGrLightEndFrame() {
    IGrPerfAdd(COUNTER_LIGHTS_PER_MODEL, s_maxLightsPerModel);
    s_maxLightsPerModel = 0;
}

uint32_t IGrLightGetAmbient() {
    return 0;
}

const CGrLight* IGrLightTestSlotOwner(int deviceIndex, unsigned slot) {
    // Asking about a device without a table creates one, and the answer is then null.
    return TableOf(deviceIndex).Record(slot).owner;
}

unsigned DdiLightFromRecord(const uint8_t* record, GrBackEndLight slots[GR_LIGHT_SLOTS]) {
    CDdiReader reader(record);
    ASSERT(reader.Type() == DDI_CMD_SET_LIGHTS);
    const unsigned slot = reader.U32();
    ASSERT(slot < GR_LIGHT_SLOTS);
    GrBackEndLight& out = slots[slot];
    out.type = reader.U32();
    float color[3], ambient[3], position[3];
    for (float& c : color)
        c = reader.F32();
    for (float& c : ambient)
        c = reader.F32();
    for (float& c : position)
        c = reader.F32();
    // Fields are read in sequence, so this one has to be consumed to get at the far distance.
    reader.F32();  // the near distance
    const float far = reader.F32();
    memcpy(out.position, position, sizeof(position));
    // The three components are stored in reverse with a zero after them: 0.1, 0.2, 0.3 becomes
    // 0.3, 0.2, 0.1, 0.
    const float rgb[4] = {color[2], color[1], color[0], 0};
    const float ambientRgb[4] = {ambient[2], ambient[1], ambient[0], 0};
    memcpy(out.color, rgb, sizeof(rgb));
    memcpy(out.ambient, ambientRgb, sizeof(ambientRgb));
    // Uses the distance before the cap below; a far distance of 64 gives 0.5.
    out.farScale = 32 / far;
    // Capped at 1e19, whose square of 1e38 still fits in a float.
    out.farDist = far < 1e19f ? far : 1e19f;
    return slot;
}
